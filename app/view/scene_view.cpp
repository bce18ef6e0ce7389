#include "app/view/scene_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "app/view/figure.h"
#include "app/view/look.h"
#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/camera.h"
#include "engine/sim/look.h"
#include "engine/sim/particles.h"
#include "engine/sim/physics.h"
#include "engine/sim/pose_asset.h"

namespace app::view {
namespace {

using engine::vec3;
using engine::vec4;
using glm::mat4;

constexpr float kRingHeight = 1.2f;  // the mat above the arena floor

mat4 placed(vec3 at, vec3 size) { return glm::scale(glm::translate(mat4(1.0f), at), size); }

vec4 opaque(vec3 c) { return {c, 1.0f}; }

// A small, fast, repeatable random source for the crowd and the sparks.
struct Dice {
    std::uint32_t state;
    explicit Dice(std::uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xffffff) / static_cast<float>(0x1000000);
    }
    float between(float a, float b) { return a + (b - a) * next(); }
};

enum Layer { kFighters = 0, kRing = 1, kStands = 2, kFloor = 3 };

struct Scene {
    SceneFrame& out;
    double time;
    int layer = kRing;
    void solid(Mesh mesh, const mat4& model, vec3 color) { out.solids.push_back({mesh, model, opaque(color), layer}); }
    void box(vec3 at, vec3 size, vec3 color) { solid(Mesh::Cube, placed(at, size), color); }
};

// A bar from a to b of the given thickness.
mat4 bar(vec3 a, vec3 b, float thickness) {
    const vec3 d = b - a;
    const float length = glm::length(d);
    const vec3 axis = length > 0.0f ? d / length : vec3(0, 1, 0);
    const vec3 helper = std::fabs(axis.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0);
    const vec3 x = glm::normalize(glm::cross(helper, axis));
    const vec3 z = glm::cross(x, axis);
    mat4 m(1.0f);
    m[0] = vec4(x * thickness, 0.0f);
    m[1] = vec4(axis * length, 0.0f);
    m[2] = vec4(z * thickness, 0.0f);
    m[3] = vec4((a + b) * 0.5f, 1.0f);
    return m;
}

struct RingPlan {
    vec3 centre{0.0f};
    float matTop = 0.0f;
    float halfX = 3.5f, halfZ = 3.5f;       // the mat, apron included
    float postX = 3.1f, postZ = 3.1f;       // the corner posts, from the centre
    float ropeSway = 0.0f;                  // how far the ropes shake now
};

// The first live prop of that kind.
const engine::Look* propOf(const engine::World& world, engine::PropKind kind) {
    for (const engine::Look* look : world.findObjectsOfType<engine::Look>())
        if (look->kind == engine::LookKind::Prop && look->prop == kind) return look;
    return nullptr;
}

// How far a prop is shaken now by the pose its animator plays.
float shakeOf(const engine::Look& look, double time) {
    const auto* a = look.getComponent<engine::Animator>();
    if (!look.poses || !a || !a->isActiveAndEnabled()) return 0.0f;
    const auto info = a->getCurrentAnimatorStateInfo();
    return info.clip ? look.poses->shakeAt(info.clip->pose, time) : 0.0f;
}

std::optional<RingPlan> planRing(const engine::World& world, double time) {
    const engine::Look* ring = propOf(world, engine::PropKind::Ring);
    if (!ring) return std::nullopt;
    const auto* floor = ring->getComponent<engine::BoxCollider>();
    if (!floor) return std::nullopt;
    RingPlan plan;
    const vec3 at = ring->transform().position();
    plan.centre = at + floor->center;
    plan.matTop = plan.centre.y + floor->size.y * 0.5f + shakeOf(*ring, time) * 0.3f;
    plan.halfX = floor->size.x * 0.5f;
    plan.halfZ = floor->size.z * 0.5f;
    plan.postX = plan.halfX - 0.4f;
    plan.postZ = plan.halfZ - 0.4f;
    if (const engine::Look* ropes = propOf(world, engine::PropKind::Ropes)) {
        // The posts stand where the rope walls meet.
        float px = 0.0f, pz = 0.0f;
        for (const engine::Transform* wall : ropes->transform().children()) {
            const auto* box = wall->gameObject().getComponent<engine::BoxCollider>();
            if (!box || !wall->gameObject().activeInHierarchy()) continue;
            const vec3 c = wall->position() + box->center - plan.centre;
            if (box->size.x < box->size.z) px = std::max(px, std::fabs(c.x));
            else pz = std::max(pz, std::fabs(c.z));
        }
        if (px > 0.0f) plan.postX = px;
        if (pz > 0.0f) plan.postZ = pz;
        plan.ropeSway = shakeOf(*ropes, time);
    }
    return plan;
}

void addRing(Scene& s, const RingPlan& r) {
    const vec3 c = r.centre;
    const float floorY = r.matTop - kRingHeight;
    // The apron skirt down to the arena floor, and the mat on top.
    s.box({c.x, floorY + kRingHeight * 0.5f - 0.05f, c.z}, {2 * r.halfX, kRingHeight - 0.1f, 2 * r.halfZ},
          ArenaColors::apron);
    s.box({c.x, r.matTop - 0.05f, c.z}, {2 * r.halfX + 0.04f, 0.1f, 2 * r.halfZ + 0.04f}, ArenaColors::mat);

    const float ropeHeights[] = {0.45f, 0.85f, 1.25f};
    const vec3 corners[] = {{-r.postX, 0, -r.postZ}, {r.postX, 0, -r.postZ}, {r.postX, 0, r.postZ}, {-r.postX, 0, r.postZ}};
    for (const vec3& k : corners) {
        const vec3 base{c.x + k.x, floorY, c.z + k.z};
        s.solid(Mesh::Cylinder, placed(base + vec3(0, (kRingHeight + 1.45f) * 0.5f, 0), {0.14f, kRingHeight + 1.45f, 0.14f}),
                ArenaColors::post);
        for (float h : ropeHeights)
            s.box({base.x - 0.06f * glm::sign(k.x), r.matTop + h, base.z - 0.06f * glm::sign(k.z)}, {0.16f, 0.2f, 0.16f},
                  {0.2f, 0.2f, 0.22f});
    }
    for (int i = 0; i < 4; ++i) {
        const vec3 a = corners[i], b = corners[(i + 1) % 4];
        const vec3 inward = -glm::normalize(vec3((a.x + b.x) * 0.5f, 0, (a.z + b.z) * 0.5f));
        for (float h : ropeHeights) {
            const vec3 sway = inward * r.ropeSway * (h + 0.5f);
            const vec3 mid = vec3(c.x, r.matTop + h, c.z) + (a + b) * 0.5f + sway;
            const vec3 from = vec3(c.x, r.matTop + h, c.z) + a;
            const vec3 to = vec3(c.x, r.matTop + h, c.z) + b;
            s.solid(Mesh::Cylinder, bar(from, mid, 0.05f), ArenaColors::rope);
            s.solid(Mesh::Cylinder, bar(mid, to, 0.05f), ArenaColors::rope);
        }
    }
    // Steps up to the apron at one corner.
    for (int i = 0; i < 3; ++i) {
        const float h = kRingHeight * static_cast<float>(i + 1) / 4.0f;
        s.box({c.x + r.halfX + 0.9f - 0.3f * static_cast<float>(i), floorY + h * 0.5f, c.z - r.halfZ + 0.6f},
              {0.6f, h, 1.0f}, {0.22f, 0.22f, 0.25f});
    }
}

void addArena(Scene& s, const RingPlan& r) {
    const vec3 c = r.centre;
    const float floorY = r.matTop - kRingHeight;
    s.layer = kFloor;
    s.box({c.x, floorY - 0.05f, c.z}, {60.0f, 0.1f, 60.0f}, {0.07f, 0.07f, 0.08f});
    s.layer = kStands;

    // Barricades, then the stands rising behind them into the dark of the hall.
    const float barrier = std::max(r.halfX, r.halfZ) + 3.0f;
    for (int side = 0; side < 4; ++side) {
        const bool alongX = side % 2 == 0;
        const float sign = side < 2 ? 1.0f : -1.0f;
        const vec3 normal = alongX ? vec3(0, 0, sign) : vec3(sign, 0, 0);
        const vec3 along = alongX ? vec3(1, 0, 0) : vec3(0, 0, 1);
        const vec3 wallSize = alongX ? vec3(2 * barrier, 1.0f, 0.12f) : vec3(0.12f, 1.0f, 2 * barrier);
        s.box(c + normal * barrier + vec3(0, floorY + 0.5f, 0), wallSize, {0.1f, 0.1f, 0.11f});
        for (int row = 0; row < 6; ++row) {
            const float d = barrier + 1.6f + 1.1f * static_cast<float>(row);
            const float riser = 0.45f * static_cast<float>(row + 1);
            const float width = 2.0f * (d + 0.55f);
            s.box(c + normal * d + vec3(0, floorY + riser * 0.5f, 0),
                  alongX ? vec3(width, riser, 1.1f) : vec3(1.1f, riser, width), {0.15f, 0.15f, 0.17f});
            // The crowd: people in dim light, bobbing as they watch.
            Dice dice(static_cast<std::uint32_t>(side * 97 + row * 13 + 5));
            const int seats = static_cast<int>(width / 0.75f);
            for (int seat = 0; seat < seats; ++seat) {
                if (dice.next() < 0.12f) continue;
                const float x = -width * 0.5f + 0.375f + 0.75f * static_cast<float>(seat) + dice.between(-0.1f, 0.1f);
                const float phase = dice.between(0.0f, 6.28f);
                const float bob = 0.05f * static_cast<float>(std::sin(s.time * dice.between(3.0f, 6.0f) + phase));
                const vec3 base = c + normal * d + along * x + vec3(0, floorY + riser, 0);
                const float shade = dice.between(0.22f, 0.5f);
                const vec3 shirt = vec3(shade) * vec3(dice.between(0.8f, 1.2f), dice.between(0.8f, 1.2f), dice.between(0.8f, 1.2f));
                const vec3 skin = vec3(0.45f, 0.35f, 0.28f) * dice.between(0.6f, 1.1f);
                s.box(base + vec3(0, 0.38f + bob, 0), {0.46f, 0.62f, 0.3f}, shirt);
                s.solid(Mesh::Blob, placed(base + vec3(0, 0.84f + bob, 0), vec3(0.22f)), skin);
            }
        }
    }

    // The lighting rig over the ring: a square truss with lamps pointing down.
    const float trussY = r.matTop + 6.5f;
    const float t = r.postX + 0.8f;
    const vec3 truss[] = {{-t, trussY, -t}, {t, trussY, -t}, {t, trussY, t}, {-t, trussY, t}};
    for (int i = 0; i < 4; ++i) {
        s.solid(Mesh::Cube, bar(c + truss[i], c + truss[(i + 1) % 4], 0.25f), {0.3f, 0.3f, 0.32f});
        for (float f : {0.25f, 0.75f}) {
            const vec3 lamp = c + glm::mix(truss[i], truss[(i + 1) % 4], f) - vec3(0, 0.35f, 0);
            s.solid(Mesh::Cylinder, placed(lamp, {0.35f, 0.4f, 0.35f}), {0.12f, 0.12f, 0.13f});
            s.out.glows.push_back({lamp - vec3(0, 0.22f, 0), 0.55f, {1.0f, 0.95f, 0.85f, 0.9f}});
        }
    }

    // The timekeeper's table with its bell, beyond the far ropes.
    const vec3 table = c + vec3(-1.5f, floorY, r.halfZ + 1.4f);
    s.box(table + vec3(0, 0.4f, 0), {2.4f, 0.8f, 0.7f}, {0.25f, 0.2f, 0.16f});
    s.solid(Mesh::Cylinder, placed(table + vec3(0.6f, 0.88f, 0), {0.22f, 0.16f, 0.22f}), {0.75f, 0.65f, 0.3f});
    for (float x : {-0.6f, 0.6f}) {
        s.box(table + vec3(x, 0.25f, 0.75f), {0.45f, 0.5f, 0.45f}, {0.28f, 0.28f, 0.3f});
        s.box(table + vec3(x, 0.75f, 0.98f), {0.45f, 0.5f, 0.06f}, {0.28f, 0.28f, 0.3f});
    }
}

// The pose a figure shows: what its animator plays, as its pose library says.
engine::Pose poseOf(const engine::Look& look) {
    if (!look.poses) return {};
    const engine::PoseLibrary& poses = *look.poses;
    int move = poses.otherwiseMove();
    float t = 0.0f;
    bool loop = true;
    engine::vec2 steer{0.0f};
    const auto* a = look.getComponent<engine::Animator>();
    const engine::AnimatorStateInfo info = a ? a->getCurrentAnimatorStateInfo() : engine::AnimatorStateInfo{};
    if (info.valid() && info.clip) {
        move = poses.moveForPose(info.clip->pose);
        t = info.normalizedTime;
        loop = info.loop;
        const auto& steering = poses.moves()[static_cast<std::size_t>(move)].steering;
        const auto& c = a->controller();
        if (steering && c && c->parameterIndex(steering->sideways) >= 0 && c->parameterIndex(steering->ahead) >= 0)
            steer = {a->getFloat(steering->sideways), a->getFloat(steering->ahead)};
    }
    return poses.poseAt(move, t, loop, steer);
}

void addFigure(Scene& s, const engine::Look& look, float floorY) {
    Figure figure = buildFigure(poseOf(look), look.outfit);
    const mat4 toWorld = look.transform().localToWorldMatrix();
    s.out.bodies.push_back({toWorld, std::move(figure.body)});

    // A soft shadow on the floor under the hips, smaller and fainter the higher they are.
    const vec3 hips = vec3(toWorld * vec4(figure.landmarks.pelvis, 1.0f));
    const float height = std::max(0.0f, hips.y - floorY);
    const float fade = std::clamp(1.0f - (height - 1.0f) / 2.5f, 0.25f, 1.0f);
    const float radius = 0.5f * fade;
    s.out.shadows.push_back({Mesh::Cylinder, placed({hips.x, floorY + 0.004f, hips.z}, {radius, 0.002f, radius * 0.9f}),
                             {0.0f, 0.0f, 0.0f, 0.5f * fade}});
    s.out.fighters.push_back(look.name());
}

void addShape(Scene& s, const engine::Look& look) {
    const engine::ShapeLook& shape = look.shape;
    const Mesh mesh = shape.kind == engine::ShapeKind::Ball       ? Mesh::Sphere
                      : shape.kind == engine::ShapeKind::Cylinder ? Mesh::Cylinder
                                                                  : Mesh::Cube;
    const Instance i{mesh, look.transform().localToWorldMatrix() * glm::scale(mat4(1.0f), shape.size), shape.colour,
                     kFighters};
    (shape.material == engine::Material::SeeThrough ? s.out.shadows : s.out.solids).push_back(i);
}

// The figures and shapes; the props are the ring's.
void addLooks(Scene& s, const engine::World& world, float floorY) {
    for (const engine::Look* look : world.findObjectsOfType<engine::Look>()) {
        if (look->kind == engine::LookKind::Figure) addFigure(s, *look, floorY);
        else if (look->kind == engine::LookKind::Shape) addShape(s, *look);
    }
}

void addBursts(Scene& s, const engine::World& world) {
    for (const engine::ParticleSystem* p : world.findObjectsOfType<engine::ParticleSystem>()) {
        if (!p->isPlaying()) continue;
        const float duration = std::max(0.05f, p->duration);
        const float e = p->loop ? std::fmod(p->elapsed(), duration) / duration : std::clamp(p->elapsed() / duration, 0.0f, 1.0f);
        const vec3 origin = p->transform().position();
        const float size = std::max(0.1f, p->size);
        Dice dice(static_cast<std::uint32_t>(std::hash<std::string>{}(p->name()) + 7919u * static_cast<std::uint32_t>(p->playCount())));
        const float spread = 1.0f - (1.0f - e) * (1.0f - e);
        for (int i = 0; i < 28; ++i) {
            const float z = dice.between(-1.0f, 1.0f), a = dice.between(0.0f, 6.2832f);
            const float r = std::sqrt(1.0f - z * z);
            const vec3 dir{r * std::cos(a), z, r * std::sin(a)};
            const float reach = dice.between(0.4f, 1.1f) * size;
            const vec3 at = origin + dir * reach * spread - vec3(0, 0.6f * e * e, 0);
            s.out.glows.push_back({at, (0.22f * (1.0f - e) + 0.04f) * size, {vec3(p->color), p->color.w * (1.0f - e)}});
        }
        const float flash = (1.0f - e) * (1.0f - e);
        s.out.glows.push_back({origin, 1.3f * size * flash + 0.05f, {glm::mix(vec3(p->color), vec3(1.0f), 0.5f), flash}});
    }
}

}  // namespace

