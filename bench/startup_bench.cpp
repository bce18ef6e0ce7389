// The headless program from outside, as a player's script or a CI job starts it: each iteration
// spawns build/app/wrestle and waits for it.
//   - start-up to the first frame: `--headless --frames 1` (the first scene, and the match scene),
//     beside the reference of spawning /bin/true in the same run (ratio_to_true), with the run's
//     page faults (page_faults, a mean);
//   - a whole 300 s bout (docs/fight-quick.txt, seed 3), start-up included: x_real_time is the
//     simulated 300 s over the wall time, peak_rss_mb the largest resident size the run reached;
// each beside its target. A run that exits non-zero marks the benchmark as failed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

struct Outcome {
    bool ok = false;
    double seconds = 0.0;
    double peakRssMb = 0.0;
    long pageFaults = 0;  // the run's own, each a fresh page of memory (or a copy of one)
};

// Runs `args` with its output thrown away; false when it could not start or did not exit 0.
Outcome spawnAndWait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Outcome outcome;
    const auto start = SteadyClock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return outcome;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return outcome;
    outcome.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    outcome.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    outcome.pageFaults = usage.ru_minflt + usage.ru_majflt;
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

// A fresh data folder for the saved game, removed at the end.
class TempDir {
public:
    TempDir() : path_(fs::temp_directory_path() / ("wrestle-startup-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string string() const { return path_.string(); }

private:
    fs::path path_;
};

// Mean wall time of spawning /bin/true, measured once and kept.
double trueSeconds() {
    static const double seconds = [] {
        double total = 0.0;
        constexpr int kRuns = 50;
        for (int i = 0; i < kRuns; ++i) total += spawnAndWait({"/bin/true"}).seconds;
        return total / kRuns;
    }();
    return seconds;
}

void BM_SpawnTrue(benchmark::State& state) {
    for (auto _ : state) {
        const Outcome o = spawnAndWait({"/bin/true"});
        if (!o.ok) state.SkipWithError("/bin/true did not run");
        state.SetIterationTime(o.seconds);
    }
}
BENCHMARK(BM_SpawnTrue)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_HeadlessFirstFrame(benchmark::State& state, const char* extra) {
    TempDir data;
    std::vector<std::string> args = {WRESTLE_BINARY, "--headless", "--frames", "1", "--data-dir", data.string()};
    if (*extra) args.push_back(extra);  // "--quick-fight": the match, straight at the fight
    double total = 0.0, peak = 0.0, faults = 0.0;
    for (auto _ : state) {
        const Outcome o = spawnAndWait(args);
        if (!o.ok) {
            state.SkipWithError("the headless run failed");
            return;
        }
        state.SetIterationTime(o.seconds);
        total += o.seconds;
        peak = std::max(peak, o.peakRssMb);
        faults += static_cast<double>(o.pageFaults);
    }
    const double mean = total / static_cast<double>(state.iterations());
    // Page faults cost some microseconds each on a virtual machine: a large share of a short run.
    state.counters["page_faults"] = faults / static_cast<double>(state.iterations());
    state.counters["ratio_to_true"] = mean / trueSeconds();
    state.counters["true_ms"] = trueSeconds() * 1e3;
    state.counters["peak_rss_mb"] = peak;
    state.counters["target_ms"] = 5.0;
}
BENCHMARK_CAPTURE(BM_HeadlessFirstFrame, first_scene, "")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_HeadlessFirstFrame, match, "--quick-fight")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_HeadlessBout300s(benchmark::State& state) {
    TempDir data;
    const std::vector<std::string> args = {WRESTLE_BINARY, "--headless",  "--quick-fight",
                                           "--seconds",    "300",         "--seed",   "3",
                                           "--script",     WRESTLE_DOCS "/fight-quick.txt", "--data-dir", data.string()};
    double total = 0.0, peak = 0.0;
    for (auto _ : state) {
        const Outcome o = spawnAndWait(args);
        if (!o.ok) {
            state.SkipWithError("the headless bout failed");
            return;
        }
        state.SetIterationTime(o.seconds);
        total += o.seconds;
        peak = std::max(peak, o.peakRssMb);
    }
    state.counters["x_real_time"] = 300.0 * static_cast<double>(state.iterations()) / total;
    state.counters["target_x"] = 10'000.0;
    state.counters["peak_rss_mb"] = peak;
    state.counters["target_rss_mb"] = 12.0;
}
BENCHMARK(BM_HeadlessBout300s)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
