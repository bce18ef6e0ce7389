// Animator cost per frame, on the virtual clock (1/60 s a frame), for 100 and 1000 fighters:
//   - quiet: a looping walk with a curve, root motion scaled by a parameter and three
//     transitions whose conditions stay false (checked every frame, never taken);
//   - events: the same with two clip events a cycle sent to a receiver on the object.
//
// Reported net of the frame they ride on: the same objects with the animator disabled make the
// idle frame; net_ns_per_animator = (frame cost - idle frame cost) / N, which also holds what the
// world spends on any live component (its update and lateUpdate turns). A warning or error logged
// during the run, or a count of events that does not match the clip time played, marks the
// benchmark as failed instead of reporting a number.
//
//   cmake --build <build-dir> --target animator_bench && <build-dir>/bench/animator_bench
#include <benchmark/benchmark.h>

#include "bench/log_watch.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/sim/animation_asset.h"
#include "engine/sim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using engine::World;
using SteadyClock = std::chrono::steady_clock;

constexpr float kCycle = 0.5f;

// `events`: whether the walk clip raises its two events.
std::string controllerText(bool events) {
    return std::string(R"({"name": "Bench",
  "parameters": [{"name": "Pace", "type": "float", "default": 0.5}, {"name": "Attacking", "type": "float"},
                 {"name": "punch", "type": "trigger"}, {"name": "down", "type": "bool"}, {"name": "combo", "type": "int"}],
  "clips": [{"name": "walk", "length": 0.5, "loop": true,
             "curves": [{"parameter": "Attacking", "keys": [[0, 0], [0.25, 1], [0.5, 0]]}],
             "rootMotion": {"velocity": [0, 0, 0.5], "perParameter": {"Pace": [0, 0, 1]}})") +
           (events
                ? R"(, "events": [{"time": 0.1, "function": "Step", "int": 1}, {"time": 0.35, "function": "Step", "int": 2}])"
                : "") +
           R"(},
            {"name": "jab", "length": 0.4}, {"name": "fall", "length": 1}],
  "states": [{"name": "Walk", "clip": "walk"}, {"name": "Jab", "clip": "jab"}, {"name": "Down", "clip": "fall"}],
  "transitions": [{"from": "*", "to": "Down", "conditions": [{"parameter": "down", "mode": "if"}]},
                  {"from": "Walk", "to": "Jab", "conditions": [{"parameter": "punch", "mode": "if"}]},
                  {"from": "Walk", "to": "Jab", "conditions": [{"parameter": "combo", "mode": "greater", "threshold": 2}]},
                  {"from": "Jab", "to": "Walk", "exitTime": 1}]})";
}

class Footsteps final : public engine::Component {
public:
    void Step(int) { ++steps; }
    const engine::OpTable& operations() const override {
        static const engine::OpTable table{engine::op("Step", &Footsteps::Step)};
        return table;
    }
    std::uint64_t steps = 0;
};

using bench_support::LogWatch;

std::unique_ptr<World> makeWorld(std::size_t n, bool events, bool animate) {
    const auto controller = engine::AnimatorController::parse(controllerText(events), "bench");
    auto world = std::make_unique<World>();
    world->build([&] {
        for (std::size_t i = 0; i < n; ++i) {
            engine::GameObject* o = world->createObject("Fighter" + std::to_string(i));
            o->addComponent<Footsteps>();
            auto* a = o->addComponent<engine::Animator>();
            a->setController(controller);
            a->setEnabled(animate);
        }
    });
    world->runFrames(2);
    return world;
}

double nanosecondsPerFrame(World& world) {
    const auto start = SteadyClock::now();
    int frames = 0;
    double elapsed = 0.0;
    do {
        world.runFrames(8);
        frames += 8;
        elapsed = std::chrono::duration<double, std::nano>(SteadyClock::now() - start).count();
    } while (elapsed < 1e8);
    return elapsed / frames;
}

// Events at 0.1 and 0.35 of each 0.5 s cycle crossed between clip times `from` and `to`.
std::uint64_t expectedSteps(double from, double to) {
    std::uint64_t n = 0;
    for (double t : {0.1, 0.35})
        n += static_cast<std::uint64_t>(std::floor((to - t) / kCycle) - std::floor((from - t) / kCycle));
    return n;
}

void BM_AnimatorFrame(benchmark::State& state, bool events) {
    const auto n = static_cast<std::size_t>(state.range(0));
    LogWatch log;
    const double idleNs = [&] {
        auto idle = makeWorld(n, events, false);
        return nanosecondsPerFrame(*idle);
    }();
    auto world = makeWorld(n, events, true);
    auto* sample = world->findObjectOfType<engine::Animator>();
    auto* feet = sample->getComponent<Footsteps>();
    const double clipBefore = sample->getCurrentAnimatorStateInfo().normalizedTime * kCycle;
    const std::uint64_t stepsBefore = feet->steps;

    const auto start = SteadyClock::now();
    for (auto _ : state) world->runFrames(1);
    const double frameNs = std::chrono::duration<double, std::nano>(SteadyClock::now() - start).count() /
                           static_cast<double>(state.iterations());

    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.counters["idle_frame_us"] = idleNs / 1e3;
    state.counters["net_ns_per_animator"] = (frameNs - idleNs) / static_cast<double>(n);
    if (!log.verify(state) || !events) return;
    const double clipAfter = sample->getCurrentAnimatorStateInfo().normalizedTime * kCycle;
    const std::uint64_t wanted = expectedSteps(clipBefore, clipAfter);
    if (feet->steps - stepsBefore != wanted) {
        static std::string message;
        message = "events: saw " + std::to_string(feet->steps - stepsBefore) + ", wanted " + std::to_string(wanted);
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK_CAPTURE(BM_AnimatorFrame, quiet, false)->Arg(100)->Arg(1'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK_CAPTURE(BM_AnimatorFrame, events, true)->Arg(100)->Arg(1'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

void BM_ParseController(benchmark::State& state) {
    const std::string text = controllerText(true);
    for (auto _ : state) benchmark::DoNotOptimize(engine::AnimatorController::parse(text, "bench"));
}
BENCHMARK(BM_ParseController)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
