#include "app/view/figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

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

// (pitch forward, yaw right, roll right) of a body segment whose up is +y.
mat4 turn(vec3 pyr) { return rotY(pyr.y) * rotX(pyr.x) * rotZ(-pyr.z); }
// A limb hanging down -y: raised forward by pitch, out to its side (`side` -1 left, +1 right).
mat4 limbTurn(const engine::Limb& l, float side) { return rotX(-l.pitch) * rotZ(side * l.roll) * rotY(side * l.twist); }

// The unit sphere (diameter 1) the ellipsoids are made of, as positions that are also normals.
struct SphereTemplate {
    std::vector<vec3> points;
    std::vector<std::uint32_t> indices;
    SphereTemplate(int stacks, int slices) {
        for (int i = 0; i <= stacks; ++i) {
            const float phi = 3.14159265f * static_cast<float>(i) / static_cast<float>(stacks);
            for (int j = 0; j <= slices; ++j) {
                const float theta = 6.2831853f * static_cast<float>(j) / static_cast<float>(slices);
                points.push_back({std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)});
            }
        }
        const auto row = static_cast<std::uint32_t>(slices + 1);
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(stacks); ++i)
            for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(slices); ++j) {
                const std::uint32_t a = i * row + j, b = a + row;
                if (i != 0) indices.insert(indices.end(), {a, b, a + 1});
                if (i + 1 != static_cast<std::uint32_t>(stacks)) indices.insert(indices.end(), {a + 1, b, b + 1});
            }
    }
};

// How round a limb is: its sides and the rings on each end cap (besides its pole). The sides are
// as many as keep its outline within about 4 mm of round (a thick thigh 12, a forearm 9); the
// caps, mostly hidden in the joints, are rounded in 45-degree steps. A limb thinner than 2 cm (a
// brow, the lips) is a pixel or two across even in a close view.
constexpr int kSlices = 12, kLeanSlices = 9, kCapRings = 2;
constexpr float kLeanLimb = 0.06f, kThinLimb = 0.02f;
constexpr int kThinSlices = 6, kThinCapRings = 1;

// Builds a skin part by part, each in the frame of the bone it moves with.
struct Builder {
    BodySkin skin;

    // Keeps every triangle facing the way its normals point.
    void triangle(std::uint32_t base, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        a += base, b += base, c += base;
        const auto& v = skin.vertices;
        const vec3 n = v[a].normal + v[b].normal + v[c].normal;
        if (glm::dot(glm::cross(v[b].position - v[a].position, v[c].position - v[a].position), n) < 0.0f) std::swap(b, c);
        skin.indices.insert(skin.indices.end(), {a, b, c});
    }

    // An ellipsoid on `bone`: the unit sphere moved to `centre` and sized `size` (its diameters)
    // in the bone's frame.
    void ellipsoid(Bone bone, vec3 centre, vec3 size, vec3 color, bool fine = false) {
        // What is a few pixels across in the ring (an eye, an ear, the nose) needs no more.
        static const SphereTemplate tiny(4, 6), coarse(6, 10), smooth(9, 14);
        const SphereTemplate& t = fine ? smooth : std::max({size.x, size.y, size.z}) < 0.06f ? tiny : coarse;
        const vec3 half = size * 0.5f;
        const auto base = static_cast<std::uint32_t>(skin.vertices.size());
        for (const vec3& p : t.points)
            skin.vertices.push_back({centre + p * half, glm::normalize(p / half), color, static_cast<float>(bone)});
        for (std::size_t i = 0; i < t.indices.size(); i += 3) triangle(base, t.indices[i], t.indices[i + 1], t.indices[i + 2]);
    }

