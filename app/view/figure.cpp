#include "app/view/figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

namespace app::view {
namespace {

using engine::vec2;
using engine::vec3;
using glm::mat4;

constexpr float kHipDrop = 0.06f, kThigh = 0.45f, kShin = 0.45f, kFoot = 0.07f;
constexpr float kStandHeight = kHipDrop + kThigh + kShin + kFoot;  // the hips above the floor

mat4 rotX(float deg) { return glm::rotate(mat4(1.0f), glm::radians(deg), vec3(1, 0, 0)); }
mat4 rotY(float deg) { return glm::rotate(mat4(1.0f), glm::radians(deg), vec3(0, 1, 0)); }
mat4 rotZ(float deg) { return glm::rotate(mat4(1.0f), glm::radians(deg), vec3(0, 0, 1)); }
mat4 move(vec3 v) { return glm::translate(mat4(1.0f), v); }
mat4 sized(vec3 v) { return glm::scale(mat4(1.0f), v); }

// (pitch forward, yaw right, roll right) of a body segment whose up is +y.
mat4 turn(vec3 pyr) { return rotY(pyr.y) * rotX(pyr.x) * rotZ(-pyr.z); }
// A limb hanging down -y: raised forward by pitch, out to its side (`side` -1 left, +1 right).
mat4 limbTurn(const engine::Limb& l, float side) { return rotX(-l.pitch) * rotZ(side * l.roll) * rotY(side * l.twist); }

// The lowest point of a unit shape placed by `m`.
float lowestY(Shape shape, const mat4& m) {
    const float cy = m[3][1];
    const float ax = m[0][1], ay = m[1][1], az = m[2][1];
    if (shape == Shape::Sphere) return cy - 0.5f * std::sqrt(ax * ax + ay * ay + az * az);
    return cy - 0.5f * (std::fabs(ax) + std::fabs(ay) + std::fabs(az));
}

struct Builder {
    std::vector<BodyPart> parts;
    void add(Shape s, Paint p, const mat4& frame, vec3 centre, vec3 size) {
        parts.push_back({s, p, frame * move(centre) * sized(size)});
    }
};

constexpr std::array<std::string_view, 29> kMoveNames{
    "idle",         "walk",         "jab",         "straight",     "hook",          "uppercut",
    "front_kick",   "side_kick",    "round_kick",  "low_kick",     "block",         "dodge",
    "hit",          "hit_head",     "hit_body",    "hit_heavy",    "fall",          "getup_supine",
    "getup_prone",  "dazed",        "taunt1",      "taunt2",       "taunt3",        "combo_attack",
    "combo_finish", "combo_receive", "combo_slam", "win",          "lose",
};
static_assert(kMoveNames.size() == static_cast<std::size_t>(Move::Lose) + 1);

}  // namespace

std::string_view moveName(Move move) { return kMoveNames.at(static_cast<std::size_t>(move)); }

Move moveForPose(const engine::PoseLibrary& poses, std::string_view pose) {
    const std::string& name = poses.moves().at(static_cast<std::size_t>(poses.moveForPose(pose))).name;
    const auto found = std::find(kMoveNames.begin(), kMoveNames.end(), name);
    if (found == kMoveNames.end()) throw std::out_of_range("the figure's moves do not name \"" + name + "\"");
    return static_cast<Move>(found - kMoveNames.begin());
}

engine::Pose poseAt(const engine::PoseLibrary& poses, Move move, float normalizedTime, bool loop, vec2 walkDirection) {
    const int index = poses.moveIndex(moveName(move));
    if (index < 0) throw std::out_of_range(fmt::format("{} has no move \"{}\"", poses.source(), moveName(move)));
    return poses.poseAt(index, normalizedTime, loop, walkDirection);
}

Figure buildFigure(const engine::Pose& pose, const engine::Outfit& look) {
    Builder b;
    Landmarks lm;
    const float k = look.bulk;
    const Paint torso = look.singlet ? Paint::Primary : Paint::Skin;

    const mat4 pelvis = move(vec3(pose.shift.x, kStandHeight, pose.shift.z)) * turn(pose.body);
    b.add(Shape::Box, Paint::Primary, pelvis, {0, 0, 0}, {0.36f * k, 0.2f, 0.24f});
    const mat4 chest = pelvis * move({0, 0.08f, 0}) * turn(pose.spine);
    b.add(Shape::Box, torso, chest, {0, 0.13f, 0}, {0.33f * k, 0.22f, 0.21f});
    b.add(Shape::Box, torso, chest, {0, 0.37f, 0}, {0.46f * k, 0.3f, 0.26f});
    b.add(Shape::Cylinder, Paint::Skin, chest, {0, 0.55f, 0}, {0.12f, 0.1f, 0.12f});
    const mat4 head = chest * move({0, 0.57f, 0}) * turn(pose.head);
    b.add(Shape::Sphere, look.mask ? Paint::Secondary : Paint::Skin, head, {0, 0.13f, 0.01f}, {0.21f, 0.25f, 0.23f});
    if (!look.mask && !look.bald)
        b.add(Shape::Sphere, Paint::Hair, head, {0, 0.18f, -0.025f}, {0.22f, 0.19f, 0.22f});
    for (float side : {-1.0f, 1.0f}) b.add(Shape::Sphere, Paint::Eyes, head, {0.045f * side, 0.15f, 0.11f}, vec3(0.035f));

    for (float side : {-1.0f, 1.0f}) {
        const engine::Limb& arm = side < 0 ? pose.armL : pose.armR;
        const mat4 shoulder = chest * move({side * (0.22f * k + 0.05f), 0.45f, 0}) * limbTurn(arm, side);
        b.add(Shape::Sphere, Paint::Skin, shoulder, {0, 0, 0}, vec3(0.15f * k));
        b.add(Shape::Cylinder, Paint::Skin, shoulder, {0, -0.15f, 0}, {0.12f * k, 0.3f, 0.12f * k});
        const mat4 elbow = shoulder * move({0, -0.3f, 0}) * rotX(-arm.bend);
        b.add(Shape::Cylinder, Paint::Skin, elbow, {0, -0.13f, 0}, {0.095f, 0.26f, 0.095f});
        b.add(Shape::Sphere, Paint::Secondary, elbow, {0, -0.29f, 0}, vec3(0.11f));
        (side < 0 ? lm.handL : lm.handR) = vec3(elbow * glm::vec4(0, -0.29f, 0, 1));

        const engine::Limb& leg = side < 0 ? pose.legL : pose.legR;
        const mat4 hip = pelvis * move({side * 0.1f * k, -kHipDrop, 0}) * limbTurn(leg, side);
        b.add(Shape::Cylinder, Paint::Primary, hip, {0, -0.22f, 0}, {0.17f * k, 0.46f, 0.17f * k});
        const mat4 knee = hip * move({0, -kThigh, 0}) * rotX(leg.bend);
        b.add(Shape::Sphere, Paint::Secondary, knee, {0, 0, 0.02f}, vec3(0.14f));
        b.add(Shape::Cylinder, Paint::Primary, knee, {0, -0.12f, 0}, {0.13f, 0.22f, 0.13f});
        b.add(Shape::Cylinder, Paint::Secondary, knee, {0, -0.33f, 0}, {0.14f, 0.24f, 0.14f});
        // The foot stays level with the hips however the leg bends, so a standing foot is flat.
        const mat4 ankle = knee * move({0, -kShin, 0}) * rotX(leg.pitch - leg.bend);
        b.add(Shape::Box, Paint::Secondary, ankle, {0, -0.035f, 0.05f}, {0.13f, kFoot, 0.27f});
        (side < 0 ? lm.footL : lm.footR) = vec3(ankle * glm::vec4(0, -0.035f, 0.05f, 1));
    }
    lm.pelvis = vec3(pelvis[3]);
    lm.chest = vec3(chest * glm::vec4(0, 0.37f, 0, 1));
    lm.head = vec3(head * glm::vec4(0, 0.13f, 0.01f, 1));

    // Rest on the floor unless held in the air, then lift.
    float lowest = std::numeric_limits<float>::max();
    for (const BodyPart& p : b.parts) lowest = std::min(lowest, lowestY(p.shape, p.transform));
    const float dy = (1.0f - std::clamp(pose.air, 0.0f, 1.0f)) * -lowest + pose.lift;
    const mat4 up = move({0, dy, 0});
    for (BodyPart& p : b.parts) p.transform = up * p.transform;
    for (vec3* v : {&lm.pelvis, &lm.chest, &lm.head, &lm.handL, &lm.handR, &lm.footL, &lm.footR}) v->y += dy;
    return {std::move(b.parts), lm};
}

}  // namespace app::view
