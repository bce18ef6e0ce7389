// wrestle: the game. With --headless it runs on a virtual clock and prints a transcript of what
// happened; otherwise it hands the same command line to the window program beside it, so that the
// headless run never loads the window's libraries.
#include <filesystem>
#include <iostream>
#include <string>

#include "app/headless.h"
#include "app/launch/window_program.h"

int main(int argc, char** argv) {
    app::RunOptions options;
    if (auto code = app::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *code;
    if (options.headless) return app::runHeadless(options, std::cout, std::cerr);
    const std::filesystem::path program = app::windowProgramPath();
    // With no display the window program is not even started (a missing one is reported as such).
    std::error_code ec;
    if (const std::string problem = app::displayProblem(); !problem.empty() && std::filesystem::exists(program, ec)) {
        std::cerr << "wrestle: " << problem << '\n';
        return 3;
    }
    std::cout.flush();
    return app::execWindowProgram(program, argv, std::cerr);
}
