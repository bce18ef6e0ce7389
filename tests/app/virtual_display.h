#pragma once
// A virtual X server of the test's own, and the few process helpers a window test needs: start a
// program with an environment and its output into a file, and wait for it with a time limit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace window_testing {

namespace fs = std::filesystem;

inline std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return (fs::path(dir) / program).string();
    return {};
}

// Starts `args` with `env` and its output into `log`; 0 when it cannot start.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path* log) {
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (log) {
        posix_spawn_file_actions_addopen(&actions, 1, log->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

// The exit code, or -1 when it was killed or ran past `limit`.
inline int waitFor(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// This environment with another display; under LeakSanitizer, with the third-party libraries'
// leaks suppressed.
inline std::vector<std::string> environmentWith(const std::string& display) {
    std::vector<std::string> env;
    std::string lsan = "LSAN_OPTIONS=suppressions=" WRESTLE_LSAN_SUPPRESSIONS ":print_suppressions=0";
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        if (v.rfind("LSAN_OPTIONS=", 0) == 0) lsan += ":" + v.substr(13);
        else if (v.rfind("DISPLAY=", 0) != 0) env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back(lsan);
    return env;
}

// A virtual X server of our own, so the picture does not depend on the desktop the test runs on.
class VirtualDisplay {
public:
    // Empty `display` and a reason in `problem` when none could be started.
    VirtualDisplay() {
        const std::string xvfb = findOnPath("Xvfb");
        if (xvfb.empty()) {
            problem = "Xvfb is not installed (scripts/install-deps.sh installs it)";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            problem = "no pipe for Xvfb";
            return;
        }
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        pid_ = spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-nolisten", "tcp"},
                     environmentWith(""), nullptr);
        close(fds[1]);
        if (!pid_) {
            close(fds[0]);
            problem = "Xvfb did not start";
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 30000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            problem = "Xvfb started but opened no display";
            return;
        }
        display = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_) {
            kill(pid_, SIGTERM);
            waitFor(pid_, std::chrono::seconds(10));
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    std::string display, problem;

private:
    pid_t pid_ = 0;
};

// What a window test returns to ctest when it cannot run here (its SKIP_RETURN_CODE).
inline constexpr int kSkipped = 77;

// The display the window tests draw on: `own`'s, else the desktop's (DISPLAY); empty, with a
// "SKIPPED" line printed, when there is neither.
inline std::string displayForTests(const VirtualDisplay& own) {
    if (!own.display.empty()) return own.display;
    const char* desktop = std::getenv("DISPLAY");
    if (!desktop || !*desktop) {
        std::cout << "SKIPPED: no X server can be started here: " << own.problem << ", and DISPLAY is not set\n";
        return {};
    }
    std::cout << "no virtual X server (" << own.problem << "); using the display " << desktop << '\n';
    return desktop;
}

}  // namespace window_testing