SceneFrame describeScene(const engine::World& world) {
    SceneFrame frame;
    const engine::Camera* camera = engine::Camera::main(world);
    if (!camera) return frame;
    frame.hasCamera = true;
    frame.background = camera->backgroundColor;
    frame.fieldOfView = camera->fieldOfView;
    frame.nearClip = camera->nearClipPlane;
    frame.farClip = camera->farClipPlane;
    frame.cameraToWorld = glm::translate(mat4(1.0f), camera->transform().position()) *
                          glm::mat4_cast(camera->transform().rotation());

    Scene s{frame, world.time().time};
    float floorY = 0.0f;
    if (const auto ring = planRing(world, s.time)) {
        s.layer = kRing;
        addRing(s, *ring);
        addArena(s, *ring);
        floorY = ring->matTop;
        frame.background = {0.02f, 0.02f, 0.03f, 1.0f};  // the hall's dark, above the lamps
        frame.spotCentre = {ring->centre.x, ring->matTop, ring->centre.z};
        frame.spotRadius = std::max(ring->halfX, ring->halfZ) + 1.5f;
    }
    addLooks(s, world, floorY);
    addBursts(s, world);
    return frame;
}

glm::mat4 viewMatrix(const SceneFrame& frame) {
    // The camera's frame has +z ahead; the eye space looks down -z.
    return glm::scale(mat4(1.0f), vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(frame.cameraToWorld);
}

glm::mat4 projectionMatrix(const SceneFrame& frame, float aspect) {
    return glm::perspective(glm::radians(frame.fieldOfView), aspect, frame.nearClip, frame.farClip);
}

std::optional<engine::vec2> projectToScreen(const SceneFrame& frame, float aspect, vec3 world) {
    const vec4 clip = projectionMatrix(frame, aspect) * viewMatrix(frame) * vec4(world, 1.0f);
    if (clip.w <= 0.0f) return std::nullopt;
    return engine::vec2(clip.x / clip.w, clip.y / clip.w);
}

}  // namespace app::view
