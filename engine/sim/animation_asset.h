#pragma once
// Animator controllers: the data an Animator plays. A controller is a JSON file of the asset
// catalogue ("animation/<name>.json"), parsed once and shared read-only by every animator that
// plays it. A broken file fails at load, naming the file and line of the offending value.
//
//   {
//     "name": "Combo1",
//     "parameters": [                                     // optional
//       {"name": "playerCombo", "type": "bool", "default": false},
//       {"name": "Zoom", "type": "int", "default": 1},
//       {"name": "X", "type": "float", "default": 0},     // "default" optional: 0 / false
//       {"name": "Hit", "type": "trigger"}                // starts unset
//     ],
//     "defaultState": "Approach",                         // optional: the first state
//     "states": [                                         // at least one
//       {"name": "Approach", "clip": "walk_in",
//        "speed": 1.0,                                    // optional, 1; at least 0
//        "speedParameter": "X",                           // optional float parameter multiplying speed
//        "tags": ["Busy"]}                                // optional
//     ],
//     "transitions": [                                    // optional; tried in file order
//       {"from": "Approach", "to": "Throw",
//        "conditions": [{"parameter": "playerCombo", "mode": "if"}],   // optional, all must hold
//        "exitTime": 0.9,                                 // optional (or null): normalised time
//        "canTransitionToSelf": false},                   // optional; only for "from": "*"
//       {"from": "*", "to": "Hit", "conditions": [{"parameter": "Hit", "mode": "if"}]}
//     ],
//     "clips": [
//       {"name": "walk_in", "length": 2.0,
//        "frameRate": 30,                                 // optional, 30
//        "loop": true,                                    // optional, false
//        "pose": "walk",                                  // optional: the clip's name
//        "events": [{"time": 0.5, "function": "soundEffects"},
//                   {"time": 1.0, "function": "HitReact", "int": 2},
//                   {"time": 1.2, "function": "InitiationOfParticle", "string": "RightHand"},
//                   {"time": 0.1, "function": "SetDamage", "float": 4},
//                   {"time": 0.2, "function": "Show", "bool": true}],
//        "curves": [{"parameter": "Attacking", "keys": [[0, 0], [0.3, 1], [0.6, 0]]}],
//        "rootMotion": {"velocity": [0, 0, 0.8], "perParameter": {"X": [1.5, 0, 0]}}}
//     ]
//   }
//
// Condition modes: "if" / "ifNot" for bool and trigger parameters; "greater", "less", "equals",
// "notEqual" with a "threshold" for int and float parameters. Event times lie in [0, length];
// curve keys are [time, value] pairs in time order, interpolated linearly and held past the ends;
// curves and per-parameter root motion name float parameters. Root motion is a velocity in m/s in
// the body's own frame: velocity + the sum of parameter value × vector. A field whose name starts
// with "_" is a note for the reader and is skipped; any other unknown field is an error.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ops.h"
#include "engine/sim/json_reader.h"

