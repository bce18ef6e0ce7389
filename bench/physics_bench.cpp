// Physics cost in a ring-sized scene: 20 fighters (upright dynamic capsules) that keep walking
// into the middle and piling up against each other, inside 50 static colliders (floor, four rope
// walls, four posts and the boxes and balls of the set around the ring).
//   - BM_FixedStep: one physics step of that scene (the world's system stepped directly, so the
//     number is physics alone);
//   - BM_Raycast / BM_BoxCast: one query across the ring against all 70 colliders.
//
// A warning or error logged during a benchmark, or a fighter found outside the ropes, marks it as
// failed instead of reporting a number.
#include <benchmark/benchmark.h>

#include "bench/log_watch.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/sim/physics.h"
#include "engine/core/world.h"

namespace {

using engine::vec3;

using bench_support::LogWatch;

constexpr float kRingHalf = 3.0f;  // the ropes' inner faces are at x, z = +-3

struct Ring {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    std::vector<engine::Rigidbody*> fighters;
};

engine::BoxCollider* box(engine::World& w, const std::string& name, vec3 at, vec3 size) {
    engine::GameObject* o = w.createObject(name);
    o->transform().setPosition(at);
    auto* b = o->addComponent<engine::BoxCollider>();
    b->size = size;
    return b;
}

// Walks towards the middle of the ring, every step.
class Walker final : public engine::Component {
public:
    engine::Rigidbody* body = nullptr;
    void walk() {
        vec3 to = -transform().position();
        to.y = 0.0f;
        if (glm::length(to) > 1e-3f) body->velocity = glm::normalize(to) * 3.0f;
    }
};

std::unique_ptr<Ring> makeRing() {
    auto ring = std::make_unique<Ring>();
    engine::World& w = *ring->world;
    box(w, "Floor", {0, -0.5f, 0}, {12, 1, 12});
    const float wall = kRingHalf + 0.1f;
    box(w, "RopesN", {0, 1, wall}, {6.4f, 2, 0.2f});
    box(w, "RopesS", {0, 1, -wall}, {6.4f, 2, 0.2f});
    box(w, "RopesE", {wall, 1, 0}, {0.2f, 2, 6.4f});
    box(w, "RopesW", {-wall, 1, 0}, {0.2f, 2, 6.4f});
    for (int i = 0; i < 4; ++i)
        box(w, "Post" + std::to_string(i), {(i & 1 ? 1 : -1) * wall, 1, (i & 2 ? 1 : -1) * wall}, {0.3f, 2.2f, 0.3f});
    for (int i = 0; i < 41; ++i) {
        const float a = static_cast<float>(i) * 0.153f * 6.2832f;
        const vec3 at{std::cos(a) * 5.0f, 0.5f, std::sin(a) * 5.0f};
        if (i % 2 == 0) {
            box(w, "Set" + std::to_string(i), at, {0.6f, 1.0f, 0.6f});
        } else {
            engine::GameObject* o = w.createObject("Set" + std::to_string(i));
            o->transform().setPosition(at);
            o->addComponent<engine::SphereCollider>()->radius = 0.4f;
        }
    }
    for (int i = 0; i < 20; ++i) {
        const float a = static_cast<float>(i) / 20.0f * 6.2832f;
        engine::GameObject* o = w.createObject("Fighter" + std::to_string(i));
        o->transform().setPosition({std::cos(a) * 2.5f, 0.9f, std::sin(a) * 2.5f});
        auto* capsule = o->addComponent<engine::CapsuleCollider>();
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
        auto* rb = o->addComponent<engine::Rigidbody>();
        rb->constraints = engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation;
        o->addComponent<Walker>()->body = rb;
        ring->fighters.push_back(rb);
    }
    return ring;
}

bool fightersInside(benchmark::State& state, const Ring& ring) {
    for (const engine::Rigidbody* rb : ring.fighters) {
        const vec3 p = rb->position();
        if (std::fabs(p.x) > kRingHalf - 0.35f + 1e-3f || std::fabs(p.z) > kRingHalf - 0.35f + 1e-3f) {
            state.SkipWithError("a fighter left the ring");
            return false;
        }
    }
    return true;
}

void BM_FixedStep(benchmark::State& state) {
    LogWatch watch;
    auto ring = makeRing();
    auto& physics = ring->world->system<engine::PhysicsSystem>();
    for (auto _ : state) {
        for (engine::Rigidbody* rb : ring->fighters) rb->gameObject().getComponent<Walker>()->walk();
        physics.fixedStep(*ring->world, 0.02f);
    }
    if (!watch.verify(state) || !fightersInside(state, *ring)) return;
    state.counters["colliders"] = static_cast<double>(physics.liveColliders().size());
}
BENCHMARK(BM_FixedStep);

void BM_Raycast(benchmark::State& state) {
    LogWatch watch;
    auto ring = makeRing();
    engine::RaycastHit hit;
    std::int64_t hits = 0;
    for (auto _ : state) {
        hits += engine::physics::raycast(*ring->world, {-5.5f, 1.0f, 0.2f}, {1, 0, 0}, 20.0f, hit) ? 1 : 0;
        benchmark::DoNotOptimize(hit.distance);
    }
    if (!watch.verify(state)) return;
    if (hits != state.iterations()) state.SkipWithError("the ray missed");
}
BENCHMARK(BM_Raycast);

void BM_BoxCast(benchmark::State& state) {
    LogWatch watch;
    auto ring = makeRing();
    engine::RaycastHit hit;
    std::int64_t hits = 0;
    for (auto _ : state) {
        hits += engine::physics::boxCast(*ring->world, {0.0f, 1.0f, 0.0f}, {0.3f, 0.3f, 0.3f}, {1, 0, 0.3f},
                                         engine::quat(1, 0, 0, 0), 10.0f, hit)
                    ? 1
                    : 0;
        benchmark::DoNotOptimize(hit.distance);
    }
    if (!watch.verify(state)) return;
    if (hits != state.iterations()) state.SkipWithError("the box cast missed");
}
BENCHMARK(BM_BoxCast);

}  // namespace

BENCHMARK_MAIN();
