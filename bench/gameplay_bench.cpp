// The match scene on the virtual clock (1/60 s a frame): the cost of one frame of the real
// "GamePlay" scene while the two combo fighters play a combo and while a free-fight bout goes on,
// and whole bouts run headless. Each frame benchmark reports allocs_per_frame, the allocations
// the timed frames made (bench/alloc_count.cpp counts every operator new), and its target beside
// the figure (target_us).
// The scene is rebuilt and a new combo started whenever the previous one has ended, outside the
// timed part. Between frames the bench reads the match through a WorldScope of its world.
#include <benchmark/benchmark.h>

#include "bench/alloc_count.h"
#include "bench/log_watch.h"

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/fight/ComboManager.h"
#include "game/scenes/builders.h"
#include "game/state/scenes.h"

namespace {

using bench_support::LogWatch;

// Runs one frame and adds the allocations it made to `allocations`.
void countedFrame(engine::World& world, std::uint64_t& allocations) {
    const std::uint64_t before = bench_support::allocationsSoFar();
    world.runFrames(1);
    allocations += bench_support::allocationsSoFar() - before;
}

void reportFrames(benchmark::State& state, std::uint64_t allocations, double targetUs) {
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["target_us"] = targetUs;
}

std::unique_ptr<engine::World> matchWorld() {
    auto world = std::make_unique<engine::World>();
    game::scenes::registerAll(*world);
    game::scenes::requestQuickFight(*world);  // straight at the fight, past any opening panels
    world->loadSceneNow("GamePlay");
    world->runFrames(2);
    return world;
}

void BM_MatchFrameDuringCombo(benchmark::State& state) {
    LogWatch watch;
    auto world = matchWorld();
    long combos = 0;
    auto startCombo = [&] {
        world = matchWorld();
        engine::WorldScope match(*world);
        game::ComboManager::cm_Instance->OnComboClick("Player");
        world->runFrames(30);  // staged
        ++combos;
    };
    auto comboOver = [&] {
        engine::WorldScope match(*world);
        return !game::ComboManager::cm_Instance->comboPlayer()->activeSelf();
    };
    startCombo();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        if (comboOver()) {
            state.PauseTiming();
            startCombo();
            state.ResumeTiming();
        }
        countedFrame(*world, allocations);
    }
    reportFrames(state, allocations, 1.5);
    state.counters["combos"] = static_cast<double>(combos);
    state.counters["objects"] = static_cast<double>(world->objectCount());
    watch.verify(state);
}
BENCHMARK(BM_MatchFrameDuringCombo)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// A bout in progress: the opponent walks in, trades blows, stages its combos. A bout that has
// ended is replaced by a fresh one outside the timed part.
void BM_MatchFrameDuringBout(benchmark::State& state) {
    LogWatch watch;
    auto world = matchWorld();
    long bouts = 1;
    auto boutOver = [&] {
        engine::WorldScope match(*world);
        return !game::ComboManager::cm_Instance->winnerPerson.empty();
    };
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        if (boutOver()) {
            state.PauseTiming();
            world.reset();
            world = matchWorld();
            ++bouts;
            state.ResumeTiming();
        }
        countedFrame(*world, allocations);
    }
    reportFrames(state, allocations, 2.0);
    state.counters["bouts"] = static_cast<double>(bouts);
    watch.verify(state);
}
BENCHMARK(BM_MatchFrameDuringBout)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Whole bouts on the headless clock, from the first frame to the result hand-over; "sim_s" is
// simulated seconds per wall second.
void BM_WholeBoutHeadless(benchmark::State& state) {
    LogWatch watch;
    double simulated = 0.0;
    for (auto _ : state) {
        auto world = matchWorld();
        bool handedOver = false;
        world->onTranscript.add([&](double, const std::string& line) {
            if (line.rfind("result:", 0) == 0) handedOver = true;
        });
        while (!handedOver && world->time().unscaledTime < 600.0) world->runFrames(60);
        simulated += world->time().unscaledTime;
        world.reset();
    }
    state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["bout_s"] = simulated / static_cast<double>(state.iterations());
    watch.verify(state);
}
BENCHMARK(BM_WholeBoutHeadless)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
