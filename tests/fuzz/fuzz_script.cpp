// The input script reader: any bytes give actions or a "line N: ..." error, never a crash, and
// the actions come out in time order with times that are numbers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const app::ScriptParse parsed = app::parseScript(in);
    if (!parsed.error.empty()) {
        if (parsed.error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    double last = 0.0;
    for (const app::ScriptAction& a : parsed.actions) {
        if (!std::isfinite(a.time) || a.time < last || a.line < 1) std::abort();
        last = a.time;
    }
    return 0;
}
