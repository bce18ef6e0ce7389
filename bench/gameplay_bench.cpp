// The match scene on the virtual clock (1/60 s a frame): the cost of one frame of the real
// "GamePlay" scene while the two combo fighters play a combo, and while the free fighters stand.
// The scene is rebuilt and a new combo started whenever the previous one has ended, outside the
// timed part.
#include <benchmark/benchmark.h>

#include "bench/log_watch.h"

#include <memory>

#include "engine/log.h"
#include "engine/world.h"
#include "game/fight/ComboManager.h"
#include "game/state/scenes.h"

namespace {

using bench_support::LogWatch;

std::unique_ptr<engine::World> matchWorld() {
    auto world = std::make_unique<engine::World>();
    game::scenes::registerAll(*world);
    world->loadSceneNow("GamePlay");
    world->runFrames(2);
    return world;
}

void BM_MatchFrameDuringCombo(benchmark::State& state) {
    LogWatch watch;
    auto world = matchWorld();
    long combos = 0;
    auto startCombo = [&] {
        world.reset();  // the match's singletons belong to one world at a time
        world = matchWorld();
        game::ComboManager::cm_Instance->OnComboClick("Player");
        world->runFrames(30);  // staged
        ++combos;
    };
    startCombo();
    for (auto _ : state) {
        if (!game::ComboManager::cm_Instance->comboPlayer()->activeSelf()) {
            state.PauseTiming();
            startCombo();
            state.ResumeTiming();
        }
        world->runFrames(1);
    }
    state.counters["combos"] = static_cast<double>(combos);
    state.counters["objects"] = static_cast<double>(world->objectCount());
    watch.verify(state);
}
BENCHMARK(BM_MatchFrameDuringCombo)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_MatchFrameStanding(benchmark::State& state) {
    LogWatch watch;
    auto world = matchWorld();
    for (auto _ : state) world->runFrames(1);
    watch.verify(state);
}
BENCHMARK(BM_MatchFrameStanding)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
