#pragma once
// The program in a window: SDL2 with an OpenGL 3.3 core context, the world on the wall clock (each
// frame's step at most 0.1 s), the mouse and touch as the pointer, the keyboard as keys (Escape is
// the back key), sound through SDL audio, and the ad network's overlays. With --screenshot it
// steps a fixed 1/60 s a frame instead, saves the picture after the last frame and exits.
#include <iosfwd>

#include "app/headless.h"

namespace app {

// Returns the exit code: that of the run (0, 1 for script problems, 2 for bad input), or 3 when no
// window could be opened or the screenshot could not be saved.
int runWindow(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
