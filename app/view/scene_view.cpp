#include "app/view/scene_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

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
#include "engine/sim/ragdoll.h"
#include "engine/sim/ragdoll_solver.h"

namespace app::view {
namespace {

using engine::vec2;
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

MeshData cube() {
    MeshData m;
    const vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const vec3& n : normals) {
        const vec3 u = std::fabs(n.y) > 0.5f ? vec3(1, 0, 0) : vec3(0, 1, 0);
        const vec3 v = glm::cross(n, u);
        const unsigned base = m.count();
        for (const vec2 k : {vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, 1)}) m.vertex(0.5f * (n + k.x * u + k.y * v), n);
        m.triangle(base, base + 1, base + 2);
        m.triangle(base, base + 2, base + 3);
    }
    return m;
}

MeshData sphere(int stacks, int slices) {
    MeshData m;
    for (int i = 0; i <= stacks; ++i) {
        const float phi = 3.14159265f * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j <= slices; ++j) {
            const float theta = 6.2831853f * static_cast<float>(j) / static_cast<float>(slices);
            const vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            m.vertex(0.5f * n, n);
        }
    }
    const auto row = static_cast<unsigned>(slices + 1);
    for (unsigned i = 0; i < static_cast<unsigned>(stacks); ++i)
        for (unsigned j = 0; j < static_cast<unsigned>(slices); ++j) {
            const unsigned a = i * row + j, b = a + row;
            if (i != 0) m.triangle(a, b, a + 1);
            if (i + 1 != static_cast<unsigned>(stacks)) m.triangle(a + 1, b, b + 1);
        }
    return m;
}

MeshData cylinder(int slices, bool capped = true) {
    MeshData m;
    for (int side = 0; capped && side < 2; ++side) {
        const float y = side == 0 ? -0.5f : 0.5f;
        const vec3 n{0, side == 0 ? -1.0f : 1.0f, 0};
        const unsigned centre = m.count();
        m.vertex({0, y, 0}, n);
        for (int j = 0; j <= slices; ++j) {
            const float t = 6.2831853f * static_cast<float>(j) / static_cast<float>(slices);
            m.vertex({0.5f * std::cos(t), y, 0.5f * std::sin(t)}, n);
        }
        for (unsigned j = 0; j < static_cast<unsigned>(slices); ++j) m.triangle(centre, centre + 1 + j, centre + 2 + j);
    }
    const unsigned base = m.count();
    for (int j = 0; j <= slices; ++j) {
        const float t = 6.2831853f * static_cast<float>(j) / static_cast<float>(slices);
        const vec3 n{std::cos(t), 0, std::sin(t)};
        m.vertex({0.5f * n.x, -0.5f, 0.5f * n.z}, n);
        m.vertex({0.5f * n.x, 0.5f, 0.5f * n.z}, n);
    }
    for (unsigned j = 0; j < static_cast<unsigned>(slices); ++j) {
        const unsigned a = base + 2 * j;
        m.triangle(a, a + 1, a + 2);
        m.triangle(a + 1, a + 3, a + 2);
    }
    return m;
}

// A disc in the xz plane whose normal's x carries how dark it is there: 1 at the centre, falling
// smoothly to 0 at the rim. Seen from above and below alike.
MeshData softDisc(int rings, int slices) {
    MeshData m;
    m.vertex({0, 0, 0}, {1, 0, 0});
    for (int i = 1; i <= rings; ++i) {
        const float r = 0.5f * static_cast<float>(i) / static_cast<float>(rings);
        const float f = 1.0f - static_cast<float>(i) / static_cast<float>(rings);
        for (int j = 0; j < slices; ++j) {
            const float t = 6.2831853f * static_cast<float>(j) / static_cast<float>(slices);
            m.vertex({r * std::cos(t), 0, r * std::sin(t)}, {f * f * (3.0f - 2.0f * f), 0, 0});
        }
    }
    auto both = [&](unsigned a, unsigned b, unsigned c) { m.indices.insert(m.indices.end(), {a, b, c, a, c, b}); };
    const auto n = static_cast<unsigned>(slices);
    for (unsigned j = 0; j < n; ++j) both(0, 1 + j, 1 + (j + 1) % n);
    for (unsigned i = 1; i < static_cast<unsigned>(rings); ++i)
        for (unsigned j = 0; j < n; ++j) {
            const unsigned a = 1 + (i - 1) * n + j, b = 1 + (i - 1) * n + (j + 1) % n;
            both(a, a + n, b);
            both(b, a + n, b + n);
        }
    return m;
}

enum Layer { kFighters = 0, kRing = 1, kStands = 2, kFloor = 3 };

// A frame being described, or the hall being built (`bake`): what the hall keeps goes into its
// current piece, lit once; everything else into the frame.
struct Scene {
    SceneFrame& out;
    double time;
    int layer = kRing;
    Hall* bake = nullptr;
    HallLight light;
    std::vector<HallPiece>* pieces = nullptr;
    Scene(SceneFrame& frame, double now) : out(frame), time(now) {}