    // A limb on `bone` from `a` (radius ra) to `b` (radius rb) in its frame: two half-spheres
    // joined by a tapering tube, its seam turned by `across` (any direction not along the limb).
    // Returns the first of its vertices; the ones from `half` on are the half round b.
    // A limb worn over another (tape on a forearm, a boot on a shin) is rounded as the one under it,
    // `roundAs` its radius, so the two stay one inside the other all the way round.
    std::uint32_t capsule(Bone bone, vec3 a, vec3 b, float ra, float rb, vec3 color, vec3 across,
                          std::uint32_t* half = nullptr, float roundAs = 0.0f) {
        vec3 axis = b - a;
        const float length = glm::length(axis);
        axis = length > 1e-5f ? axis / length : vec3(0, 1, 0);
        vec3 u = across - axis * glm::dot(across, axis);
        if (glm::length(u) < 1e-4f) u = std::fabs(axis.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0);
        u = glm::normalize(u - axis * glm::dot(u, axis));
        const vec3 w = glm::cross(axis, u);
        const float radius = roundAs > 0.0f ? roundAs : std::max(ra, rb);
        const bool thin = radius < kThinLimb;
        const int slices = thin ? kThinSlices : radius < kLeanLimb ? kLeanSlices : kSlices;
        const int capRings = thin ? kThinCapRings : kCapRings;
        const auto base = static_cast<std::uint32_t>(skin.vertices.size());
        // Rings from the pole at a (latitude -90) to the pole at b (+90).
        int rings = 0;
        for (int i = 0; i <= 2 * capRings + 1; ++i) {
            const bool top = i > capRings;
            if (top && half && rings == capRings + 1) *half = static_cast<std::uint32_t>(skin.vertices.size());
            const float lat = top ? 1.5707963f * static_cast<float>(i - capRings - 1) / static_cast<float>(capRings)
                                  : -1.5707963f + 1.5707963f * static_cast<float>(i) / static_cast<float>(capRings);
            const vec3 centre = top ? b : a;
            const float r = top ? rb : ra;
            for (int j = 0; j <= slices; ++j) {
                const float theta = 6.2831853f * static_cast<float>(j) / static_cast<float>(slices);
                const vec3 radial = std::cos(theta) * u + std::sin(theta) * w;
                const vec3 n = std::cos(lat) * radial + std::sin(lat) * axis;
                skin.vertices.push_back({centre + r * n, n, color, static_cast<float>(bone)});
            }
            ++rings;
        }
        const auto row = static_cast<std::uint32_t>(slices + 1);
        for (std::uint32_t i = 0; i + 1 < static_cast<std::uint32_t>(rings); ++i)
            for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(slices); ++j) {
                const std::uint32_t p = i * row + j, q = p + row;
                if (i != 0) triangle(base, p, q, p + 1);
                if (i + 2 != static_cast<std::uint32_t>(rings)) triangle(base, p + 1, q, q + 1);
            }
        return base;
    }
    // A limb along a bone, from `from` to `to` in its frame, its seam turned with the bone.
    void limb(Bone bone, vec3 from, vec3 to, float ra, float rb, vec3 color, float roundAs = 0.0f) {
        capsule(bone, from, to, ra, rb, color, {1, 0, 0}, nullptr, roundAs);
    }
};

Bone sideBone(Bone left, float side) {
    return side < 0 ? left : static_cast<Bone>(static_cast<int>(left) + (static_cast<int>(Bone::ShoulderR) - static_cast<int>(Bone::ShoulderL)));
}

// Where the head's frame sits in the chest's when the head is not turned.
constexpr float kNeckRise = 0.57f;

