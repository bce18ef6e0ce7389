/*
 * Opens links by starting a handler program, and shares text as a mailto: link through the same
 * path. openUrl checks the link first; both then go through launch, which logs the link and, if
 * enabled, spawns the handler without waiting for it. The process ids are kept in children_ until
 * reap finds them ended.
 */
#include "engine/application.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/log.h"

extern char** environ;

namespace engine {

bool isOpenableLink(std::string_view url) {
    if (url.size() > 2048) return false;
    // Taking unsigned char matters: as a signed char, a UTF-8 byte would be negative and count as
    // a control character.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) return false;
    for (std::string_view scheme : {"https://", "http://", "market://"})
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
    return false;
}

std::string percentEncode(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        // Works byte by byte: "a b&c" becomes "a%20b%26c", and a two-byte UTF-8 letter becomes two
        // escapes.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", static_cast<unsigned>(c));
    }
    return out;
}

SystemApplication::SystemApplication(SystemApplicationOptions options) : options_(std::move(options)) {}

SystemApplication::~SystemApplication() { reap(); }

bool SystemApplication::openUrl(std::string_view url) {
    if (!isOpenableLink(url)) {
        Debug::logError(fmt::format("Link refused (only http, https and market links open): \"{}\"", url));
        return false;
    }
    return launch(std::string(url));
}

void SystemApplication::shareText(std::string_view subject, std::string_view text) {
    // Skips isOpenableLink, which would refuse mailto:. Encoding keeps an "&" in the text from
    // starting a new field.
    launch(fmt::format("mailto:?subject={}&body={}", percentEncode(subject), percentEncode(text)));
}

bool SystemApplication::launch(const std::string& link) {
    // Collecting ended handlers before each launch keeps zombies from piling up in a long run.
    reap();
    if (!options_.launch) {
        Debug::log(fmt::format("Link not opened in this run: {}", link));
        return true;
    }
    // The link is one argument of its own: nothing in it is read by a shell.
    std::string program = options_.handler;
    std::string argument = link;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc, not errno, goes to strerror.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Debug::logError(fmt::format("Could not start {} for {}: {}", program, link, std::strerror(rc)));
        return false;
    }
    children_.push_back(pid);
    Debug::log(fmt::format("Opened {} with {}", link, program));
    return true;
}

void SystemApplication::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        // With WNOHANG a running child gives 0 and stays listed. ECHILD means there is no such
        // child left to wait for, so its id is dropped as well.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void SystemApplication::quit() {
    if (options_.onQuit) options_.onQuit();
}

ApplicationService& application(World& world) {
    auto& holder = world.system<ApplicationSystem>();
    if (!holder.installed())
        holder.install(std::make_shared<SystemApplication>(SystemApplicationOptions{
            "xdg-open", false, [&world] { world.quit(); }}));
    return *holder.installed();
}

}  // namespace engine