    void solid(Mesh mesh, const mat4& model, vec3 color) {
        if (bake) bakeSolid(mesh, model, color);
        else out.solids.push_back({mesh, model, opaque(color), layer});
    }
    void box(vec3 at, vec3 size, vec3 color) { solid(Mesh::Cube, placed(at, size), color); }
    // A box of the hall of which only the faces whose outward normal `keep` accepts are built: a
    // face that no camera can see (it lies under the mat, against the floor, or behind another
    // face of the hall) would still be filled and hidden again on every frame it is in view.
    template <class Keep>
    void boxFaces(vec3 at, vec3 size, vec3 color, Keep keep) {
        if (!bake) return box(at, size, color);
        bakeSolid(Mesh::Cube, placed(at, size), color, keep);
    }
    void glow(const Glow& g) { (bake ? bake->lamps : out.glows).push_back(g); }
    // What is baked from now on goes into a new piece of `list`.
    void piece(std::vector<HallPiece>& list) {
        pieces = &list;
        list.push_back({static_cast<std::uint32_t>(bake->indices.size()), 0, vec3(1e9f), vec3(-1e9f)});
    }
    void bakeSolid(Mesh mesh, const mat4& model, vec3 color) {
        bakeSolid(mesh, model, color, [](vec3) { return true; });
    }
    // Only the triangles whose first corner's normal `keep` accepts (a cube's faces are flat).
    template <class Keep>
    void bakeSolid(Mesh mesh, const mat4& model, vec3 color, Keep keep) {
        const MeshData& unit = unitMesh(mesh);
        const glm::mat3 m(model);
        const vec3 inverseSquares{1.0f / glm::dot(m[0], m[0]), 1.0f / glm::dot(m[1], m[1]), 1.0f / glm::dot(m[2], m[2])};
        // The model's columns are at right angles (a rotation times a scale).
        const auto normalOf = [&](unsigned i) { return glm::normalize(m * (unit.normal(i) * inverseSquares)); };
        HallPiece& piece = pieces->back();
        std::vector<std::uint32_t>& made = bakeIndex_;
        made.assign(unit.count(), ~0u);
        for (std::size_t t = 0; t + 2 < unit.indices.size(); t += 3) {
            if (!keep(normalOf(unit.indices[t]))) continue;
            for (std::size_t k = t; k < t + 3; ++k) {
                const unsigned i = unit.indices[k];
                if (made[i] == ~0u) {
                    made[i] = static_cast<std::uint32_t>(bake->vertices.size());
                    const vec3 at = vec3(model * vec4(unit.position(i), 1.0f));
                    bake->vertices.push_back({at, color, light.at(at, normalOf(i))});
                    piece.lo = glm::min(piece.lo, at);
                    piece.hi = glm::max(piece.hi, at);
                }
                bake->indices.push_back(made[i]);
                ++piece.count;
            }
        }
    }
    std::vector<std::uint32_t> bakeIndex_;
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
    float lift = 0.0f;                      // how far the ring's shake lifts it now (in matTop)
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
    plan.lift = shakeOf(*ring, time) * 0.3f;
    plan.matTop = plan.centre.y + floor->size.y * 0.5f + plan.lift;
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

// Block capitals from strokes on a 3 x 5 grid, for the apron's lettering.
struct Stroke {
    float x0, y0, x1, y1;
};
std::vector<Stroke> strokesOf(char letter) {
    switch (letter) {
        case 'W': return {{0, 5, 0, 0}, {0, 0, 1.5f, 2.2f}, {1.5f, 2.2f, 3, 0}, {3, 0, 3, 5}};
        case 'R': return {{0, 0, 0, 5}, {0, 5, 3, 5}, {3, 5, 3, 2.5f}, {3, 2.5f, 0, 2.5f}, {1.2f, 2.5f, 3, 0}};
        case 'E': return {{0, 0, 0, 5}, {0, 5, 3, 5}, {0, 2.5f, 2.4f, 2.5f}, {0, 0, 3, 0}};
        case 'S': return {{3, 5, 0, 5}, {0, 5, 0, 2.5f}, {0, 2.5f, 3, 2.5f}, {3, 2.5f, 3, 0}, {3, 0, 0, 0}};
        case 'T': return {{0, 5, 3, 5}, {1.5f, 5, 1.5f, 0}};
        case 'L': return {{0, 5, 0, 0}, {0, 0, 3, 0}};
        default: return {};
    }
}

// `word` centred on `centre`, `height` tall, its lines running along `right`, on a surface facing
// out of the ring.
void addWord(Scene& s, std::string_view word, vec3 centre, vec3 right, float height, vec3 colour) {
    const float unit = height / 5.0f, advance = 4.4f * unit, thick = 0.85f * unit;
    const float width = advance * static_cast<float>(word.size()) - 1.4f * unit;
    const vec3 start = centre - right * (width * 0.5f) - vec3(0, height * 0.5f, 0);
    for (std::size_t i = 0; i < word.size(); ++i) {
        const vec3 origin = start + right * (advance * static_cast<float>(i));
        for (const Stroke& st : strokesOf(word[i])) {
            const vec3 a = origin + right * (st.x0 * unit) + vec3(0, st.y0 * unit, 0);
            const vec3 b = origin + right * (st.x1 * unit) + vec3(0, st.y1 * unit, 0);
            const vec3 along = glm::length(b - a) > 0.0f ? glm::normalize(b - a) : right;
            s.solid(Mesh::Cube, bar(a - along * (thick * 0.5f), b + along * (thick * 0.5f), thick), colour);
        }
    }
}

constexpr float kRopeHeights[] = {0.45f, 0.85f, 1.25f};

// The ropes between the posts, as far as they sway now.
void addRopes(Scene& s, const RingPlan& r) {
    const vec3 c = r.centre;
    const vec3 corners[] = {{-r.postX, 0, -r.postZ}, {r.postX, 0, -r.postZ}, {r.postX, 0, r.postZ}, {-r.postX, 0, r.postZ}};
    for (int i = 0; i < 4; ++i) {
        const vec3 a = corners[i], b = corners[(i + 1) % 4];
        const vec3 inward = -glm::normalize(vec3((a.x + b.x) * 0.5f, 0, (a.z + b.z) * 0.5f));
        for (float h : kRopeHeights) {
            const vec3 sway = inward * r.ropeSway * (h + 0.5f);
            const vec3 mid = vec3(c.x, r.matTop + h, c.z) + (a + b) * 0.5f + sway;
            const vec3 from = vec3(c.x, r.matTop + h, c.z) + a;
            const vec3 to = vec3(c.x, r.matTop + h, c.z) + b;
            s.solid(Mesh::Tube, bar(from, mid, 0.05f), ArenaColors::rope);
            s.solid(Mesh::Tube, bar(mid, to, 0.05f), ArenaColors::rope);
        }
    }
}

// The ring but its ropes.
void addRing(Scene& s, const RingPlan& r) {
    const vec3 c = r.centre;
    const float floorY = r.matTop - kRingHeight;
    // The mat on top.
    s.box({c.x, r.matTop - 0.05f, c.z}, {2 * r.halfX + 0.04f, 0.1f, 2 * r.halfZ + 0.04f}, ArenaColors::mat);
    const vec3 corners[] = {{-r.postX, 0, -r.postZ}, {r.postX, 0, -r.postZ}, {r.postX, 0, r.postZ}, {-r.postX, 0, r.postZ}};
    for (const vec3& k : corners) {
        const vec3 base{c.x + k.x, floorY, c.z + k.z};
        s.solid(Mesh::Cylinder, placed(base + vec3(0, (kRingHeight + 1.45f) * 0.5f, 0), {0.14f, kRingHeight + 1.45f, 0.14f}),
                ArenaColors::post);
        // The turnbuckle pads: the two fighters' corners in red and blue, the neutral ones white.
        const int corner = static_cast<int>(&k - corners);
        const vec3 pad = corner == 0 ? ArenaColors::redCorner : corner == 2 ? ArenaColors::blueCorner : ArenaColors::rope;
        for (float h : kRopeHeights)
            s.solid(Mesh::Sphere,
                    placed({base.x - 0.1f * glm::sign(k.x), r.matTop + h, base.z - 0.1f * glm::sign(k.z)}, {0.24f, 0.3f, 0.24f}),
                    pad);
    }
    // The apron's skirt down to the arena floor: four panels, not a block, so the ring's whole area
    // is not filled once more under the mat; and a band of the corner colours along its top.
    {
        const float h = kRingHeight - 0.1f, y = floorY + kRingHeight * 0.5f - 0.05f, t = 0.1f;
        for (float side : {-1.0f, 1.0f}) {
            // Only the faces turned away from the middle: the panels' tops lie under the mat, their
            // inner faces behind the mat or the panel across, their bottoms on the floor.
            const auto panel = [&](vec3 at, vec3 size) {
                s.boxFaces(at, size, ArenaColors::apron, [&](vec3 n) {
                    const vec3 face = at + n * (glm::dot(glm::abs(n), size) * 0.5f) - c;
                    return std::fabs(n.y) < 0.5f && glm::dot(n, vec3(face.x, 0.0f, face.z)) > 0.0f;
                });
            };
            panel({c.x, y, c.z + side * (r.halfZ - t * 0.5f)}, {2 * r.halfX, h, t});
            panel({c.x + side * (r.halfX - t * 0.5f), y, c.z}, {t, h, 2 * r.halfZ - 2 * t});
        }
    }
    for (int side = 0; side < 4; ++side) {
        const vec3 n = side == 0 ? vec3(0, 0, -1) : side == 1 ? vec3(1, 0, 0) : side == 2 ? vec3(0, 0, 1) : vec3(-1, 0, 0);
        const float half = std::fabs(n.x) > 0.5f ? r.halfX : r.halfZ;
        s.box(c + n * (half + 0.01f) + vec3(0, r.matTop - 0.16f, 0),
              std::fabs(n.x) > 0.5f ? vec3(0.04f, 0.08f, 2 * r.halfZ) : vec3(2 * r.halfX, 0.08f, 0.04f),
              side % 2 == 0 ? ArenaColors::redCorner : ArenaColors::blueCorner);
    }
    // The game's name along each side of the apron, read from outside the ring, in a piece of its
    // own: it lies below the mat's edge and short of the corners, so from a camera over the mat it
    // is hidden unless the camera looks down over that edge. It is seen only from above the line
    // through the mat's outer edge E and the word's outermost top Q (in the plane across the side:
    // out of the ring, and up).
    for (int side = 0; side < 4; ++side) {
        s.piece(*s.pieces);
        const vec3 n = side == 0 ? vec3(0, 0, -1) : side == 1 ? vec3(1, 0, 0) : side == 2 ? vec3(0, 0, 1) : vec3(-1, 0, 0);
        const vec3 right{-n.z, 0.0f, n.x};
        const float half = std::fabs(n.x) > 0.5f ? r.halfX : r.halfZ;
        const vec3 face = c + n * (half + 0.02f) + vec3(0, floorY + kRingHeight * 0.5f - 0.05f, 0);
        addWord(s, "WRESTLE", face, right, 0.62f, ArenaColors::lettering);
        HallPiece& p = s.pieces->back();
        const float edgeS = glm::dot(c, n) + half + 0.02f;
        const float outS = std::max(glm::dot(p.lo, n), glm::dot(p.hi, n));
        const float drop = r.matTop - p.hi.y, thick = outS - edgeS;
        if (drop <= 0.0f || thick <= 0.0f) continue;  // not below the edge: seen from anywhere
        const vec3 normal = glm::normalize(n * drop + vec3(0, thick, 0));
        p.seenFrom = vec4(normal, -glm::dot(normal, n * edgeS + vec3(0, r.matTop, 0)));
    }
    s.piece(*s.pieces);

    // Steps up to the apron at one corner.
    for (int i = 0; i < 3; ++i) {
        const float h = kRingHeight * static_cast<float>(i + 1) / 4.0f;
        s.box({c.x + r.halfX + 0.9f - 0.3f * static_cast<float>(i), floorY + h * 0.5f, c.z - r.halfZ + 0.6f},
              {0.6f, h, 1.0f}, {0.42f, 0.44f, 0.48f});
    }
}

// The entrance way runs out from the middle of the -x side, through a gap in the stands.
constexpr float kEntranceHalfWidth = 1.6f, kEntranceLength = 9.0f;

void addEntrance(Scene& s, const RingPlan& r, float floorY, float barrier) {
    const vec3 c = r.centre;
    const float x0 = c.x - r.halfX - 0.6f, x1 = c.x - barrier - kEntranceLength;
    // The ramp up from the floor to a stage, and the stage's wall with its screen and arch.
    s.box({(x0 + x1) * 0.5f, floorY + 0.12f, c.z}, {x0 - x1, 0.24f, 2 * kEntranceHalfWidth}, {0.16f, 0.16f, 0.2f});
    s.box({(x0 + x1) * 0.5f, floorY + 0.245f, c.z}, {x0 - x1, 0.01f, 0.9f}, {0.5f, 0.12f, 0.14f});  // the carpet
    s.box({x1 - 0.6f, floorY + 0.5f, c.z}, {1.2f, 1.0f, 2 * kEntranceHalfWidth + 2.0f}, {0.16f, 0.16f, 0.2f});
    s.box({x1 - 1.3f, floorY + 3.2f, c.z}, {0.3f, 6.4f, 9.0f}, {0.08f, 0.08f, 0.1f});
    s.box({x1 - 1.1f, floorY + 3.4f, c.z}, {0.05f, 2.4f, 4.2f}, ArenaColors::screen);
    for (float side : {-1.0f, 1.0f}) {
        s.box({x1 - 0.2f, floorY + 2.3f, c.z + side * (kEntranceHalfWidth + 0.6f)}, {0.5f, 4.6f, 0.5f}, {0.3f, 0.3f, 0.34f});
        // Lamps along the ramp's edges, and the posts' lights.
        for (int k = 0; k <= 6; ++k) {
            const float x = glm::mix(x0, x1, static_cast<float>(k) / 6.0f);
            const vec3 at{x, floorY + 0.3f, c.z + side * (kEntranceHalfWidth - 0.08f)};
            s.glow({at, 0.28f, {0.35f, 0.6f, 1.0f, 0.9f}});
        }
        for (int k = 0; k < 5; ++k)
            s.glow({{x1 + 0.1f, floorY + 0.6f + 0.9f * static_cast<float>(k), c.z + side * (kEntranceHalfWidth + 0.6f)},
                    0.45f,
                    {1.0f, 0.75f, 0.35f, 0.85f}});
    }
    s.box({x1 - 0.2f, floorY + 4.75f, c.z}, {0.5f, 0.4f, 2 * kEntranceHalfWidth + 1.7f}, {0.3f, 0.3f, 0.34f});
    addWord(s, "WRESTLE", {x1 - 1.05f, floorY + 5.6f, c.z}, {0, 0, 1}, 0.9f, ArenaColors::lettering);
}

void addArena(Scene& s, const RingPlan& r) {
    const vec3 c = r.centre;
    const float floorY = r.matTop - kRingHeight;
    const float barrier = std::max(r.halfX, r.halfZ) + 3.0f;
    s.layer = kFloor;
    // The floor as a frame round the ring, out under the stands, and the mats round the ring as a
    // frame too: what lies under the ring is never seen, and a software renderer pays for every
    // pixel of it drawn and hidden.
    auto frame = [&](float innerX, float innerZ, float outer, float y, float thick, vec3 colour) {
        for (float side : {-1.0f, 1.0f}) {
            s.box({c.x, y, c.z + side * (innerZ + outer) * 0.5f}, {2 * outer, thick, outer - innerZ}, colour);
            s.box({c.x + side * (innerX + outer) * 0.5f, y, c.z}, {outer - innerX, thick, 2 * innerZ}, colour);
        }
    };
    // The floor reaches under the front of the stands and no further: they hide the rest, but for
    // the gap the entrance way runs out through, which it covers up to the stage.
    std::vector<HallPiece> floor;
    s.piece(floor);
    const float standsFront = barrier + 1.05f;
    const vec3 floorColour{0.07f, 0.07f, 0.08f};
    frame(r.halfX + 1.5f, r.halfZ + 1.5f, standsFront + 0.05f, floorY - 0.05f, 0.1f, floorColour);
    {
        const float x0 = c.x - standsFront, x1 = c.x - barrier - kEntranceLength - 1.45f;
        s.box({(x0 + x1) * 0.5f, floorY - 0.05f, c.z}, {x0 - x1, 0.1f, 2 * kEntranceHalfWidth + 1.8f}, floorColour);
    }
    const float mats = std::max(r.halfX, r.halfZ) + 1.5f;
    frame(r.halfX - 0.1f, r.halfZ - 0.1f, mats, floorY + 0.01f, 0.02f, {0.1f, 0.1f, 0.13f});
    s.layer = kStands;
    s.piece(s.bake->farPieces);
    addEntrance(s, r, floorY, barrier);

    // Barricades of steel with a padded rail, then the stands rising behind them into the dark of
    // the hall.
    for (int side = 0; side < 4; ++side) {
        const bool alongX = side % 2 == 0;
        const float sign = side < 2 ? 1.0f : -1.0f;
        const vec3 normal = alongX ? vec3(0, 0, sign) : vec3(sign, 0, 0);
        const vec3 along = alongX ? vec3(1, 0, 0) : vec3(0, 0, 1);
        const bool entrance = !alongX && sign < 0.0f;  // the -x side, where the entrance way runs out
        const std::vector<float> pieces = entrance ? std::vector<float>{-1.0f, 1.0f} : std::vector<float>{0.0f};
        s.piece(s.bake->nearPieces);
        for (float part : pieces) {
            // A side with the entrance has a gap in its barricade and stands, the way's width.
            const float gap = kEntranceHalfWidth + 0.3f;
            const float from = part > 0.0f ? gap : -barrier, to = part < 0.0f ? -gap : barrier;
            const float mid = (from + to) * 0.5f, len = to - from;
            const vec3 centre = c + normal * barrier + along * mid;
            s.box(centre + vec3(0, floorY + 0.5f, 0), alongX ? vec3(len, 1.0f, 0.1f) : vec3(0.1f, 1.0f, len),
                  ArenaColors::barricade);
            s.solid(Mesh::Cylinder, bar(centre - along * (len * 0.5f) + vec3(0, floorY + 1.02f, 0),
                                        centre + along * (len * 0.5f) + vec3(0, floorY + 1.02f, 0), 0.14f),
                    {0.12f, 0.12f, 0.16f});
            for (float x = from + 0.9f; x < to; x += 1.8f)
                s.box(c + normal * barrier + along * x + vec3(0, floorY + 0.5f, 0) - normal * 0.07f,
                      alongX ? vec3(0.06f, 1.0f, 0.05f) : vec3(0.05f, 1.0f, 0.06f), {0.62f, 0.64f, 0.7f});
        }
        s.piece(s.bake->farPieces);
        const auto firstOfSide = static_cast<std::uint32_t>(s.bake->crowd.size());
        for (int row = 0; row < 6; ++row) {
            const float d = barrier + 1.6f + 1.1f * static_cast<float>(row);
            const float riser = 0.45f * static_cast<float>(row + 1);
            const float width = 2.0f * (d + 0.55f);
            for (float part : pieces) {
                const float gap = kEntranceHalfWidth + 0.8f;
                const float from = part > 0.0f ? gap : -width * 0.5f, to = part < 0.0f ? -gap : width * 0.5f;
                // Each step only as deep as it shows above the one in front; where the entrance way
                // looks at its end, that end goes on down to the floor, as a face of its own.
                const float bottom = row == 0 ? 0.0f : 0.45f * static_cast<float>(row);
                const float tall = riser - bottom;
                s.box(c + normal * d + along * ((from + to) * 0.5f) + vec3(0, floorY + bottom + tall * 0.5f, 0),
                      alongX ? vec3(to - from, tall, 1.1f) : vec3(1.1f, tall, to - from), ArenaColors::stands);
                if (entrance && bottom > 0.0f) {
                    const float end = part > 0.0f ? from : to;
                    const vec3 towardGap = along * (part > 0.0f ? -1.0f : 1.0f);
                    constexpr float kThin = 0.01f;
                    s.boxFaces(c + normal * d + along * end - towardGap * (kThin * 0.5f) + vec3(0, floorY + bottom * 0.5f, 0),
                               alongX ? vec3(kThin, bottom, 1.1f) : vec3(1.1f, bottom, kThin), ArenaColors::stands,
                               [towardGap](vec3 n) { return glm::dot(n, towardGap) > 0.5f; });
                }
            }
            // The crowd: people in dim light, bobbing as they watch, jumping up at the big moments
            // (see crowdPose).
            Dice dice(static_cast<std::uint32_t>(side * 97 + row * 13 + 5));
            const int seats = static_cast<int>(width / 0.75f);
            for (int seat = 0; seat < seats; ++seat) {
                const float skip = dice.next();
                const float x = -width * 0.5f + 0.375f + 0.75f * static_cast<float>(seat) + dice.between(-0.1f, 0.1f);
                const float phase = dice.between(0.0f, 6.28f), rate = dice.between(3.0f, 6.0f);
                const float shade = dice.between(0.22f, 0.5f);
                const vec3 tint{dice.between(0.8f, 1.2f), dice.between(0.8f, 1.2f), dice.between(0.8f, 1.2f)};
                const float skinShade = dice.between(0.6f, 1.1f);
                const float eager = dice.next();  // who gets up first
                if (skip < 0.12f || (entrance && std::fabs(x) < kEntranceHalfWidth + 1.0f)) continue;
                s.bake->crowd.push_back({c + normal * d + along * x + vec3(0, floorY + riser, 0), along, normal,
                                         vec3(shade) * tint, vec3(0.45f, 0.35f, 0.28f) * skinShade, phase, rate, eager});
            }
        }
        // The side's crowd in a few groups along it, so the renderer can leave out those out of sight.
        const auto end = static_cast<std::uint32_t>(s.bake->crowd.size());
        constexpr std::uint32_t kGroups = 4;
        for (std::uint32_t g = 0; g < kGroups; ++g) {
            std::vector<CrowdMember>& crowd = s.bake->crowd;
            // By where they sit along the side.
            if (g == 0)
                std::stable_sort(crowd.begin() + firstOfSide, crowd.end(), [&](const CrowdMember& a, const CrowdMember& b) {
                    return glm::dot(a.base, along) < glm::dot(b.base, along);
                });
            const std::uint32_t from = firstOfSide + (end - firstOfSide) * g / kGroups;
            const std::uint32_t to = firstOfSide + (end - firstOfSide) * (g + 1) / kGroups;
            CrowdGroup group{from, to - from, vec3(1e9f), vec3(-1e9f)};
            for (std::uint32_t i = from; i < to; ++i) {
                group.lo = glm::min(group.lo, crowd[i].base - vec3(0.7f, 0.0f, 0.7f));
                group.hi = glm::max(group.hi, crowd[i].base + vec3(0.7f, 1.9f, 0.7f));
            }
            if (group.count > 0) s.bake->crowdGroups.push_back(group);
        }
    }

    // The lighting rig over the ring: a square truss with lamps pointing down.
    s.piece(s.bake->farPieces);
    const float trussY = r.matTop + 6.5f;
    const float t = r.postX + 0.8f;
    const vec3 truss[] = {{-t, trussY, -t}, {t, trussY, -t}, {t, trussY, t}, {-t, trussY, t}};
    for (int i = 0; i < 4; ++i) {
        s.solid(Mesh::Cube, bar(c + truss[i], c + truss[(i + 1) % 4], 0.25f), {0.3f, 0.3f, 0.32f});
        for (float f : {0.25f, 0.75f}) {
            const vec3 lamp = c + glm::mix(truss[i], truss[(i + 1) % 4], f) - vec3(0, 0.35f, 0);
            s.solid(Mesh::Cylinder, placed(lamp, {0.35f, 0.4f, 0.35f}), {0.12f, 0.12f, 0.13f});
            s.glow({lamp - vec3(0, 0.22f, 0), 0.55f, {1.0f, 0.95f, 0.85f, 0.9f}});
        }
    }

    // The timekeeper's table with its bell, beyond the far ropes.
    s.piece(s.bake->nearPieces);
    const vec3 table = c + vec3(-1.5f, floorY, r.halfZ + 1.4f);
    s.box(table + vec3(0, 0.4f, 0), {2.4f, 0.8f, 0.7f}, {0.25f, 0.2f, 0.16f});
    s.solid(Mesh::Cylinder, placed(table + vec3(0.6f, 0.88f, 0), {0.22f, 0.16f, 0.22f}), {0.75f, 0.65f, 0.3f});
    for (float x : {-0.6f, 0.6f}) {
        s.box(table + vec3(x, 0.25f, 0.75f), {0.45f, 0.5f, 0.45f}, {0.28f, 0.28f, 0.3f});
        s.box(table + vec3(x, 0.75f, 0.98f), {0.45f, 0.5f, 0.06f}, {0.28f, 0.28f, 0.3f});
    }
    // The floor last: most of it lies behind what stands on it.
    s.bake->farPieces.insert(s.bake->farPieces.end(), floor.begin(), floor.end());
    s.pieces = nullptr;
}

// The light of the lamps over the ring, seen in the hall's haze: a narrow cone from each lamp
// down towards the middle of the ring, fading out above the wrestlers.
void addBeams(Hall& hall, const RingPlan& r) {
    const vec3 c = r.centre;
    const float trussY = r.matTop + 6.5f, t = r.postX + 0.8f;
    const vec3 truss[] = {{-t, trussY, -t}, {t, trussY, -t}, {t, trussY, t}, {-t, trussY, t}};
    for (int i = 0; i < 4; ++i)
        for (float f : {0.25f, 0.75f}) {
            const vec3 lamp = c + glm::mix(truss[i], truss[(i + 1) % 4], f) - vec3(0, 0.57f, 0);
            const vec3 onMat{c.x + (lamp.x - c.x) * 0.35f, r.matTop, c.z + (lamp.z - c.z) * 0.35f};
            // It fades out three metres above the mat: below, it would cost the most pixels and
            // wash over the wrestlers.
            const vec3 end = glm::mix(lamp, onMat, (lamp.y - r.matTop - 3.0f) / (lamp.y - r.matTop));
            hall.beams.push_back({lamp, end, 0.16f, 0.6f, {1.0f, 0.93f, 0.8f, 0.14f}});
        }
}

// The hall for a ring, built once and kept while the ring stays where it is and its size.
std::shared_ptr<const Hall> hallFor(const RingPlan& current) {
    RingPlan plan = current;
    plan.matTop -= plan.lift;
    plan.lift = plan.ropeSway = 0.0f;
    static std::mutex guard;
    static std::shared_ptr<const Hall> kept;
    static RingPlan keptFor;
    static std::uint64_t built = 0;
    const std::lock_guard<std::mutex> lock(guard);
    const auto same = [](const RingPlan& a, const RingPlan& b) {
        return a.centre == b.centre && a.matTop == b.matTop && a.halfX == b.halfX && a.halfZ == b.halfZ &&
               a.postX == b.postX && a.postZ == b.postZ;
    };
    if (kept && same(plan, keptFor)) return kept;
    auto hall = std::make_shared<Hall>();
    hall->id = ++built;
    SceneFrame unused;
    Scene s{unused, 0.0};
    s.bake = hall.get();
    s.light = hallLight({plan.centre.x, plan.matTop, plan.centre.z}, std::max(plan.halfX, plan.halfZ) + 1.5f);
    s.piece(hall->nearPieces);
    addRing(s, plan);
    addArena(s, plan);
    addBeams(*hall, plan);
    kept = hall;
    keptFor = plan;
    return kept;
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

// The clip's pose with the figure's reach on top: an arm swung (straightened) towards its point,
// the head turned towards what it looks at, each by its weight. Points are in the world; the
// figure's frame has +z ahead and +x to its right, the shoulders about 1.45 m up.
engine::Pose reached(engine::Pose pose, const engine::Look& look) {
    const engine::Reach& r = look.reach;
    if (r.leftHandWeight <= 0.0f && r.rightHandWeight <= 0.0f && r.lookWeight <= 0.0f) return pose;
    const mat4 toLocal = glm::inverse(look.transform().localToWorldMatrix());
    auto local = [&](vec3 p) { return vec3(toLocal * vec4(p, 1.0f)); };
    auto aim = [&](engine::Limb& arm, vec3 target, float side, float weight) {
        if (weight <= 0.0f) return;
        const vec3 d = local(target) - vec3(side * 0.27f, 1.45f, 0.0f);
        if (glm::length(d) < 1e-4f) return;
        const float pitch = glm::degrees(std::atan2(d.z, -d.y));                       // forward from hanging
        const float roll = glm::degrees(std::atan2(side * d.x, glm::length(vec2(d.y, d.z))));  // out to the side
        const float w = std::clamp(weight, 0.0f, 1.0f);
        arm.pitch += (pitch - arm.pitch) * w;
        arm.roll += (std::clamp(roll, -20.0f, 80.0f) - arm.roll) * w;
        arm.twist += (0.0f - arm.twist) * w;
        arm.bend += (10.0f - arm.bend) * w;
    };
    aim(pose.armL, r.leftHand, -1.0f, r.leftHandWeight);
    aim(pose.armR, r.rightHand, 1.0f, r.rightHandWeight);
    if (r.lookWeight > 0.0f) {
        const vec3 d = local(r.lookAt) - vec3(0.0f, 1.6f, 0.0f);
        const float yaw = std::clamp(glm::degrees(std::atan2(d.x, d.z)), -70.0f, 70.0f);
        const float pitch = std::clamp(glm::degrees(std::atan2(-d.y, glm::length(vec2(d.x, d.z)))), -30.0f, 30.0f);
        const float w = std::clamp(r.lookWeight, 0.0f, 1.0f);
        pose.head.y += (yaw - pose.head.y) * w;
        pose.head.x += (pitch - pose.head.x) * w;
    }
    return pose;
}

// A posed figure on its way into the frame.
struct Posed {
    const engine::Look* look;
    engine::Pose pose;
    float air;  // how far it is held off the mat (the pose's own)
    Figure figure;
    mat4 toWorld;
    Landmarks world;  // its landmarks where they stand in the world
};

Landmarks inWorld(const Landmarks& l, const mat4& m) {
    Landmarks w = l;
    for (vec3* v : {&w.pelvis, &w.chest, &w.head, &w.handL, &w.handR, &w.footL, &w.footR, &w.hipL, &w.hipR, &w.kneeL,
                    &w.kneeR})
        *v = vec3(m * vec4(*v, 1.0f));
    return w;
}

// A body held off the mat rests on the hands of the wrestler holding it: the nearest other body
// whose hands are above its hips. Its back settles onto their hands, as far as it is held.
void restOnHolders(std::vector<Posed>& posed) {
    constexpr float kBack = 0.15f;  // from the hips to the back of a body lying face up
    for (Posed& held : posed) {
        if (held.air <= 0.0f) continue;
        const Posed* holder = nullptr;
        float nearest = 1.6f;
        for (const Posed& other : posed) {
            if (&other == &held || other.air > 0.0f) continue;
            const vec3 d = other.world.pelvis - held.world.pelvis;
            const float apart = glm::length(vec3(d.x, 0.0f, d.z));
            const vec3 hands = (other.world.handL + other.world.handR) * 0.5f;
            if (apart < nearest && hands.y > other.world.pelvis.y) nearest = apart, holder = &other;
        }
        if (!holder) continue;
        const vec3 hands = (holder->world.handL + holder->world.handR) * 0.5f;
        // Held fully until the pose itself nearly puts the body down.
        const float weight = std::clamp(held.air * 6.0f, 0.0f, 1.0f);
        const vec3 offset = (hands + vec3(0.0f, kBack, 0.0f) - held.world.pelvis) * weight;
        held.toWorld = glm::translate(mat4(1.0f), offset) * held.toWorld;
        held.world = inWorld(held.figure.landmarks, held.toWorld);
    }
}

// A fist that reaches into another body stops on it: the arm bends at the elbow and drops at the
// shoulder until the fist rests on the head or the chest it hit, not inside them.
void stopAtBodies(std::vector<Posed>& posed) {
    constexpr float kHead = 0.14f, kChest = 0.2f, kFist = 0.05f;  // radii round a head, a chest, a fist
    auto inside = [](const Posed& other, vec3 fist) {
        return glm::length(fist - other.world.head) < kHead + kFist ||
               glm::length(fist - other.world.chest) < kChest + kFist;
    };
    for (Posed& p : posed) {
        for (const Posed& other : posed) {
            // A lift holds its victim on purpose.
            if (&other == &p || p.air > 0.0f || other.air > 0.0f ||
                glm::length(other.world.pelvis - p.world.pelvis) > 2.0f)
                continue;
            for (int tries = 0; tries < 12; ++tries) {
                const bool left = inside(other, p.world.handL), right = inside(other, p.world.handR);
                if (!left && !right) break;
                for (auto [hit, arm] : {std::pair{left, &p.pose.armL}, {right, &p.pose.armR}})
                    if (hit) {
                        // Bend the elbow first; a fist already tucked in drops the arm instead.
                        if (arm->bend < 140.0f) arm->bend = std::min(arm->bend + 14.0f, 140.0f), arm->pitch -= 3.0f;
                        else arm->pitch -= 12.0f, arm->roll += 6.0f;
                    }
                p.figure = buildFigure(p.pose, p.look->outfit);
                p.world = inWorld(p.figure.landmarks, p.toWorld);
            }
        }
    }
}

void addFigure(Scene& s, Posed& p, float floorY) {
    const engine::Look& look = *p.look;
    const mat4& toWorld = p.toWorld;
    Figure& figure = p.figure;
    s.out.bodies.push_back({toWorld, figure.skin, figure.bones, p.world});

    // Soft shadows on the mat under the body's weight: the hips, the chest, the head and the
    // feet, each smaller and fainter the higher it is above the floor.
    const Landmarks& l = figure.landmarks;
    const struct {
        vec3 point;
        float size, strength;
    } casters[] = {{l.pelvis, 0.75f, 0.42f}, {l.chest, 0.7f, 0.3f}, {l.head, 0.4f, 0.22f},
                   {l.footL, 0.34f, 0.35f}, {l.footR, 0.34f, 0.35f}, {l.handL, 0.22f, 0.15f}, {l.handR, 0.22f, 0.15f}};
    std::vector<ShadowDisc> discs;
    for (const auto& c : casters) {
        const vec3 at = vec3(toWorld * vec4(c.point, 1.0f));
        const float height = std::max(0.0f, at.y - floorY);
        const float fade = std::clamp(1.0f - height / 3.0f, 0.15f, 1.0f);
        const float size = c.size * (1.0f + 0.35f * height);
        discs.push_back({{at.x, floorY + 0.004f, at.z}, size * 0.5f, c.strength * fade});
    }
    s.out.bodyShadows.push_back(shadowPatch(std::move(discs)));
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

// A ring-side weapon in its object's frame: metal, wood and the stairs' steel steps.
void addWeapon(Scene& s, const engine::Look& look) {
    const mat4 at = look.transform().localToWorldMatrix();
    const vec3 metal{0.62f, 0.64f, 0.68f}, dark{0.18f, 0.18f, 0.2f}, wood{0.55f, 0.36f, 0.2f};
    auto part = [&](Mesh mesh, vec3 centre, vec3 size, vec3 colour) {
        s.out.solids.push_back({mesh, at * placed(centre, size), opaque(colour), kFighters});
    };
    switch (look.prop) {
        case engine::PropKind::Hammer:
            part(Mesh::Cylinder, {0, 0.4f, 0}, {0.07f, 0.8f, 0.07f}, wood);
            part(Mesh::Cube, {0, 0.82f, 0}, {0.32f, 0.17f, 0.17f}, metal);
            break;
        case engine::PropKind::Chair:
            part(Mesh::Cube, {0, 0.45f, 0}, {0.44f, 0.04f, 0.42f}, metal);
            part(Mesh::Cube, {0, 0.75f, -0.2f}, {0.44f, 0.5f, 0.04f}, metal);
            for (float x : {-0.2f, 0.2f})
                for (float z : {-0.19f, 0.19f}) part(Mesh::Cube, {x, 0.22f, z}, {0.03f, 0.45f, 0.03f}, dark);
            break;
        case engine::PropKind::Table:
            part(Mesh::Cube, {0, 0.74f, 0}, {1.2f, 0.05f, 0.6f}, wood);
            for (float x : {-0.55f, 0.55f})
                for (float z : {-0.25f, 0.25f}) part(Mesh::Cube, {x, 0.36f, z}, {0.04f, 0.72f, 0.04f}, dark);
            break;
        case engine::PropKind::Stairs:
            for (int i = 0; i < 3; ++i) {
                const float h = 0.3f * static_cast<float>(i + 1);
                part(Mesh::Cube, {0, h * 0.5f, 0.25f * static_cast<float>(i)}, {0.9f, h, 0.3f}, i % 2 ? metal : dark);
            }
            break;
        case engine::PropKind::Pieces:
            part(Mesh::Cube, {-0.2f, 0.03f, 0.1f}, {0.44f, 0.04f, 0.3f}, metal);
            part(Mesh::Cube, {0.25f, 0.03f, -0.15f}, {0.35f, 0.04f, 0.2f}, wood);
            part(Mesh::Cube, {0.05f, 0.02f, 0.3f}, {0.5f, 0.03f, 0.03f}, dark);
            part(Mesh::Cube, {-0.3f, 0.02f, -0.25f}, {0.03f, 0.03f, 0.45f}, dark);
            break;
        case engine::PropKind::Ring:
        case engine::PropKind::Ropes: break;  // the ring plan draws those
    }
}

// The pose of a body lying as the fall solver has it: the hips where they are, the trunk along
// the hips to the chest, the legs along the knees and feet; the arms as the clip has them.
engine::Pose fallenPose(const engine::FallSolver& fall, engine::Pose pose) {
    using engine::FallPoint;
    constexpr float kStand = 1.03f;  // the hips of a standing figure
    const vec3 hips = fall.point(FallPoint::Pelvis), chest = fall.point(FallPoint::Chest);
    const vec3 up = chest - hips;
    const float pitch = glm::degrees(std::atan2(up.z, up.y));
    pose.body = {pitch, 0.0f, glm::degrees(std::atan2(up.x, glm::length(vec2(up.y, up.z))))};
    pose.spine = vec3(0.0f);
    pose.head = {0.0f, 0.0f, 0.0f};
    pose.shift = {hips.x, 0.0f, hips.z};
    pose.air = 1.0f;
    pose.lift = hips.y - kStand;
    auto leg = [&](engine::Limb& l, FallPoint knee, FallPoint foot) {
        const vec3 thigh = fall.point(knee) - hips, shin = fall.point(foot) - fall.point(knee);
        const float a = glm::degrees(std::atan2(thigh.z, -thigh.y)), b = glm::degrees(std::atan2(shin.z, -shin.y));
        l.pitch = a - pitch;
        l.bend = std::clamp(a - b, 0.0f, 150.0f);
        l.roll = 6.0f;
        l.twist = 0.0f;
    };
    leg(pose.legL, FallPoint::KneeL, FallPoint::FootL);
    leg(pose.legR, FallPoint::KneeR, FallPoint::FootR);
    return pose;
}

// The ropes round `look`'s body, in its own frame: the ring's posts (less a body's width) seen from
// where it stands, facing the way it faces.
void ropesAround(const engine::Look& look, const RingPlan& ring, engine::FallSettings& fall) {
    const mat4 toLocal = glm::inverse(look.transform().localToWorldMatrix());
    const float inset = 0.25f;
    vec2 lo(1e9f), hi(-1e9f);
    for (const vec2 corner : {vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, 1)}) {
        const vec3 world{ring.centre.x + corner.x * (ring.postX - inset), ring.matTop, ring.centre.z + corner.y * (ring.postZ - inset)};
        const vec3 local = vec3(toLocal * vec4(world, 1.0f));
        lo = glm::min(lo, vec2(local.x, local.z));
        hi = glm::max(hi, vec2(local.x, local.z));
    }
    fall.ropesMin = lo;
    fall.ropesMax = hi;
}

// A knocked-out body falls as the solver has it, from the moment it went down; getting up, it
// blends from where it lay into its clip's get-up over half a second.
// `falling` says whether the body is the solver's now; `dust` how much dust its landing still
// raises (1 as it hits the mat, fading to 0 over a second).
engine::Pose poseWithFall(const engine::Look& look, engine::Pose pose, double now, const std::optional<RingPlan>& ring,
                          bool& falling, float& dust) {
    falling = false;
    dust = 0.0f;
    const engine::RagdollBehaviour* ragdoll = look.ragdoll ? look.ragdoll.get() : look.getComponent<engine::RagdollBehaviour>();
    if (!ragdoll || ragdoll->downSince < 0.0) return pose;
    const bool down = ragdoll->state == engine::RagdollBehaviour::State::Dead;
    const double until = down ? now : ragdoll->upSince;
    constexpr double kBlend = 0.5;
    if (!down && (ragdoll->upSince < ragdoll->downSince || now - ragdoll->upSince > kBlend)) return pose;
    engine::FallSettings settings;
    settings.distance = ragdoll->knockOutDistance;
    if (ring) ropesAround(look, *ring, settings);
    engine::FallSolver fall(settings);
    fall.advanceTo(static_cast<float>(until - ragdoll->downSince));
    const engine::Pose lying = fallenPose(fall, pose);
    falling = true;
    if (fall.landedAt() >= 0.0f) dust = std::clamp(1.0f - (fall.elapsed() - fall.landedAt()), 0.0f, 1.0f);
    if (down) return lying;
    return engine::mix(lying, pose, static_cast<float>((now - ragdoll->upSince) / kBlend));
}

// Dust thrown up where a body hit the mat, `e` of the way through (0..1): a low, see-through
// cloud rolling out from under the hips and the back.
void addDust(Scene& s, vec3 hips, vec3 chest, float e, float floorY) {
    Dice dice(static_cast<std::uint32_t>(std::lround(hips.x * 100.0f) * 31 + std::lround(hips.z * 100.0f)));
    const float out = 1.0f - (1.0f - e) * (1.0f - e), fade = 1.0f - e;
    for (int i = 0; i < 12; ++i) {
        const vec3 from = glm::mix(hips, chest, dice.next());
        const float a = dice.between(0.0f, 6.2832f), reach = dice.between(0.2f, 0.9f) * out;
        const vec3 at{from.x + std::cos(a) * reach, floorY + 0.06f + 0.2f * e, from.z + std::sin(a) * reach};
        const float d = (0.25f + 0.5f * out) * dice.between(0.7f, 1.2f);
        s.out.shadows.push_back({Mesh::Blob, placed(at, {d, d * 0.55f, d}), {0.62f, 0.58f, 0.52f, 0.32f * fade}, kFighters});
    }
}

void addLooks(Scene& s, const engine::World& world, float floorY, const std::optional<RingPlan>& ring) {
    std::vector<Posed> posed;
    for (const engine::Look* look : world.findObjectsOfType<engine::Look>()) {
        if (look->kind == engine::LookKind::Figure) {
            bool falling = false;
            float dust = 0.0f;
            const engine::Pose pose = poseWithFall(*look, reached(poseOf(*look), *look), world.time().time, ring, falling, dust);
            // A falling body is nobody's to hold.
            Posed p{look, pose, falling ? 0.0f : pose.air, buildFigure(pose, look->outfit),
                    look->transform().localToWorldMatrix(), {}};
            p.world = inWorld(p.figure.landmarks, p.toWorld);
            if (dust > 0.0f) addDust(s, p.world.pelvis, p.world.chest, 1.0f - dust, floorY);
            posed.push_back(std::move(p));
        } else if (look->kind == engine::LookKind::Shape) {
            addShape(s, *look);
        } else {
            addWeapon(s, *look);
        }
    }
    restOnHolders(posed);
    stopAtBodies(posed);
    for (Posed& p : posed) addFigure(s, p, floorY);
}

// A streak of glow from a to b, fading towards b.
void streak(Scene& s, vec3 a, vec3 b, float size, vec4 colour, int dots = 4) {
    for (int k = 0; k < dots; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(dots);
        s.out.glows.push_back({glm::mix(a, b, f), size * (1.0f - 0.6f * f), {vec3(colour), colour.w * (1.0f - 0.7f * f)}});
    }
}

vec3 randomDirection(Dice& dice) {
    const float z = dice.between(-1.0f, 1.0f), a = dice.between(0.0f, 6.2832f);
    const float r = std::sqrt(1.0f - z * z);
    return {r * std::cos(a), z, r * std::sin(a)};
}

// One effect as it plays, `e` of the way through (0..1), in its own look.
void addBurst(Scene& s, const engine::ParticleSystem& p, float e, float floorY) {
    const vec3 origin = p.transform().position();
    const float size = std::max(0.1f, p.size);
    const vec3 colour(p.color);
    const float alpha = p.color.w;
    Dice dice(static_cast<std::uint32_t>(std::hash<std::string>{}(p.name()) + 7919u * static_cast<std::uint32_t>(p.playCount())));
    const float out = 1.0f - (1.0f - e) * (1.0f - e);  // fast, then slowing
    const float fade = 1.0f - e;
    using L = engine::ParticleLook;
    switch (p.look) {
        case L::Burst:
            for (int i = 0; i < 28; ++i) {
                const vec3 at = origin + randomDirection(dice) * dice.between(0.4f, 1.1f) * size * out - vec3(0, 0.6f * e * e, 0);
                s.out.glows.push_back({at, (0.22f * fade + 0.04f) * size, {colour, alpha * fade}});
            }
            s.out.glows.push_back({origin, 1.3f * size * fade * fade + 0.05f, {glm::mix(colour, vec3(1.0f), 0.5f), fade * fade}});
            break;
        case L::Sparks:
            // White-hot at the point, streaks flying out and dropping, yellowing as they cool.
            for (int i = 0; i < 16; ++i) {
                const vec3 dir = randomDirection(dice);
                const float reach = dice.between(0.3f, 0.8f) * size;
                const vec3 head = origin + dir * reach * out - vec3(0, 0.5f * e * e, 0);
                const vec3 tail = origin + dir * reach * std::max(0.0f, out - 0.25f) - vec3(0, 0.3f * e * e, 0);
                streak(s, head, tail, 0.07f * size, {glm::mix(vec3(1.0f), colour, e), alpha * fade});
            }
            s.out.glows.push_back({origin, 0.7f * size * fade * fade + 0.05f, {1.0f, 0.97f, 0.85f, fade}});
            break;
        case L::Impact: {
            // A ring of air thrown out round the point, facing the camera, and a few sparks.
            const float radius = (0.15f + 0.9f * out) * size;
            const glm::mat3 toWorld = glm::mat3(s.out.cameraToWorld);
            for (int i = 0; i < 20; ++i) {
                const float a = 6.2832f * static_cast<float>(i) / 20.0f;
                const vec3 at = origin + toWorld * vec3(std::cos(a) * radius, std::sin(a) * radius, 0.0f);
                s.out.glows.push_back({at, 0.16f * size * fade + 0.03f, {glm::mix(vec3(1.0f), colour, 0.4f), 0.8f * alpha * fade}});
            }
            for (int i = 0; i < 8; ++i) {
                const vec3 dir = randomDirection(dice);
                streak(s, origin + dir * 0.6f * size * out, origin + dir * 0.35f * size * out, 0.06f * size,
                       {colour, alpha * fade}, 3);
            }
            s.out.glows.push_back({origin, 0.9f * size * fade * fade, {1.0f, 1.0f, 1.0f, 0.8f * fade}});
            break;
        }
        case L::Sweat:
            // Drops thrown up and out, falling to the mat.
            for (int i = 0; i < 22; ++i) {
                const vec3 dir = glm::normalize(randomDirection(dice) + vec3(0, 0.6f, 0));
                const float speed = dice.between(1.5f, 3.0f) * size;
                const float t = e * p.duration;
                vec3 at = origin + dir * speed * t - vec3(0, 4.9f * t * t, 0);
                at.y = std::max(at.y, floorY + 0.02f);
                s.out.glows.push_back({at, 0.05f * size, {0.8f, 0.9f, 1.0f, 0.85f * fade}});
            }
            break;
        case L::Dust:
            // A low cloud rolling out over the mat, see-through and brown-grey.
            for (int i = 0; i < 10; ++i) {
                const float a = dice.between(0.0f, 6.2832f), reach = dice.between(0.3f, 1.0f) * size * out;
                const vec3 at{origin.x + std::cos(a) * reach, floorY + 0.08f + 0.25f * e, origin.z + std::sin(a) * reach};
                const float d = (0.3f + 0.6f * out) * size * dice.between(0.7f, 1.2f);
                s.out.shadows.push_back({Mesh::Blob, placed(at, {d, d * 0.6f, d}), {0.55f, 0.5f, 0.45f, 0.35f * fade}, kFighters});
            }
            break;
        case L::Flash: {
            // A white flash with rays round it, and a rain of the effect's colour.
            const float flash = std::max(0.0f, 1.0f - 3.0f * e);
            s.out.glows.push_back({origin, 4.0f * size * (0.3f + out) , {1.0f, 1.0f, 1.0f, 0.9f * flash}});
            for (int i = 0; i < 10; ++i) {
                const float a = 6.2832f * static_cast<float>(i) / 10.0f + 0.3f * e;
                const glm::mat3 toWorld = glm::mat3(s.out.cameraToWorld);
                const vec3 ray = toWorld * vec3(std::cos(a), std::sin(a), 0.0f);
                streak(s, origin + ray * (0.3f + 1.6f * out) * size, origin + ray * 0.2f * size, 0.2f * size,
                       {glm::mix(vec3(1.0f), colour, 0.5f), 0.8f * fade}, 6);
            }
            for (int i = 0; i < 30; ++i) {
                const vec3 dir = glm::normalize(randomDirection(dice) + vec3(0, 0.8f, 0));
                vec3 at = origin + dir * 1.8f * size * out - vec3(0, 1.5f * e * e, 0);
                at.y = std::max(at.y, floorY + 0.02f);
                s.out.glows.push_back({at, 0.09f * size, {colour, alpha * fade}});
            }
            break;
        }
        case L::Trail:
            // Arcs of the effect's colour swept round the point, as a move leaves in slow motion.
            for (int arc = 0; arc < 3; ++arc) {
                const float tilt = dice.between(-0.6f, 0.6f), start = dice.between(0.0f, 6.2832f);
                const float radius = dice.between(0.45f, 0.8f) * size;
                for (int k = 0; k < 12; ++k) {
                    const float f = static_cast<float>(k) / 12.0f;
                    const float a = start + 3.0f * out + f * 2.2f;
                    const vec3 at = origin + vec3(std::cos(a) * radius, tilt * std::sin(a) * radius, std::sin(a) * radius);
                    s.out.glows.push_back({at, 0.14f * size * (1.0f - f), {colour, alpha * fade * (1.0f - f)}});
                }
            }
            break;
    }
}

void addBursts(Scene& s, const engine::World& world, float floorY) {
    for (const engine::ParticleSystem* p : world.findObjectsOfType<engine::ParticleSystem>()) {
        if (!p->isPlaying()) continue;
        const float duration = std::max(0.05f, p->duration);
        const float e = p->loop ? std::fmod(p->elapsed(), duration) / duration : std::clamp(p->elapsed() / duration, 0.0f, 1.0f);
        addBurst(s, *p, e, floorY);
    }
}

// How excited the crowd is now.
float excitementOf(const engine::World& world) {
    float excited = world.time().timeScale < 0.99f ? 1.0f : 0.0f;  // the slow motion of a knock-out
    for (const engine::RagdollBehaviour* r : world.findObjectsOfType<engine::RagdollBehaviour>())
        if (r->state == engine::RagdollBehaviour::State::Dead) excited = 1.0f;
    for (const engine::ParticleSystem* p : world.findObjectsOfType<engine::ParticleSystem>())
        if (p->isPlaying()) excited = std::max(excited, p->excitement);
    return excited;
}

}  // namespace

void MeshData::triangle(unsigned a, unsigned b, unsigned c) {
    const vec3 n = normal(a) + normal(b) + normal(c);
    if (glm::dot(glm::cross(position(b) - position(a), position(c) - position(a)), n) < 0.0f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

MeshData ballMesh(int stacks, int slices) { return sphere(stacks, slices); }

MeshData headDisc(int sides) {
    MeshData m;
    m.vertex({0, 0, 0}, {0, 0, 1});
    // The polygon's corners lie just outside the circle, so it covers as much as the ball would.
    const float n = static_cast<float>(sides);
    const float reach = std::sqrt(6.2831853f / (n * std::sin(6.2831853f / n)));
    for (int j = 0; j < sides; ++j) {
        const float t = 6.2831853f * static_cast<float>(j) / static_cast<float>(sides);
        m.vertex({reach * std::cos(t), reach * std::sin(t), 0}, {std::cos(t), std::sin(t), 0});
    }
    // Wound as seen from +z: the normals at the rim lie in the plane, so the centre's decides.
    for (unsigned j = 0; j < static_cast<unsigned>(sides); ++j) {
        const unsigned a = 1 + j, b = 1 + (j + 1) % static_cast<unsigned>(sides);
        const vec3 e = glm::cross(m.position(a) - m.position(0), m.position(b) - m.position(0));
        if (e.z > 0.0f) m.indices.insert(m.indices.end(), {0u, a, b});
        else m.indices.insert(m.indices.end(), {0u, b, a});
    }
    return m;
}

const MeshData& unitMesh(Mesh mesh) {
    static const MeshData meshes[] = {cube(), sphere(8, 12), cylinder(14), sphere(4, 6), softDisc(3, 16), cylinder(10, false)};
    return meshes[static_cast<int>(mesh)];
}

float shadowAt(const std::vector<ShadowDisc>& discs, vec2 xz) {
    float through = 1.0f;  // of the floor's light, what the discs let through
    for (const ShadowDisc& d : discs) {
        const float t = glm::length(xz - vec2(d.centre.x, d.centre.z)) / std::max(d.radius, 1e-4f);
        if (t >= 1.0f) continue;
        const float f = 1.0f - t;
        through *= 1.0f - std::clamp(d.strength, 0.0f, 1.0f) * f * f * (3.0f - 2.0f * f);
    }
    return 1.0f - through;
}

ShadowPatch shadowPatch(std::vector<ShadowDisc> discs) {
    ShadowPatch patch;
    patch.discs = std::move(discs);
    if (patch.discs.empty()) return patch;
    vec2 lo(1e9f), hi(-1e9f);
    float y = 0.0f;
    for (const ShadowDisc& d : patch.discs) {
        lo = glm::min(lo, vec2(d.centre.x, d.centre.z) - vec2(d.radius));
        hi = glm::max(hi, vec2(d.centre.x, d.centre.z) + vec2(d.radius));
        y = std::max(y, d.centre.y);
    }
    // Corners about 6 cm apart: a hand's disc, the smallest, is still round.
    constexpr float kStep = 0.06f;
    const vec2 extent = hi - lo;
    const int nx = std::clamp(static_cast<int>(std::ceil(extent.x / kStep)), 2, 48);
    const int nz = std::clamp(static_cast<int>(std::ceil(extent.y / kStep)), 2, 48);
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            const vec2 at = lo + extent * vec2(static_cast<float>(i) / static_cast<float>(nx), static_cast<float>(j) / static_cast<float>(nz));
            patch.vertices.push_back({{at.x, y, at.y}, shadowAt(patch.discs, at)});
        }
    constexpr float kUnseen = 0.5f / 255.0f;
    const auto row = static_cast<std::uint32_t>(nx + 1);
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(nz); ++j)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(nx); ++i) {
            const std::uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            for (const std::array<std::uint32_t, 3>& t : {std::array{a, b, d}, std::array{a, d, c}})
                if (std::max({patch.vertices[t[0]].alpha, patch.vertices[t[1]].alpha, patch.vertices[t[2]].alpha}) >= kUnseen)
                    patch.indices.insert(patch.indices.end(), t.begin(), t.end());
        }
    return patch;
}

