// Engine hot paths, measured on the virtual clock (1/60 s a frame):
//   - a frame with N components that each count in update, one or four components an object,
//     beside the reference it is held to: a bare loop of virtual update() calls over N heap
//     objects, measured in the same run (bare_ns and ratio_to_bare);
//   - the same frame with, beside the N counting components, 4N components that override no frame
//     hook and N on inactive objects: those cost nothing, so per_active stays that of the plain
//     frame;
//   - a due timed call (repeating, or re-armed from the call itself), one per component per frame;
//   - a routine resumption (`for (;;) co_await nextFrame();`), one per component per frame;
//   - one object destroyed a frame in a world of N objects;
//   - building a world of N objects and tearing it down again;
//   - preference writes and reads, in memory and in a SQLite store on a real file.
//
// Google Benchmark calls each benchmark function several times, with more iterations each time,
// until it has run long enough. Building a big world takes a while (BM_BuildAndTeardown shows how
// that and the teardown grow), so a benchmark builds its world on its first call and keeps it for
// the later ones.
//
// Timed calls and routines are reported net of the frame they ride on: before the timed loop the
// same world is built without timers (or routines) and its frame cost is measured; the counters
// net_ns_per_fire / net_ns_per_resume are (frame cost - that idle frame cost) / N. With N in the
// thousands every frame fires N timers, so the fixed cost of a frame is spread over them anyway.
//
// A warning or error logged by the engine during a benchmark, or a hook that did not run as often
// as expected, marks that benchmark as failed instead of reporting a number.
#include <benchmark/benchmark.h>

#include "bench/log_watch.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/ops.h"
#include "engine/services/sqlite_prefs.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace {

using engine::World;
using SteadyClock = std::chrono::steady_clock;

double nanosecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::nano>(SteadyClock::now() - start).count();
}

using bench_support::LogWatch;

bool expectCount(benchmark::State& state, std::uint64_t seen, std::uint64_t wanted, const char* what) {
    if (seen == wanted) return true;
    static thread_local std::string message;
    message = std::string(what) + ": saw " + std::to_string(seen) + ", wanted " + std::to_string(wanted);
    state.SkipWithError(message.c_str());
    return false;
}

std::uint64_t iterationsOf(const benchmark::State& state) { return static_cast<std::uint64_t>(state.iterations()); }

// ---------------------------------------------------------------------------------------------
// Components

class Counting final : public engine::Component {
public:
    void update() override { ++updates; }
    std::uint64_t updates = 0;
};

enum class TimerMode { None, Repeating, Rearmed };

// Fires "Tick" (or its long-named twin) once a frame once started, unless its mode is None.
class Ticker final : public engine::Component {
public:
    Ticker(TimerMode mode, std::string operation) : mode_(mode), operation_(std::move(operation)) {}

    const engine::OpTable& operations() const override {
        static const engine::OpTable table{engine::op("Tick", &Ticker::Tick),
                                           engine::op("TickWithAMuchLongerName", &Ticker::Tick)};
        return table;
    }
    void start() override {
        // A rate well below the frame time: the timer is due again by the next frame, every frame.
        if (mode_ == TimerMode::Repeating) invokeRepeating(operation_, 0.0f, 0.001f);
        if (mode_ == TimerMode::Rearmed) invoke(operation_, 0.0f);
    }
    void Tick() {
        ++fired;
        if (mode_ == TimerMode::Rearmed) invoke(operation_, 0.0f);
    }

    std::uint64_t fired = 0;

private:
    TimerMode mode_;
    std::string operation_;
};

// Runs a routine that is resumed every frame, or nothing.
class Looper final : public engine::Component {
public:
    explicit Looper(bool loops) : loops_(loops) {}
    void start() override {
        if (loops_) startCoroutine(Loop());
    }
    std::uint64_t resumes = 0;

private:
    engine::Routine Loop() {
        for (;;) {
            ++resumes;
            co_await engine::nextFrame();
        }
    }
    bool loops_;
};

// A world of `components` components of type C, `perObject` to an object, built as a scene is and
// run for two frames so that every start hook has run.
template <class C, class... Args>
std::unique_ptr<World> makeWorld(std::size_t components, std::size_t perObject, const Args&... args) {
    auto world = std::make_unique<World>();
    world->build([&] {
        for (std::size_t made = 0; made < components;) {
            engine::GameObject* o = world->createObject("Object" + std::to_string(made / perObject));
            for (std::size_t k = 0; k < perObject && made < components; ++k, ++made) o->addComponent<C>(args...);
        }
    });
    world->runFrames(2);
    return world;
}

