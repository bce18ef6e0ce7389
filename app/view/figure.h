#pragma once
// The wrestlers as articulated figures built from simple shapes, posed by a pose library from what
// their animator plays: the clip's pose name and how far through the clip it is.
//
// A figure lives in its fighter's own frame: the feet on y = 0, +z the way it faces, +x its right.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/view/look.h"
#include "engine/core/math.h"
#include "engine/sim/look.h"
#include "engine/sim/pose_asset.h"

namespace app::view {

// The moves of the match's pose library (game/assets/poses/Match.json), by the names it gives
// them, for whoever checks how a move looks.
enum class Move {
    Idle, Walk,
    Jab, Straight, Hook, Uppercut,
    FrontKick, SideKick, RoundKick, LowKick,
    Block, Dodge,
    Hit, HitHead, HitBody, HitHeavy,
    Fall, GetUpSupine, GetUpProne, Dazed,
    Taunt1, Taunt2, Taunt3,
    ComboAttack, ComboFinish, ComboReceive, ComboSlam,
    Combo1Receive, Combo1Slam, Combo2Receive, Combo2Slam, Combo3Receive, Combo3Slam, Combo4Receive, Combo4Slam,
    HammerHitLight, HammerHitHeavy, HammerPick, HammerGloat,
    Win, Lose,
};

// The move's name in the library ("idle", "front_kick", ...).
std::string_view moveName(Move move);
// The move `poses` shows for a clip's pose name. Throws std::out_of_range when that is a move this
// list does not name.
Move moveForPose(const engine::PoseLibrary& poses, std::string_view pose);
// The pose of `move` in `poses` at `normalizedTime` through its clip (see PoseLibrary::poseAt).
// Throws std::out_of_range when the library has no such move.
engine::Pose poseAt(const engine::PoseLibrary& poses, Move move, float normalizedTime, bool loop,
                    engine::vec2 walkDirection = {0.0f, 0.0f});

// A vertex of a figure's body, in the fighter's frame, in the colour of what covers it there.
struct BodyVertex {
    engine::vec3 position{0.0f};
    engine::vec3 normal{0.0f, 1.0f, 0.0f};
    engine::vec3 color{1.0f};
};

// A smooth body as one triangle mesh: every bone of the skeleton a tapered capsule whose ends
// match its neighbours' so the joints run round, the trunk, the muscles and the face as
// ellipsoids, and the outfit over the skin (tights or trunks, a singlet, boots, knee pads, wrist
// tape, a mask) in the outfit's colours. The build widens the trunk and thickens the limbs.
struct BodyMesh {
    std::vector<BodyVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, outward faces wind counter-clockwise in a right-handed frame
};

// The bones a body's parts move with. Every part hangs from one of them, but for the neck, whose
// lower half moves with the chest and upper half with the head.
enum class Bone : std::uint8_t {
    Pelvis, Chest, Head,
    ShoulderL, ElbowL, HipL, KneeL, AnkleL,
    ShoulderR, ElbowR, HipR, KneeR, AnkleR,
};
constexpr int kBoneCount = 13;
// Each bone's place and turn in the fighter's frame, for one pose: a point of a bone's own frame
// times its matrix is where it is in the fighter's.
using BoneFrames = std::array<glm::mat4, kBoneCount>;

// A vertex of a body's skin, in the frame of the bone it moves with.
struct SkinVertex {
    engine::vec3 position{0.0f};
    engine::vec3 normal{0.0f, 1.0f, 0.0f};
    engine::vec3 color{1.0f};
    float bone = 0.0f;  // a Bone, as the vertex attribute the graphics card reads
};

// A wrestler's body in the frames of its bones: the same triangles whatever the pose, so it is
// built once for an outfit and a pose only moves its bones (see posedMesh).
struct BodySkin {
    std::vector<SkinVertex> vertices;
    std::vector<std::uint32_t> indices;  // as BodyMesh's, once posed
};

// The skin of `outfit`, built on first asking and kept (for the few dozen outfits last asked for),
// so every body in that outfit shares it.
std::shared_ptr<const BodySkin> skinOf(const engine::Outfit& outfit);
// The skin posed by `bones`, in the fighter's frame.
BodyMesh posedMesh(const BodySkin& skin, const BoneFrames& bones);

// Points of a posed figure in the fighter's frame, for the shadow and for anyone checking a pose.
struct Landmarks {
    engine::vec3 pelvis{0.0f}, chest{0.0f}, head{0.0f};
    engine::vec3 handL{0.0f}, handR{0.0f}, footL{0.0f}, footR{0.0f};
    engine::vec3 hipL{0.0f}, hipR{0.0f}, kneeL{0.0f}, kneeR{0.0f};
};

struct Figure {
    std::shared_ptr<const BodySkin> skin;
    BoneFrames bones{};
    Landmarks landmarks;
    // The body as it stands in this pose, in the fighter's frame.
    BodyMesh mesh() const { return skin ? posedMesh(*skin, bones) : BodyMesh{}; }
};

// The figure of `outfit` in `pose`: its skin, where its bones are (set down on the floor unless
// the pose holds it up) and its landmarks.
Figure buildFigure(const engine::Pose& pose, const engine::Outfit& outfit);

// The joints of a posed figure's trunk and arms, for whoever checks where its limbs go: the same
// skeleton buildFigure dresses, before the figure is set down on the floor (so only their places
// relative to each other count).
struct Skeleton {
    engine::vec3 pelvis{0.0f}, chest{0.0f}, neck{0.0f};  // the hips, the middle of the chest, the base of the neck
    engine::vec3 shoulderL{0.0f}, elbowL{0.0f}, handL{0.0f};
    engine::vec3 shoulderR{0.0f}, elbowR{0.0f}, handR{0.0f};
};
Skeleton skeletonOf(const engine::Pose& pose, const engine::Outfit& outfit);

}  // namespace app::view
