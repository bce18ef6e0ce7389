// wrestle: the game. Without a window (--headless) it runs on a virtual clock and prints a
// transcript of what happened.
#include <iostream>

#include "app/headless.h"

int main(int argc, char** argv) {
    app::RunOptions options;
    if (auto code = app::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *code;
    if (!options.headless)
        std::cerr << "wrestle: this build has no window yet; running headless (pass --headless to say so)\n";
    return app::runHeadless(options, std::cout, std::cerr);
}