// The world of the benchmark called `key`, made by `make` on its first call.
template <class Make>
World& keptWorld(const std::string& key, Make&& make) {
    struct Slot {
        std::string key;
        std::unique_ptr<World> world;
    };
    static auto* slot = new Slot();
    if (slot->key != key || !slot->world) {
        slot->world.reset();
        slot->world = make();
        slot->key = key;
    }
    return *slot->world;
}

std::string keyOf(const char* what, std::size_t variant, std::size_t n) {
    return std::string(what) + "/" + std::to_string(variant) + "/" + std::to_string(n);
}

// A value measured once per benchmark and kept for its later calls.
template <class Measure>
double keptValue(const std::string& key, Measure&& measure) {
    static auto* values = new std::map<std::string, double>();
    auto it = values->find(key);
    if (it == values->end()) it = values->emplace(key, measure()).first;
    return it->second;
}

// Mean cost of one frame of `world`, over at least a tenth of a second.
double nanosecondsPerFrame(World& world) {
    constexpr int kBatch = 8;
    const auto start = SteadyClock::now();
    int frames = 0;
    double elapsed = 0.0;
    do {
        world.runFrames(kBatch);
        frames += kBatch;
        elapsed = nanosecondsSince(start);
    } while (elapsed < 1e8);
    return elapsed / frames;
}

void reportPerComponent(benchmark::State& state, std::size_t n) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// A component with no frame hook of its own (a collider, a look, a holder of settings).
class Settings final : public engine::Component {
public:
    float value = 1.0f;
};

// ---------------------------------------------------------------------------------------------
// The reference: a virtual update() over N objects on the heap, each allocated on its own.

class BareBase {
public:
    virtual ~BareBase() = default;
    virtual void update() = 0;
};

class BareCounting final : public BareBase {
public:
    void update() override { ++updates; }
    std::uint64_t updates = 0;
};

// Nanoseconds per object of one pass of the bare loop, over at least a twentieth of a second.
double bareLoopNanoseconds(std::size_t n) {
    std::vector<std::unique_ptr<BareBase>> objects;
    std::vector<std::unique_ptr<std::string>> between;  // the heap is not one tidy run of them
    for (std::size_t i = 0; i < n; ++i) {
        objects.push_back(std::make_unique<BareCounting>());
        between.push_back(std::make_unique<std::string>("Object" + std::to_string(i)));
    }
    const auto start = SteadyClock::now();
    std::uint64_t passes = 0;
    double elapsed = 0.0;
    do {
        for (const auto& o : objects) o->update();
        benchmark::ClobberMemory();
        ++passes;
        elapsed = nanosecondsSince(start);
    } while (elapsed < 5e7);
    return elapsed / static_cast<double>(passes) / static_cast<double>(n);
}

void BM_BareVirtualLoop(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<BareBase>> objects;
    std::vector<std::unique_ptr<std::string>> between;
    for (std::size_t i = 0; i < n; ++i) {
        objects.push_back(std::make_unique<BareCounting>());
        between.push_back(std::make_unique<std::string>("Object" + std::to_string(i)));
    }
    for (auto _ : state) {
        for (const auto& o : objects) o->update();
        benchmark::ClobberMemory();
    }
    reportPerComponent(state, n);
}
BENCHMARK(BM_BareVirtualLoop)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// The frame's cost per counting component beside the bare loop's, measured just before it.
void reportAgainstBare(benchmark::State& state, std::size_t n, double frameNs) {
    const double bare = keptValue(keyOf("bare", 0, n), [&] { return bareLoopNanoseconds(n); });
    const double perComponent = frameNs / static_cast<double>(n);
    state.counters["bare_ns"] = bare;
    state.counters["ratio_to_bare"] = perComponent / bare;
}

// ---------------------------------------------------------------------------------------------
// Frames

void BM_FrameEmpty(benchmark::State& state) {
    LogWatch log;
    World& world = keptWorld("empty", [] { return makeWorld<Counting>(0, 1); });
    for (auto _ : state) world.runFrames(1);
    log.verify(state);
}
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kNanosecond)->MinTime(0.2);

