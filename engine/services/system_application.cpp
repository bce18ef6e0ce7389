/*
 * Hands links to an external handler program and keeps each started process's id until that
 * process can be collected. Opening a URL and sharing text both end in launch, which first
 * collects handlers that have ended, so they don't pile up as zombies during a long run.
 */
#include "engine/services/system_application.h"
#include "engine/platform/outside.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/log.h"

extern char** environ;

namespace engine {

SystemApplication::SystemApplication(SystemApplicationOptions options) : options_(std::move(options)) {}

SystemApplication::~SystemApplication() { reap(); }

bool SystemApplication::openUrl(std::string_view url) {
    if (!acceptLink(url)) return false;
    return launch(std::string(url));
}

void SystemApplication::shareText(std::string_view subject, std::string_view text) {
    launch(mailtoLink(subject, text));
}

bool SystemApplication::launch(const std::string& link) {
    reap();
    // The link is one argument of its own: nothing in it is read by a shell.
    std::string program = options_.handler;
    std::string argument = link;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns its error number instead of setting errno, so the message is built from
    // rc.
    if (rc != 0) {
        Debug::logError(fmt::format("Could not start {} for {}: {}", program, loggable(link), std::strerror(rc)));
        return false;
    }
    children_.push_back(pid);
    Debug::log(fmt::format("Opened {} with {}", loggable(link), program));
    return true;
}

void SystemApplication::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        // A handler still running gives 0 and stays listed; ECHILD means no such child is left to
        // wait for, so its id goes too.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void SystemApplication::quit() {
    if (options_.onQuit) options_.onQuit();
}

}  // namespace engine
