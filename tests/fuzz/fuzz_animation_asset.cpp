// The animation and pose assets: any bytes load or fail with an AssetError naming the file and a
// line inside it; no other exception escapes. And their JSON document takes any bytes as the JSON
// library does: the same texts rejected with the same message, the same values of the same kinds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/sim/animation_asset.h"
#include "engine/sim/json_reader.h"
#include "engine/sim/pose_asset.h"

namespace {

void checkError(const engine::AssetError& e, std::string_view text, std::string_view source) {
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (e.source() != source || e.line() < 0 || e.line() > lines) std::abort();
}

using Library = nlohmann::json;

// Deeper than this only the kinds and sizes are compared, so the walk stays within the stack.
constexpr int kMaxCompareDepth = 1000;

bool alike(const engine::JsonValue& ours, const Library& theirs, int depth = 0) {
    using T = engine::JsonValue::value_t;
    if (depth > kMaxCompareDepth) return ours.size() == theirs.size() && ours.is_array() == theirs.is_array();
    switch (theirs.type()) {
        case Library::value_t::null: return ours.type() == T::null;
        case Library::value_t::boolean: return ours.type() == T::boolean && ours.get<bool>() == theirs.get<bool>();
        case Library::value_t::string:
            return ours.type() == T::string && ours.get<std::string>() == theirs.get<std::string>();
        case Library::value_t::number_integer:
            return ours.type() == T::number_integer && ours.get<std::int64_t>() == theirs.get<std::int64_t>();
        case Library::value_t::number_unsigned:
            return ours.type() == T::number_unsigned && ours.get<std::uint64_t>() == theirs.get<std::uint64_t>();
        case Library::value_t::number_float: {
            const double a = ours.get<double>(), b = theirs.get<double>();
            return ours.type() == T::number_float && std::memcmp(&a, &b, sizeof a) == 0;
        }
        case Library::value_t::array: {
            if (ours.type() != T::array || ours.size() != theirs.size()) return false;
            for (std::size_t i = 0; i < ours.size(); ++i)
                if (!alike(ours[i], theirs[i], depth + 1)) return false;
            return true;
        }
        case Library::value_t::object: {
            if (ours.type() != T::object || ours.size() != theirs.size()) return false;
            const auto* mine = ours.items().begin();
            for (const auto& [key, value] : theirs.items()) {
                if (mine->key != key || ours.find(key) != &mine->value || !alike(mine->value, value, depth + 1))
                    return false;
                ++mine;
            }
            return true;
        }
        default: return false;
    }
}

void checkDocument(std::string_view text) {
    std::string theirError, ourError;
    Library theirs;
    try {
        theirs = Library::parse(text);
    } catch (const Library::exception& e) {
        theirError = e.what();
    }
    try {
        const engine::JsonDocument ours(text);
        if (theirError.empty() && !alike(ours.root(), theirs)) std::abort();
        // The form the build bakes reads back as the same document.
        const std::string baked = ours.bake();
        const auto back = engine::JsonDocument::fromBaked(baked);
        if (!back || (theirError.empty() && !alike(back->root(), theirs)) || back->bake() != baked) std::abort();
    } catch (const Library::exception& e) {
        ourError = e.what();
    }
    if (ourError != theirError) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkDocument(text);
    // Any bytes taken as a baked form: refused or read, never read past their end.
    if (const auto doc = engine::JsonDocument::fromBaked(text)) doc->bake();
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