void BM_Frame(benchmark::State& state, std::size_t perObject) {
    const auto n = static_cast<std::size_t>(state.range(0));
    LogWatch log;
    World& world = keptWorld(keyOf("frame", perObject, n), [&] { return makeWorld<Counting>(n, perObject); });
    auto* sample = world.findObjectOfType<Counting>();
    const std::uint64_t before = sample->updates;
    const auto start = SteadyClock::now();
    for (auto _ : state) world.runFrames(1);
    const double frameNs = nanosecondsSince(start) / static_cast<double>(state.iterations());
    reportPerComponent(state, n);
    reportAgainstBare(state, n, frameNs);
    if (log.verify(state)) expectCount(state, sample->updates - before, iterationsOf(state), "updates");
}
BENCHMARK_CAPTURE(BM_Frame, one_per_object, 1)
    ->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK_CAPTURE(BM_Frame, four_per_object, 4)
    ->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// N counting components, each on an object with four hook-less components, and N more counting
// components on inactive objects. per_active is the frame's cost per counting component that runs.
void BM_FrameAmongIdle(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    LogWatch log;
    World& world = keptWorld(keyOf("idle", 0, n), [&] {
        auto w = std::make_unique<World>();
        w->build([&] {
            for (std::size_t i = 0; i < n; ++i) {
                engine::GameObject* o = w->createObject("Fighter" + std::to_string(i));
                for (int k = 0; k < 4; ++k) o->addComponent<Settings>();
                o->addComponent<Counting>();
                engine::GameObject* off = w->createObject("Benched" + std::to_string(i));
                off->addComponent<Counting>();
                off->setActive(false);
            }
        });
        w->runFrames(2);
        return w;
    });
    auto* sample = world.findObjectOfType<Counting>();
    const std::uint64_t before = sample->updates;
    const auto start = SteadyClock::now();
    for (auto _ : state) world.runFrames(1);
    const double frameNs = nanosecondsSince(start) / static_cast<double>(state.iterations());
    state.counters["per_active"] = frameNs / static_cast<double>(n);
    reportAgainstBare(state, n, frameNs);
    if (log.verify(state)) expectCount(state, sample->updates - before, iterationsOf(state), "updates");
}
BENCHMARK(BM_FrameAmongIdle)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// ---------------------------------------------------------------------------------------------
// Timed calls: every component has one due timer a frame.

void BM_TimerFire(benchmark::State& state, TimerMode mode, const char* operation) {
    const auto n = static_cast<std::size_t>(state.range(0));
    LogWatch log;
    const double idleNs = keptValue(keyOf(operation, 0, n), [&] {
        auto idle = makeWorld<Ticker>(n, 1, TimerMode::None, std::string(operation));
        const double ns = nanosecondsPerFrame(*idle);
        idle.reset();
        return ns;
    });
    World& world = keptWorld(keyOf(operation, static_cast<std::size_t>(mode), n),
                             [&] { return makeWorld<Ticker>(n, 1, mode, std::string(operation)); });
    auto* sample = world.findObjectOfType<Ticker>();
    const std::uint64_t before = sample->fired;
    const auto start = SteadyClock::now();
    for (auto _ : state) world.runFrames(1);
    const double frameNs = nanosecondsSince(start) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.counters["idle_frame_us"] = idleNs / 1e3;
    state.counters["net_ns_per_fire"] = (frameNs - idleNs) / static_cast<double>(n);
    if (log.verify(state)) expectCount(state, sample->fired - before, iterationsOf(state), "timer fires");
}
BENCHMARK_CAPTURE(BM_TimerFire, repeating, TimerMode::Repeating, "Tick")
    ->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK_CAPTURE(BM_TimerFire, rearmed, TimerMode::Rearmed, "Tick")
    ->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
