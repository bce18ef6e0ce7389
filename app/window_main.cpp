// wrestle-window: the game in a window (wrestle starts it when no --headless is given). With
// --headless it runs the headless program's way, so the two agree on everything else.
#include <iostream>

#include "app/headless.h"
#include "app/window/window.h"

int main(int argc, char** argv) {
    app::RunOptions options;
    if (auto code = app::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *code;
    return options.headless ? app::runHeadless(options, std::cout, std::cerr) : app::runWindow(options, std::cout, std::cerr);
}
