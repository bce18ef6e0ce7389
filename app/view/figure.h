#pragma once
// The wrestlers as articulated figures built from simple shapes, posed by a pose library from what
// their animator plays: the clip's pose name and how far through the clip it is.
//
// A figure lives in its fighter's own frame: the feet on y = 0, +z the way it faces, +x its right.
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

enum class Shape { Box, Sphere, Cylinder };
enum class Paint { Skin, Primary, Secondary, Hair, Eyes };

// One shape of the figure: a unit shape (a cube of side 1, a sphere or a cylinder of diameter 1 and
// height 1 along y, centred on the origin) placed by `transform` in the fighter's frame.
struct BodyPart {
    Shape shape = Shape::Box;
    Paint paint = Paint::Skin;
    glm::mat4 transform{1.0f};
};

// Points of a posed figure in the fighter's frame, for the shadow and for anyone checking a pose.
struct Landmarks {
    engine::vec3 pelvis{0.0f}, chest{0.0f}, head{0.0f};
    engine::vec3 handL{0.0f}, handR{0.0f}, footL{0.0f}, footR{0.0f};
};

struct Figure {
    std::vector<BodyPart> parts;
    Landmarks landmarks;
};

Figure buildFigure(const engine::Pose& pose, const engine::Outfit& outfit);

}  // namespace app::view