HallLight hallLight(vec3 spotCentre, float spotRadius) {
    HallLight l;
    l.key = glm::normalize(vec3(0.35f, 1.0f, -0.45f));
    l.fill = glm::normalize(vec3(-0.5f, 0.4f, 0.6f));
    l.spotCentre = spotCentre;
    l.spotRadius = spotRadius;
    return l;
}

float HallLight::at(vec3 where, vec3 normal) const {
    float light = 0.34f + 0.62f * std::max(glm::dot(normal, key), 0.0f) + 0.2f * std::max(glm::dot(normal, fill), 0.0f);
    if (spotRadius > 0.0f) {
        const float d = glm::length(vec2(where.x - spotCentre.x, where.z - spotCentre.z));
        const float e0 = spotRadius * 0.8f, e1 = spotRadius * 1.6f;
        const float t = std::clamp((d - e0) / (e1 - e0), 0.0f, 1.0f);
        light *= glm::mix(0.45f, 1.0f, 1.0f - t * t * (3.0f - 2.0f * t));
    }
    return light;
}

CrowdPose crowdPose(const CrowdMember& m, double time, float excitement) {
    const float up = std::clamp(excitement, 0.0f, 1.0f);
    CrowdPose p;
    p.wave = static_cast<float>(std::sin(time * static_cast<double>(m.rate + 4.0f * up) + static_cast<double>(m.phase)));
    p.standing = std::clamp(up * 1.6f - m.eager * 0.6f, 0.0f, 1.0f);
    p.bob = 0.05f * p.wave + p.standing * (0.28f + 0.08f * std::fabs(p.wave));
    p.head = m.base + vec3(0, 0.84f + p.bob, 0);
    p.armsUp = p.standing > 0.3f;
    for (const float arm : {-1.0f, 1.0f}) {
        const vec3 shoulder = m.base + vec3(0, 0.64f + p.bob, 0) + m.along * (0.2f * arm);
        const vec3 hand = shoulder + vec3(0, 0.5f, 0) + m.along * (arm * (0.15f + 0.1f * p.wave)) - m.facing * 0.05f;
        (arm < 0.0f ? p.shoulderL : p.shoulderR) = shoulder;
        (arm < 0.0f ? p.handL : p.handR) = hand;
    }
    return p;
}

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
    frame.crowdExcitement = excitementOf(world);
    float floorY = 0.0f;
    const auto ring = planRing(world, s.time);
    if (ring) {
        s.layer = kRing;
        frame.hall = hallFor(*ring);
        frame.hallLift = ring->lift;
        frame.crowdTime = s.time;
        for (Glow g : frame.hall->lamps) {
            g.position.y += ring->lift;
            frame.glows.push_back(g);
        }
        addRopes(s, *ring);
        floorY = ring->matTop;
        frame.background = {0.02f, 0.02f, 0.03f, 1.0f};  // the hall's dark, above the lamps
        frame.spotCentre = {ring->centre.x, ring->matTop, ring->centre.z};
        frame.spotRadius = std::max(ring->halfX, ring->halfZ) + 1.5f;
    }
    addLooks(s, world, floorY, ring);
    addBursts(s, world, floorY);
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
