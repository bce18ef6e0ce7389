// The whole ladder autoplayed: `wrestle --headless --autoplay --levels 25 --seed 1` from a fresh
// data dir each iteration, as a player's machine would run it. Reports the wall time, the
// simulated time over it (x_real_time) and the largest resident size the run reached
// (peak_rss_mb, from the child's resource usage), with the bot's own closing line's figures:
// levels won and simulated seconds. A run that exits non-zero marks the benchmark as failed.
//   cmake --build <build-dir> --target ladder_bench wrestle && <build-dir>/bench/ladder_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct LadderRun {
    bool ok = false;
    double wallSeconds = 0.0;
    double peakRssMb = 0.0;
    double simulatedSeconds = 0.0;
    int levelsWon = 0;
};

LadderRun playLadder() {
    const fs::path dir = fs::temp_directory_path() / ("wrestle-ladder-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "data");
    const std::string transcript = (dir / "transcript.txt").string();
    const std::vector<std::string> args = {WRESTLE_BINARY, "--headless", "--autoplay", "--levels", "25",
                                           "--seed",       "1",          "--data-dir", (dir / "data").string()};
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    LadderRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (failed == 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::stringstream text;
        text << std::ifstream(transcript).rdbuf();
        std::smatch m;
        const std::string all = text.str();
        if (std::regex_search(all, m, std::regex(R"(autoplay: (\d+) levels won, .* ([0-9.]+) s simulated)"))) {
            run.levelsWon = std::stoi(m[1]);
            run.simulatedSeconds = std::stod(m[2]);
        }
    }
    fs::remove_all(dir);
    return run;
}

void BM_AutoplayLadder(benchmark::State& state) {
    double wall = 0.0, simulated = 0.0, peak = 0.0;
    int won = 0;
    for (auto _ : state) {
        const LadderRun r = playLadder();
        if (!r.ok) {
            state.SkipWithError("the autoplayed ladder did not end with 25 levels won");
            return;
        }
        state.SetIterationTime(r.wallSeconds);
        wall += r.wallSeconds;
        simulated += r.simulatedSeconds;
        peak = std::max(peak, r.peakRssMb);
        won = r.levelsWon;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wall_s"] = wall / n;
    state.counters["simulated_s"] = simulated / n;
    state.counters["x_real_time"] = simulated / wall;
    state.counters["peak_rss_mb"] = peak;
    state.counters["levels_won"] = won;
}
BENCHMARK(BM_AutoplayLadder)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
