// wrestle: the game, in a window. With --headless it runs on a virtual clock and prints a
// transcript of what happened.
#include <iostream>

#include "app/headless.h"
#include "app/window/window.h"

int main(int argc, char** argv) {
    app::RunOptions options;
    if (auto code = app::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *code;
    return options.headless ? app::runHeadless(options, std::cout, std::cerr) : app::runWindow(options, std::cout, std::cerr);
}