namespace engine {

class AssetCatalog;

enum class AnimParameterType { Float, Int, Bool, Trigger };
const char* animParameterTypeName(AnimParameterType type);

struct AnimParameter {
    std::string name;
    AnimParameterType type = AnimParameterType::Float;
    float defaultFloat = 0.0f;  // float parameters
    int defaultInt = 0;         // int parameters
    bool defaultBool = false;   // bool parameters (a trigger always starts unset)
};

struct AnimEvent {
    float time = 0.0f;  // seconds into the clip
    std::string function;
    Arg argument;  // nothing, an int, a float, a string or a bool
};

struct AnimCurve {
    std::string parameter;
    int parameterIndex = -1;
    std::vector<std::pair<float, float>> keys;  // (time, value), in time order, at least one
    // Linear between keys, the first / last value before / after them.
    float evaluate(float time) const;
};

struct RootMotion {
    vec3 velocity{0.0f};
    struct Term {
        std::string parameter;
        int parameterIndex = -1;
        vec3 velocity{0.0f};
    };
    std::vector<Term> perParameter;
    bool moves() const { return velocity != vec3(0.0f) || !perParameter.empty(); }
};

struct AnimClip {
    std::string name;
    float length = 0.0f;
    float frameRate = 30.0f;
    bool loop = false;
    std::string pose;               // what the renderer shows; the clip's name unless given
    std::vector<AnimEvent> events;  // in time order (file order among equal times)
    std::vector<AnimCurve> curves;
    RootMotion rootMotion;
};

enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
const char* animConditionModeName(AnimConditionMode mode);

struct AnimCondition {
    std::string parameter;
    int parameterIndex = -1;
    bool intParameter = false;  // the parameter is an int (its value is compared as a float)
    AnimConditionMode mode = AnimConditionMode::If;
    float threshold = 0.0f;  // greater / less / equals / notEqual
};

struct AnimTransition {
    int from = -1;  // a state index; -1 for any state ("*")
    int to = -1;
    std::vector<AnimCondition> conditions;
    std::optional<float> exitTime;     // the normalised time of the state it leaves
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimState {
    std::string name;
    int clip = -1;
    float speed = 1.0f;
    int speedParameter = -1;  // a float parameter multiplying speed; -1 for none
    std::vector<std::string> tags;
    std::vector<int> transitions;  // indexes of the transitions that leave this state, in file order
    bool hasTag(std::string_view tag) const;
};

// One clip event as data, for checking that every event of every asset reaches an operation.
struct AnimEventUse {
    std::string clip;
    float time = 0.0f;
    std::string function;
    ArgType argumentType = ArgType::None;
};

class AnimatorController {
public:
    // Parses a controller; `source` names it in errors. Throws AssetError on anything broken.
    static std::shared_ptr<const AnimatorController> parse(std::string_view text, std::string_view source);
    // The controller "animation/<name>.json" of the global asset catalogue, parsed on first use
    // and shared afterwards. Throws AssetError when the file is missing or broken (and caches
    // nothing then).
    static std::shared_ptr<const AnimatorController> load(std::string_view name);
    // Forgets every loaded controller; animators keep the ones they hold.
    static void clearCache();
    // The names load() takes for every controller file of `catalog`, sorted.
    static std::vector<std::string> assetNames(const AssetCatalog& catalog);

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    const std::vector<AnimParameter>& parameters() const { return parameters_; }
    const std::vector<AnimState>& states() const { return states_; }
    const std::vector<AnimClip>& clips() const { return clips_; }
    const std::vector<AnimTransition>& transitions() const { return transitions_; }
    // Indexes of the "*" transitions, in file order.
    const std::vector<int>& anyStateTransitions() const { return anyState_; }
    int defaultState() const { return defaultState_; }

    // -1 when there is none of that name.
    int parameterIndex(std::string_view name) const;
    int stateIndex(std::string_view name) const;
    int clipIndex(std::string_view name) const;
    const AnimState* findState(std::string_view name) const;
    const AnimClip* findClip(std::string_view name) const;
    const AnimClip& clipOf(const AnimState& state) const { return clips_[static_cast<std::size_t>(state.clip)]; }

    // Every event of every clip, clip by clip in file order.
    std::vector<AnimEventUse> eventUses() const;

private:
    friend class ControllerReader;
    AnimatorController() = default;

    std::string name_;
    std::string source_;
    std::vector<AnimParameter> parameters_;
    std::vector<AnimState> states_;
    std::vector<AnimClip> clips_;
    std::vector<AnimTransition> transitions_;
    std::vector<int> anyState_;
    int defaultState_ = 0;
    // Looked up by name every frame (the game sets its parameters by name), so hashed.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    using NameIndex = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;
    NameIndex parameterIndex_, stateIndex_, clipIndex_;
};

}  // namespace engine