// The whole body in the frames of its bones: what buildFigure poses.
BodySkin dress(const engine::Outfit& look) {
    Builder b;
    const float k = look.bulk;
    const float gut = std::clamp(look.belly, 0.0f, 1.0f);
    const vec3 skin = look.skin, tights = look.primary, boots = look.secondary, trim = look.accent;
    const vec3 torso = look.singlet ? tights : skin;
    const vec3 dark{0.05f, 0.04f, 0.04f};
    using B = Bone;

    // The trunk: hips in the trunks, the waistband, the stomach, the chest and its muscles, the
    // shoulders' yoke and the neck.
    b.ellipsoid(B::Pelvis, {0, -0.01f, 0}, {0.38f * k, 0.26f, 0.26f + 0.04f * gut}, tights, true);
    b.ellipsoid(B::Pelvis, {0, 0.085f, 0.0f}, {0.37f * k + 0.04f * gut, 0.06f, 0.265f + 0.07f * gut}, trim);
    b.ellipsoid(B::Chest, {0, 0.14f, 0.01f + 0.03f * gut}, {0.34f * k + 0.06f * gut, 0.3f, 0.24f + 0.1f * gut}, torso, true);
    b.ellipsoid(B::Chest, {0, 0.36f, 0}, {0.47f * k, 0.34f, 0.27f + 0.02f * k}, torso, true);
    for (float side : {-1.0f, 1.0f}) {
        b.ellipsoid(B::Chest, {side * 0.085f * k, 0.38f, 0.07f}, {0.19f * k, 0.15f, 0.13f}, torso * 0.97f);
        b.ellipsoid(B::Chest, {side * 0.13f * k, 0.3f, -0.06f}, {0.17f * k, 0.26f, 0.14f}, torso * 0.98f);  // the back
    }
    b.capsule(B::Chest, {-(0.22f * k + 0.05f), 0.45f, 0}, {0.22f * k + 0.05f, 0.45f, 0}, 0.075f * k, 0.075f * k, skin, {1, 0, 0});
    if (look.singlet)
        for (float side : {-1.0f, 1.0f})
            b.limb(B::Chest, {side * 0.11f * k, 0.33f, 0.13f}, {side * 0.12f * k, 0.5f, 0.0f}, 0.03f, 0.03f, tights);
    // The neck is built from the chest to an unturned head; its upper half then moves with the head.
    std::uint32_t headHalf = 0;
    const std::uint32_t neck =
        b.capsule(B::Chest, {0, 0.44f, -0.01f}, {0, kNeckRise + 0.07f, 0.0f}, 0.07f * k, 0.06f * k, skin, {1, 0, 0}, &headHalf);
    for (std::uint32_t i = std::max(neck, headHalf); i < b.skin.vertices.size(); ++i) {
        b.skin.vertices[i].bone = static_cast<float>(B::Head);
        b.skin.vertices[i].position.y -= kNeckRise;
    }

    // The head and the face.
    const vec3 headCover = look.mask ? boots : skin;
    b.ellipsoid(B::Head, {0, 0.13f, 0.01f}, {0.2f, 0.25f, 0.23f}, headCover, true);
    b.ellipsoid(B::Head, {0, 0.065f, 0.04f}, {0.165f, 0.12f, 0.17f}, look.mask ? skin : skin * 0.97f);  // the jaw
    for (float side : {-1.0f, 1.0f}) {
        b.ellipsoid(B::Head, {side * 0.1f, 0.13f, 0.0f}, {0.03f, 0.06f, 0.045f}, headCover * 0.95f);  // an ear
        if (look.mask) b.ellipsoid(B::Head, {side * 0.045f, 0.148f, 0.1f}, {0.075f, 0.05f, 0.03f}, trim);
        b.ellipsoid(B::Head, {side * 0.042f, 0.147f, 0.108f}, {0.042f, 0.027f, 0.02f}, {0.93f, 0.92f, 0.9f});
        b.ellipsoid(B::Head, {side * 0.042f, 0.147f, 0.117f}, {0.019f, 0.02f, 0.008f}, dark);
        if (!look.mask)
            b.limb(B::Head, {side * 0.018f, 0.175f, 0.112f}, {side * 0.07f, 0.178f, 0.1f}, 0.008f, 0.007f,
                   look.bald ? skin * 0.6f : look.hair);
    }
    b.ellipsoid(B::Head, {0, 0.12f, 0.12f}, {0.032f, 0.055f, 0.04f}, (look.mask ? boots : skin) * 0.92f);  // the nose
    b.limb(B::Head, {-0.026f, 0.072f, 0.11f}, {0.026f, 0.072f, 0.11f}, 0.007f, 0.007f, {0.45f, 0.18f, 0.16f});
    if (!look.mask && !look.bald) {
        switch (look.hairStyle) {
            case engine::HairStyle::Crop:
                b.ellipsoid(B::Head, {0, 0.175f, -0.02f}, {0.215f, 0.19f, 0.23f}, look.hair);
                break;
            case engine::HairStyle::Mohawk:
                b.ellipsoid(B::Head, {0, 0.215f, -0.015f}, {0.055f, 0.16f, 0.25f}, look.hair);
                break;
            case engine::HairStyle::Long:
                b.ellipsoid(B::Head, {0, 0.175f, -0.02f}, {0.218f, 0.19f, 0.232f}, look.hair);
                b.ellipsoid(B::Head, {0, 0.06f, -0.07f}, {0.22f, 0.3f, 0.13f}, look.hair);
                break;
            case engine::HairStyle::Ponytail:
                b.ellipsoid(B::Head, {0, 0.175f, -0.02f}, {0.215f, 0.19f, 0.23f}, look.hair);
                b.limb(B::Head, {0, 0.17f, -0.12f}, {0, -0.05f, -0.16f}, 0.04f, 0.025f, look.hair);
                break;
        }
    }
    if (look.beard && !look.mask) b.ellipsoid(B::Head, {0, 0.05f, 0.06f}, {0.17f, 0.1f, 0.14f}, look.hair);

    for (float side : {-1.0f, 1.0f}) {
        // The arm: a round shoulder, the upper arm, the forearm, wrist tape and the fist.
        const Bone shoulder = sideBone(B::ShoulderL, side), elbow = sideBone(B::ElbowL, side);
        b.ellipsoid(shoulder, {side * 0.01f, -0.03f, 0}, vec3(0.17f * k, 0.19f * k, 0.16f * k), skin);
        b.limb(shoulder, {0, -0.02f, 0}, {0, -0.3f, 0}, 0.072f * k, 0.055f * k, skin);
        b.limb(elbow, {0, 0, 0}, {0, -0.24f, 0}, 0.053f * k, 0.04f * k, skin);
        if (look.wristTape) b.limb(elbow, {0, -0.17f, 0}, {0, -0.235f, 0}, 0.044f * k, 0.043f * k, trim, 0.053f * k);
        b.ellipsoid(elbow, {0, -0.29f, 0.005f}, {0.095f, 0.11f, 0.09f}, skin);
        b.ellipsoid(elbow, {0, -0.315f, 0.035f}, {0.08f, 0.05f, 0.04f}, skin * 0.93f);  // the knuckles

        // The leg: the thigh in tights (or trunks over a bare leg), a knee pad, the shin, the boot.
        const Bone hip = sideBone(B::HipL, side), knee = sideBone(B::KneeL, side), ankle = sideBone(B::AnkleL, side);
        const vec3 thigh = look.trunks ? skin : tights;
        b.limb(hip, {0, 0.02f, 0}, {0, -kThigh, 0}, 0.105f * k, 0.068f * k, thigh);
        if (look.trunks) b.limb(hip, {0, 0.02f, 0}, {0, -0.13f, 0}, 0.112f * k, 0.1f * k, tights, 0.105f * k);
        if (look.kneePads) b.ellipsoid(knee, {0, 0.0f, 0.035f}, {0.15f * k, 0.15f, 0.1f}, trim);
        b.limb(knee, {0, 0, 0}, {0, -kShin + 0.02f, 0}, 0.066f * k, 0.046f, look.trunks ? skin : tights);
        b.limb(knee, {0, -0.2f, 0}, {0, -kShin + 0.02f, 0}, 0.062f * std::max(k, 0.9f), 0.056f, boots, 0.066f * k);
        b.ellipsoid(ankle, {0, -0.02f, 0.05f}, {0.12f, 0.1f, 0.29f}, boots);
        b.ellipsoid(ankle, {0, -0.055f, 0.05f}, {0.125f, 0.03f, 0.3f}, boots * 0.6f);  // the sole
    }
    return std::move(b.skin);
}

