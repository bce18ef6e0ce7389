#pragma once
// The wrestlers as articulated figures built from simple shapes, posed by a pose library from what
// their animator plays: the clip's pose name and how far through the clip it is.
//
// A figure lives in its fighter's own frame: the feet on y = 0, +z the way it faces, +x its right.
#include <cstdint>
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
    std::vector<std::uint32_t> indices;  // triangles, outward faces wound counter-clockwise in a right-handed frame
};

// Points of a posed figure in the fighter's frame, for the shadow and for anyone checking a pose.
struct Landmarks {
    engine::vec3 pelvis{0.0f}, chest{0.0f}, head{0.0f};
    engine::vec3 handL{0.0f}, handR{0.0f}, footL{0.0f}, footR{0.0f};
    engine::vec3 hipL{0.0f}, hipR{0.0f}, kneeL{0.0f}, kneeR{0.0f};
};

struct Figure {
    BodyMesh body;
    Landmarks landmarks;
};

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
