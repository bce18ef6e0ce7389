#pragma once
// The wrestlers as articulated figures built from simple shapes, posed from what their animator
// plays: the clip's pose name and how far through the clip it is.
//
// A figure lives in its fighter's own frame: the feet on y = 0, +z the way it faces, +x its right.
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/view/look.h"
#include "engine/core/math.h"

namespace app::view {

// The moves the renderer can show. Every pose name a clip may carry maps to one of them.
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

// The move for a clip's pose name: the exact name first ("punch_hook", "getup_prone", "taunt2"),
// then its family by prefix (any other "punch*" a straight punch, "kick*" a front kick, "hit*" a
// hit, "getup*" a get-up from the back, "taunt*" the first taunt); anything else stands idle.
Move moveForPose(std::string_view pose);

// A joint of an arm or a leg: raised forward (pitch), out to the side (roll), and the elbow or
// knee bent (bend), in degrees.
struct Limb {
    float pitch = 0.0f;
    float roll = 0.0f;
    float twist = 0.0f;  // about the limb itself: turns the plane the elbow or knee bends in
    float bend = 0.0f;
};

// Where every joint is. Angles are degrees as (pitch, yaw, roll): pitch leans forward, yaw turns
// to the right, roll leans to the right.
struct Pose {
    // 0: the figure rests its lowest point on the floor; 1: the hips are held at standing height
    // (a wrestler lifted off the mat). `lift` raises the figure after that (a hop, a lift).
    float air = 0.0f;
    float lift = 0.0f;
    engine::vec3 shift{0.0f};     // the hips moved sideways (x) and forward (z), in metres
    engine::vec3 body{0.0f};      // the whole body about the hips: pitch -90 lies on the back
    engine::vec3 spine{0.0f};     // the chest on the hips
    engine::vec3 head{0.0f};      // the head on the chest
    Limb armL, armR, legL, legR;
};

Pose mix(const Pose& a, const Pose& b, float t);

// The pose of `move` at `normalizedTime` through its clip: a looping clip wraps, any other holds
// its last pose from 1 on. `walkDirection` (sideways, forward) steers the walk: a sideways one
// side-steps, a backward one steps back; zero walks forward.
Pose poseAt(Move move, float normalizedTime, bool loop, engine::vec2 walkDirection = {0.0f, 0.0f});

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

Figure buildFigure(const Pose& pose, const FighterLook& look);

}  // namespace app::view
