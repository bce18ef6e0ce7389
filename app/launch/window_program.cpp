/*
 * Checks for a display, locates the window program and replaces this process with it. The path
 * from windowProgramPath is meant for execWindowProgram, which turns an empty one into an error
 * message.
 */
#include "app/launch/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <system_error>

namespace app {

std::string displayProblem() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset.
        if (value && *value) return {};
    }
    return "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run with "
           "--headless to play without one";
}

std::filesystem::path windowProgramPath() {
    std::error_code ec;
    // The link names the real executable, so the neighbour is found whatever the working directory
    // or argv[0].
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return self.parent_path() / kWindowProgram;
}

int execWindowProgram(const std::filesystem::path& program, char** argv, std::ostream& err) {
    if (program.empty()) {
        err << "The window cannot be opened: the location of this program is unknown, so " << kWindowProgram
            << " cannot be found. Run with --headless to play without a window.\n";
        return 3;
    }
    // No shell and no search path: exactly the program beside this one, with the same arguments.
    ::execv(program.c_str(), argv);
    // Reached only when execv failed; errno is saved before the stream output can change it.
    const int error = errno;
    err << "The window cannot be opened: the window program " << program.string() << " "
        << (error == ENOENT ? "is missing" : std::string("cannot be started: ") + std::strerror(error))
        << " (it is built and installed beside this program). Run with --headless to play without a window.\n";
    return 3;
}

}  // namespace app
