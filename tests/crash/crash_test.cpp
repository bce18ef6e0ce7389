// The crash test of the saved game: a writer process saves as fast as it can and is killed with
// SIGKILL at a random moment; every save it had been told was on disk must be there, and the store
// must open as it is, never moved aside.
//
//   crash_test [--runs N] [--seed S] [--dir DIR]   kill N writers (default 20), report, exit 0 when all held
//   crash_test --writer FILE FD                    the writer: saves and reports each save on FD
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/services/sqlite_prefs.h"

namespace fs = std::filesystem;

namespace {

// Saves "count" = 1, 2, 3, ... and a string beside it, and after each write the store has taken
// (nothing held back) writes the count to `fd`: that is the acknowledgement.
[[noreturn]] void writer(const fs::path& file, int fd) {
    engine::SqlitePrefs store(file);
    if (!store.durable()) _exit(3);
    int count = store.getInt("count");
    for (;;) {
        ++count;
        store.setString(fmt::format("name.{}", count % 8), fmt::format("wrestler {} {}", count, std::string(count % 300, 'x')));
        store.setInt("count", count);
        if (store.unsavedChanges() != 0) continue;  // not acknowledged until the file has it
        const std::string line = fmt::format("{}\n", count);
        if (::write(fd, line.data(), line.size()) < 0) _exit(4);
    }
}

struct Outcome {
    bool held = true;
    std::string problem;
    int acknowledged = 0;
    int found = 0;
};

// The last complete number the writer reported.
int lastAcknowledged(int fd) {
    std::string all;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(n));
    const auto end = all.rfind('\n');
    if (end == std::string::npos) return 0;
    const auto start = all.rfind('\n', end - 1);
    return std::atoi(all.c_str() + (start == std::string::npos || end == 0 ? 0 : start + 1));
}

Outcome killOne(const char* self, const fs::path& file, std::mt19937& random) {
    int fds[2];
    if (::pipe(fds) != 0) return {false, "pipe failed"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execl(self, self, "--writer", file.c_str(), fd.c_str(), static_cast<char*>(nullptr));
        _exit(5);
    }
    ::close(fds[1]);
    std::uniform_int_distribution<int> micros(0, 60000);
    std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome o;
    o.acknowledged = lastAcknowledged(fds[0]);
    ::close(fds[0]);
    if (WIFEXITED(status)) return {false, fmt::format("the writer exited with {} before it was killed", WEXITSTATUS(status))};

    engine::LogCapture log;
    engine::SqlitePrefs store(file);
    o.found = store.getInt("count");
    if (!store.durable()) return {false, "the store did not open after the kill", o.acknowledged, o.found};
    if (log.count(engine::LogLevel::Error) > 0) return {false, "opening the store logged an error", o.acknowledged, o.found};
    if (o.found < o.acknowledged)
        return {false, fmt::format("count {} was acknowledged but the store holds {}", o.acknowledged, o.found),
                o.acknowledged, o.found};
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().find(".broken-") != std::string::npos)
            return {false, "the store was moved aside", o.acknowledged, o.found};
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--writer") == 0) writer(argv[2], std::atoi(argv[3]));
    int runs = 20;
    unsigned seed = std::random_device{}();
    fs::path dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--runs") runs = std::atoi(argv[i + 1]);
        else if (flag == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (flag == "--dir") dir = argv[i + 1];
        else {
            std::fprintf(stderr, "crash_test: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    const bool ownDir = dir.empty();
    if (ownDir) dir = fs::temp_directory_path() / fmt::format("wrestle-crash-{}-{}", ::getpid(), seed);
    fs::create_directories(dir);
    const fs::path file = engine::prefsFileIn(dir);
    std::mt19937 random(seed);
    long acknowledged = 0;  // saves acknowledged over all runs (each run goes on from the last count)
    int failures = 0;
    int before = 0;
    for (int run = 1; run <= runs; ++run) {
        const Outcome o = killOne(argv[0], file, random);
        if (o.acknowledged > before) acknowledged += o.acknowledged - before;
        before = std::max(before, o.found);
        if (!o.held) {
            ++failures;
            std::printf("run %d: %s\n", run, o.problem.c_str());
        }
    }
    std::printf("crash test (seed %u): %d writers killed with SIGKILL, %ld saves acknowledged, %d runs lost a save or the store\n",
                seed, runs, acknowledged, failures);
    if (ownDir && failures == 0) fs::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
