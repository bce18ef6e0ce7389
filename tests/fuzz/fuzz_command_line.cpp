// The command line: any arguments (split at NUL bytes) are taken, refused with exit 2 and one
// message, or answered with help; never a crash, never an option out of its range.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"wrestle"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty()) args.push_back(current);
    if (args.size() > 64) return 0;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    app::RunOptions o;
    std::ostringstream out, err;
    const auto code = app::parseCommandLine(static_cast<int>(args.size()), argv.data(), o, out, err);
    if (code && *code != 0 && *code != 2) std::abort();
    if (code && *code == 2 && err.str().empty()) std::abort();
    if (!code) {
        if (o.frames && (*o.frames <= 0 || *o.frames > app::kMaxFrames)) std::abort();
        if (o.seconds && !(*o.seconds > 0.0 && *o.seconds <= static_cast<double>(app::kMaxFrames) * app::kFrameSeconds))
            std::abort();
        if (o.width < 64 || o.width > 16384 || o.height < 64 || o.height > 16384) std::abort();
    }
    return 0;
}
