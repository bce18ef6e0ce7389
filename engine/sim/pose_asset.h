#pragma once
// Pose libraries: what a body shows while its animator plays a clip. Every clip names a pose (its
// "pose", or its own name); the library says what each pose name shows: a move of a figure, a
// shake of a prop, or nothing. A move eases between key poses over its clip and may sway on top
// of them. A library is a JSON file of the asset catalogue ("poses/<name>.json"), parsed once and
// shared read-only by every look that uses it. A broken file fails at load, naming the file and
// line of the offending value.
//
//   {
//     "keyPoses": {                                   // the figure's key poses, by name
//       "guard": {"spine": [8, 0, 0], "armL": [45, 18, 0, 118]},
//       "jab_out": {"from": "guard", "armL": [88, 4, 0, 4], "spine.y": 16},
//       "half_snap": {"mix": ["guard", "jab_out", 0.4]}  // 40 % of the way from one to the other
//     },
//     "moves": {
//       "jab": {"keys": [[0, "guard"], [0.25, "jab_out"], [1, "guard"]]},
//       "idle": {"keys": [[0, "guard"]],              // a key pose may also be written in place
//                "waves": [{"field": "spine.x", "amplitude": 2.5,
//                           "offset": 0, "cycles": 1, "wave": "sin"}]},   // all three optional
//       "walk": {"steer": {"forward": "walk_forward", "right": "step_right", "left": "step_left",
//                          "parameters": ["X", "Y"]}}
//     },
//     "poses": {                                      // what each pose name a clip gives shows
//       "punch_jab": {"move": "jab"},
//       "shake": {"shake": {"amplitude": 0.05, "rate": 45}},
//       "still": {}
//     },
//     "families": [{"prefix": "punch", "move": "jab"}],  // optional: for pose names not listed
//     "otherwise": "idle"                             // the move for any other pose name
//   }
//
// A key pose sets fields of the pose it starts "from" (or of the mix of two, or of the neutral
// pose): "air", "lift", the vectors "shift", "body", "spine", "head" as [x, y, z] (for the last
// three: pitch, yaw, roll in degrees), the limbs "armL", "armR", "legL", "legR" as [pitch, roll,
// twist, bend], and single parts of them as "spine.y" or "legR.bend". Key times are normalised
// clip time (0 to 1, in order); between two keys the pose eases in and out. A wave adds
// offset + amplitude × wave(2π × cycles × t) to one part, where the wave is "sin", "cos",
// "positiveSin" (max(0, sin)), "positiveCos", "negativeCos" (max(0, -cos)) or "absCos". A steered
// move plays its "forward" move (backwards while the second parameter is negative), and blends in
// its "right" or "left" one as the first parameter turns it sideways. A field whose name starts
// with "_" is a note for the reader and is skipped; any other unknown field is an error.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sim/json_reader.h"
#include "engine/core/math.h"

namespace engine {

class AssetCatalog;

// A joint of an arm or a leg: raised forward (pitch), out to the side (roll), turned about itself
// (twist: the plane the elbow or knee bends in), and the elbow or knee bent (bend), in degrees.
struct Limb {
    float pitch = 0.0f;
    float roll = 0.0f;
    float twist = 0.0f;
    float bend = 0.0f;
};

// Where every joint of a figure is. Angles are degrees as (pitch, yaw, roll): pitch leans forward,
// yaw turns to the right, roll leans to the right.
struct Pose {
    // 0: the figure rests its lowest point on the floor; 1: the hips are held at standing height
    // (a body lifted off the mat). `lift` raises the figure after that (a hop, a lift).
    float air = 0.0f;
    float lift = 0.0f;
    vec3 shift{0.0f};  // the hips moved sideways (x) and forward (z), in metres
    vec3 body{0.0f};   // the whole body about the hips: pitch -90 lies on the back
    vec3 spine{0.0f};  // the chest on the hips
    vec3 head{0.0f};   // the head on the chest
    Limb armL, armR, legL, legR;
};

Pose mix(const Pose& a, const Pose& b, float t);

enum class WaveShape { Sin, Cos, PositiveSin, PositiveCos, NegativeCos, AbsCos };

struct PoseWave {
    int field = -1;  // an index of poseFieldNames()
    WaveShape shape = WaveShape::Sin;
    float offset = 0.0f;
    float amplitude = 0.0f;
    float cycles = 1.0f;  // over the clip
};

struct PoseKey {
    float time = 0.0f;  // normalised clip time
    Pose pose;
};

struct PoseSteering {
    int forward = -1, right = -1, left = -1;  // move indexes
    std::string sideways, ahead;              // the animator's float parameters that steer it
};

struct PoseMove {
    std::string name;
    std::vector<PoseKey> keys;  // at least one, in time order; none for a steered move
    std::vector<PoseWave> waves;
    std::optional<PoseSteering> steering;
};

struct PoseShake {
    float amplitude = 0.0f;  // metres
    float rate = 0.0f;       // radians per second
};

// What one pose name shows.
struct PoseEntry {
    std::string name;
    int move = -1;  // a figure's move; -1 for none
    std::optional<PoseShake> shake;
};

struct PoseFamily {
    std::string prefix;
    int move = -1;
};

// The names of the pose parts a wave may move ("air", "spine.x", "armL.bend", ...).
const std::vector<std::string>& poseFieldNames();

class PoseLibrary {
public:
    // Parses a library; `source` names it in errors. Throws AssetError on anything broken.
    static std::shared_ptr<const PoseLibrary> parse(std::string_view text, std::string_view source);
    // The library "poses/<name>.json" of the global asset catalogue, parsed on first use and shared
    // afterwards. Throws AssetError when the file is missing or broken (and caches nothing then).
    static std::shared_ptr<const PoseLibrary> load(std::string_view name);
    static void clearCache();
    // The names load() takes for every pose library of `catalog`, sorted.
    static std::vector<std::string> assetNames(const AssetCatalog& catalog);

    const std::string& source() const { return source_; }
    const std::vector<PoseMove>& moves() const { return moves_; }
    const std::vector<PoseEntry>& poses() const { return poses_; }
    // -1 when there is none of that name.
    int moveIndex(std::string_view name) const;
    // The entry of a pose name; null when the library does not list it.
    const PoseEntry* findPose(std::string_view poseName) const;

    // The move a figure shows for a pose name: the listed pose's move, else the move of the first
    // family whose prefix begins the name, else the "otherwise" move (also for a listed pose that
    // shows no move).
    int moveForPose(std::string_view poseName) const;
    int otherwiseMove() const { return otherwise_; }

    // How far a prop that plays the pose `poseName` is shaken from its place at `time` seconds;
    // 0 for a pose that does not shake.
    float shakeAt(std::string_view poseName, double time) const;

    // The pose of move `move` at `normalizedTime` through its clip: a looping clip wraps, any
    // other holds its ends outside 0 to 1 (a time that is not a number starts the clip).
    // `direction` (sideways, ahead: the steering parameters) steers a steered move; zero goes
    // forward.
    Pose poseAt(int move, float normalizedTime, bool loop, vec2 direction = vec2(0.0f)) const;

private:
    friend class PoseReader;
    PoseLibrary() = default;
    Pose evaluate(int move, float t, vec2 direction) const;

    std::string source_;
    std::vector<PoseMove> moves_;
    std::vector<PoseEntry> poses_;
    std::vector<PoseFamily> families_;
    int otherwise_ = -1;
    std::map<std::string, int, std::less<>> moveIndex_, poseIndex_;
};

}  // namespace engine