bool sameOutfit(const engine::Outfit& a, const engine::Outfit& b) {
    return a.skin == b.skin && a.primary == b.primary && a.secondary == b.secondary && a.hair == b.hair &&
           a.singlet == b.singlet && a.mask == b.mask && a.bald == b.bald && a.bulk == b.bulk && a.accent == b.accent &&
           a.trunks == b.trunks && a.hairStyle == b.hairStyle && a.beard == b.beard && a.kneePads == b.kneePads &&
           a.wristTape == b.wristTape && a.belly == b.belly;
}

vec3 at(const mat4& frame, vec3 p) { return vec3(frame * glm::vec4(p, 1.0f)); }

constexpr std::array<std::string_view, 41> kMoveNames{
    "idle",         "walk",         "jab",         "straight",     "hook",          "uppercut",
    "front_kick",   "side_kick",    "round_kick",  "low_kick",     "block",         "dodge",
    "hit",          "hit_head",     "hit_body",    "hit_heavy",    "fall",          "getup_supine",
    "getup_prone",  "dazed",        "taunt1",      "taunt2",       "taunt3",        "combo_attack",
    "combo_finish", "combo_receive", "combo_slam", "combo1_receive", "combo1_slam", "combo2_receive",
    "combo2_slam",  "combo3_receive", "combo3_slam", "combo4_receive", "combo4_slam", "hammer_hit_light",
    "hammer_hit_heavy", "hammer_pick", "hammer_gloat", "win", "lose",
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

Skeleton skeletonOf(const engine::Pose& pose, const engine::Outfit& look) {
    const float k = look.bulk;
    Skeleton s;
    const mat4 pelvis = move(vec3(pose.shift.x, kStandHeight, pose.shift.z)) * turn(pose.body);
    const mat4 chest = pelvis * move({0, 0.08f, 0}) * turn(pose.spine);
    s.pelvis = vec3(pelvis[3]);
    s.chest = at(chest, {0, 0.25f, 0});
    s.neck = at(chest, {0, 0.45f, 0});
    for (float side : {-1.0f, 1.0f}) {
        const engine::Limb& arm = side < 0 ? pose.armL : pose.armR;
        const mat4 shoulder = chest * move({side * (0.22f * k + 0.05f), 0.45f, 0}) * limbTurn(arm, side);
        const mat4 elbow = shoulder * move({0, -0.3f, 0}) * rotX(-arm.bend);
        (side < 0 ? s.shoulderL : s.shoulderR) = vec3(shoulder[3]);
        (side < 0 ? s.elbowL : s.elbowR) = vec3(elbow[3]);
        (side < 0 ? s.handL : s.handR) = at(elbow, {0, -0.29f, 0});
    }
    return s;
}

std::shared_ptr<const BodySkin> skinOf(const engine::Outfit& outfit) {
    // The roster and its opponents are fifteen outfits; a few more is room to spare.
    constexpr std::size_t kKept = 48;
    static std::mutex guard;
    static std::vector<std::pair<engine::Outfit, std::shared_ptr<const BodySkin>>> kept;  // the latest asked first
    const std::lock_guard lock(guard);
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return sameOutfit(k.first, outfit); });
    if (found != kept.end()) {
        std::rotate(kept.begin(), found, found + 1);
        return kept.front().second;
    }
    if (kept.size() >= kKept) kept.pop_back();
    kept.insert(kept.begin(), {outfit, std::make_shared<const BodySkin>(dress(outfit))});
    return kept.front().second;
}

