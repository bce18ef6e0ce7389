// The animation and pose assets: any bytes load or fail with an AssetError naming the file and a
// line inside it; no other exception escapes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/sim/animation_asset.h"
#include "engine/sim/json_reader.h"
#include "engine/sim/pose_asset.h"

namespace {

void checkError(const engine::AssetError& e, std::string_view text, std::string_view source) {
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (e.source() != source || e.line() < 0 || e.line() > lines) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        engine::AnimatorController::parse(text, "animation/Fuzz.json");
    } catch (const engine::AssetError& e) {
        checkError(e, text, "animation/Fuzz.json");
    }
    try {
        engine::PoseLibrary::parse(text, "poses/Fuzz.json");
    } catch (const engine::AssetError& e) {
        checkError(e, text, "poses/Fuzz.json");
    }
    return 0;
}
