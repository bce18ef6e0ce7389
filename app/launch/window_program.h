#pragma once
// The window lives in a program of its own, wrestle-window, built and installed beside wrestle:
// so a headless run never loads SDL2, the GL loader, FreeType or the sound server libraries.
#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

// The file name of the window program.
inline constexpr const char* kWindowProgram = "wrestle-window";

// Why no window can be opened here, in one line; empty when a display is there (an X display, a
// Wayland one, or a video driver SDL is told to use).
std::string displayProblem();

// Where the window program of the running program is: beside the running executable.
std::filesystem::path windowProgramPath();

// Replaces this process with the window program, passing it `argv` unchanged, so the window's
// exit code is this run's. Returns only when it could not be started: then it has said why on
// `err` and the run's exit code is 3 (no window could be opened).
int execWindowProgram(const std::filesystem::path& program, char** argv, std::ostream& err);

}  // namespace app