BodyMesh posedMesh(const BodySkin& skin, const BoneFrames& bones) {
    BodyMesh mesh;
    mesh.vertices.reserve(skin.vertices.size());
    for (const SkinVertex& v : skin.vertices) {
        const mat4& m = bones[static_cast<std::size_t>(v.bone)];
        mesh.vertices.push_back({vec3(m * glm::vec4(v.position, 1.0f)), glm::normalize(glm::mat3(m) * v.normal), v.color});
    }
    mesh.indices = skin.indices;
    return mesh;
}

Figure buildFigure(const engine::Pose& pose, const engine::Outfit& look) {
    Figure f;
    f.skin = skinOf(look);
    Landmarks& lm = f.landmarks;
    BoneFrames& bones = f.bones;
    auto frame = [&](Bone b) -> mat4& { return bones[static_cast<std::size_t>(b)]; };
    const float k = look.bulk;

    const mat4 pelvis = move(vec3(pose.shift.x, kStandHeight, pose.shift.z)) * turn(pose.body);
    const mat4 chest = pelvis * move({0, 0.08f, 0}) * turn(pose.spine);
    const mat4 head = chest * move({0, kNeckRise, 0}) * turn(pose.head);
    frame(Bone::Pelvis) = pelvis;
    frame(Bone::Chest) = chest;
    frame(Bone::Head) = head;
    for (float side : {-1.0f, 1.0f}) {
        const engine::Limb& arm = side < 0 ? pose.armL : pose.armR;
        const mat4 shoulder = chest * move({side * (0.22f * k + 0.05f), 0.45f, 0}) * limbTurn(arm, side);
        const mat4 elbow = shoulder * move({0, -0.3f, 0}) * rotX(-arm.bend);
        frame(sideBone(Bone::ShoulderL, side)) = shoulder;
        frame(sideBone(Bone::ElbowL, side)) = elbow;
        (side < 0 ? lm.handL : lm.handR) = at(elbow, {0, -0.29f, 0});

        const engine::Limb& leg = side < 0 ? pose.legL : pose.legR;
        const mat4 hip = pelvis * move({side * 0.1f * k, -kHipDrop, 0}) * limbTurn(leg, side);
        const mat4 knee = hip * move({0, -kThigh, 0}) * rotX(leg.bend);
        // The foot stays level with the hips however the leg bends, so a standing foot is flat.
        const mat4 ankle = knee * move({0, -kShin, 0}) * rotX(leg.pitch - leg.bend);
        frame(sideBone(Bone::HipL, side)) = hip;
        frame(sideBone(Bone::KneeL, side)) = knee;
        frame(sideBone(Bone::AnkleL, side)) = ankle;
        (side < 0 ? lm.hipL : lm.hipR) = at(hip, {0, 0, 0});
        (side < 0 ? lm.kneeL : lm.kneeR) = at(knee, {0, 0, 0});
        (side < 0 ? lm.footL : lm.footR) = at(ankle, {0, -0.035f, 0.05f});
    }
    lm.pelvis = vec3(pelvis[3]);
    lm.chest = at(chest, {0, 0.37f, 0});
    lm.head = at(head, {0, 0.13f, 0.01f});

    // Rest on the floor unless held in the air, then lift.
    float lowest = std::numeric_limits<float>::max();
    for (const SkinVertex& v : f.skin->vertices) {
        const mat4& m = bones[static_cast<std::size_t>(v.bone)];
        lowest = std::min(lowest, m[0][1] * v.position.x + m[1][1] * v.position.y + m[2][1] * v.position.z + m[3][1]);
    }
    if (f.skin->vertices.empty()) lowest = 0.0f;
    const float dy = (1.0f - std::clamp(pose.air, 0.0f, 1.0f)) * -lowest + pose.lift;
    for (mat4& m : bones) m[3][1] += dy;
    for (vec3* v : {&lm.pelvis, &lm.chest, &lm.head, &lm.handL, &lm.handR, &lm.footL, &lm.footR, &lm.hipL, &lm.hipR, &lm.kneeL, &lm.kneeR})
        v->y += dy;
    return f;
}

}  // namespace app::view
