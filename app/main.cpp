// wrestle: the game. With --headless it runs on a virtual clock and prints a transcript of what
// happened; otherwise it hands the same command line to the window program beside it, so that the
// headless run never loads the window's libraries.
#include <iostream>

#include "app/headless.h"
#include "app/launch/window_program.h"

int main(int argc, char** argv) {
    app::RunOptions options;
    if (auto code = app::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *code;
    if (options.headless) return app::runHeadless(options, std::cout, std::cerr);
    std::cout.flush();
    return app::execWindowProgram(app::windowProgramPath(), argv, std::cerr);
}
