#pragma once
// Runs a command line through the shell, as a player's terminal or a CI job would, and keeps what
// it printed (standard output and standard error together) with its exit code.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace app_testing {

struct ProgramRun {
    int exitCode = -1;  // -1: it could not be started, or did not exit normally
    std::string out;
};

inline ProgramRun runCommand(const std::string& command) {
    ProgramRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.out += buf.data();
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// How many times `what` stands in `text`.
inline long countOf(const std::string& text, const std::string& what) {
    long n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace app_testing