// A name too long for the short-string buffer: shows what the name copies on the way cost.
BENCHMARK_CAPTURE(BM_TimerFire, repeating_long_name, TimerMode::Repeating, "TickWithAMuchLongerName")
    ->Arg(10'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// ---------------------------------------------------------------------------------------------
// Routines: every component has one routine resumed every frame.

void BM_RoutineResume(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    LogWatch log;
    const double idleNs = keptValue(keyOf("routine", 0, n), [&] {
        auto idle = makeWorld<Looper>(n, 1, false);
        const double ns = nanosecondsPerFrame(*idle);
        idle.reset();
        return ns;
    });
    World& world = keptWorld(keyOf("routine", 1, n), [&] { return makeWorld<Looper>(n, 1, true); });
    auto* sample = world.findObjectOfType<Looper>();
    const std::uint64_t before = sample->resumes;
    const auto start = SteadyClock::now();
    for (auto _ : state) world.runFrames(1);
    const double frameNs = nanosecondsSince(start) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.counters["idle_frame_us"] = idleNs / 1e3;
    state.counters["net_ns_per_resume"] = (frameNs - idleNs) / static_cast<double>(n);
    if (log.verify(state)) expectCount(state, sample->resumes - before, iterationsOf(state), "resumptions");
}
BENCHMARK(BM_RoutineResume)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// ---------------------------------------------------------------------------------------------
// Destroys: one short-lived object (a spark, a thrown chair) made and destroyed every frame in a
// world of N objects. net_us_per_destroy is what that adds to the frame of the same world.

void BM_DestroyOnePerFrame(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    LogWatch log;
    World& world = keptWorld(keyOf("destroy", 0, n), [&] { return makeWorld<Counting>(n, 1); });
    const double idleNs = keptValue(keyOf("destroy", 0, n), [&] { return nanosecondsPerFrame(world); });
    const auto start = SteadyClock::now();
    for (auto _ : state) {
        engine::GameObject* spark = world.createObject("Spark");
        spark->addComponent<Counting>();
        world.destroy(spark);
        world.runFrames(1);
    }
    const double frameNs = nanosecondsSince(start) / static_cast<double>(state.iterations());
    state.counters["idle_frame_us"] = idleNs / 1e3;
    state.counters["net_us_per_destroy"] = (frameNs - idleNs) / 1e3;
    if (log.verify(state)) expectCount(state, world.objectCount(), n, "objects left");
}
BENCHMARK(BM_DestroyOnePerFrame)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// ---------------------------------------------------------------------------------------------
// Building and tearing down: what a scene load of N objects costs on both ends.

// Build and teardown are timed apart (manual time is the build; teardown_ms is the teardown).
template <class Make>
void buildAndTeardown(benchmark::State& state, Make&& make) {
    const auto n = static_cast<std::size_t>(state.range(0));
    LogWatch log;
    double teardownNs = 0.0;
    for (auto _ : state) {
        const auto built = SteadyClock::now();
        std::unique_ptr<World> world = make(n);
        state.SetIterationTime(nanosecondsSince(built) / 1e9);
        const auto gone = SteadyClock::now();
        world.reset();
        teardownNs += nanosecondsSince(gone);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.counters["teardown_ms"] = teardownNs / 1e6 / static_cast<double>(state.iterations());
    log.verify(state);
}

void BM_BuildAndTeardown(benchmark::State& state, const char* kind) {
    const std::string what = kind;
    buildAndTeardown(state, [&](std::size_t n) {
        if (what == "timers") return makeWorld<Ticker>(n, 1, TimerMode::Repeating, std::string("Tick"));
        if (what == "routines") return makeWorld<Looper>(n, 1, true);
        return makeWorld<Counting>(n, 1);
    });
}
BENCHMARK_CAPTURE(BM_BuildAndTeardown, plain, "plain")
    ->Arg(1'000)->Arg(3'000)->Arg(10'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_BuildAndTeardown, timers, "timers")
    ->Arg(1'000)->Arg(3'000)->Arg(10'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_BuildAndTeardown, routines, "routines")
    ->Arg(1'000)->Arg(3'000)->Arg(10'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------------------------------------
// Preferences

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        std::random_device entropy;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("wrestle-bench-" + std::to_string(::getpid()) + "-" + std::to_string(entropy()));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

enum class Backend { Memory, Sqlite };

// A store of the given kind; the SQLite one lives in its own temp folder.
class Store {
public:
    explicit Store(Backend backend) {
        if (backend == Backend::Memory) {
            store_ = std::make_unique<engine::MemoryPrefs>();
            return;
        }
        dir_ = std::make_unique<TempDir>();
        auto sqlite = std::make_unique<engine::SqlitePrefs>(engine::prefsFileIn(dir_->path()));
        durable_ = sqlite->durable();
        store_ = std::move(sqlite);
    }
    engine::PrefStore& operator*() const { return *store_; }
    engine::PrefStore* operator->() const { return store_.get(); }
    bool usable(benchmark::State& state) const {
        if (durable_) return true;
        state.SkipWithError("the SQLite store fell back to memory");
        return false;
    }

private:
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<engine::PrefStore> store_;  // declared after the folder: closed before it goes
    bool durable_ = true;
};

constexpr std::size_t kPrefKeys = 64;
const std::string kNameValue = "The Iron Duchess of the Ring";
// Writes cycle through these, so a key never gets the value it already holds: SQLite skips
// rewriting a row whose new content is identical, which would measure an empty commit.
const std::vector<std::string> kNameValues = {"The Iron Duchess of the Ring", "Big Vern", "Lucha Comet",
                                              "Sergeant Suplex", "The Librarian", "Mama Piledriver",
                                              "Kid Turnbuckle"};

std::vector<std::string> prefKeys(const char* prefix) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < kPrefKeys; ++i) keys.push_back(std::string(prefix) + std::to_string(i));
    return keys;
}

void BM_PrefsSetInt(benchmark::State& state, Backend backend) {
    LogWatch log;
    Store store(backend);
    if (!store.usable(state)) return;
    const auto keys = prefKeys("Career.Wins.");
    std::size_t i = 0;
    for (auto _ : state) {
        store->setInt(keys[i % kPrefKeys], static_cast<int>(i));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    log.verify(state);
}

void BM_PrefsSetString(benchmark::State& state, Backend backend) {
    LogWatch log;
    Store store(backend);
    if (!store.usable(state)) return;
    const auto keys = prefKeys("Roster.Name.");
    std::size_t i = 0;
    for (auto _ : state) {
        store->setString(keys[i % kPrefKeys], kNameValues[i % kNameValues.size()]);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    log.verify(state);
}

void BM_PrefsGetInt(benchmark::State& state, Backend backend) {
    LogWatch log;
    Store store(backend);
    if (!store.usable(state)) return;
    const auto keys = prefKeys("Career.Wins.");
    for (std::size_t k = 0; k < kPrefKeys; ++k) store->setInt(keys[k], static_cast<int>(k));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getInt(keys[i % kPrefKeys]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    log.verify(state);
}

void BM_PrefsGetString(benchmark::State& state, Backend backend) {
    LogWatch log;
    Store store(backend);
    if (!store.usable(state)) return;
    const auto keys = prefKeys("Roster.Name.");
    for (const auto& key : keys) store->setString(key, kNameValue);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getString(keys[i % kPrefKeys]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    log.verify(state);
}

BENCHMARK_CAPTURE(BM_PrefsSetInt, memory, Backend::Memory)->MinTime(0.1);
BENCHMARK_CAPTURE(BM_PrefsSetString, memory, Backend::Memory)->MinTime(0.1);
BENCHMARK_CAPTURE(BM_PrefsGetInt, memory, Backend::Memory)->MinTime(0.1);
BENCHMARK_CAPTURE(BM_PrefsGetString, memory, Backend::Memory)->MinTime(0.1);
BENCHMARK_CAPTURE(BM_PrefsSetInt, sqlite, Backend::Sqlite)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK_CAPTURE(BM_PrefsSetString, sqlite, Backend::Sqlite)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK_CAPTURE(BM_PrefsGetInt, sqlite, Backend::Sqlite)->MinTime(0.1);
BENCHMARK_CAPTURE(BM_PrefsGetString, sqlite, Backend::Sqlite)->MinTime(0.1);

// Opening a SQLite store that holds a typical handful of values: part of every start-up.
void BM_PrefsOpenSqlite(benchmark::State& state) {
    LogWatch log;
    TempDir dir;
    const auto file = engine::prefsFileIn(dir.path());
    {
        engine::SqlitePrefs seed(file);
        if (!seed.durable()) {
            state.SkipWithError("the SQLite store fell back to memory");
            return;
        }
        const auto ints = prefKeys("Career.Wins.");
        const auto names = prefKeys("Roster.Name.");
        for (std::size_t k = 0; k < kPrefKeys; ++k) {
            seed.setInt(ints[k], static_cast<int>(k));
            seed.setString(names[k], kNameValue);
        }
    }
    std::size_t loaded = 0;
    for (auto _ : state) {
        engine::SqlitePrefs store(file);
        loaded = store.all().size();
        benchmark::DoNotOptimize(loaded);
    }
    if (log.verify(state)) expectCount(state, loaded, 2 * kPrefKeys, "values loaded");
}
BENCHMARK(BM_PrefsOpenSqlite)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
