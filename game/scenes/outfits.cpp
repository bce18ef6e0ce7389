#include "game/scenes/outfits.h"

#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "game/scenes/gameplay_parts.h"

namespace game::scenes {
namespace {

using engine::vec3;

vec3 hsv(float hueDegrees, float s, float v) {
    const float h = std::fmod(hueDegrees, 360.0f) / 60.0f;
    const float c = v * s;
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    vec3 rgb{0.0f};
    switch (static_cast<int>(h)) {
        case 0: rgb = {c, x, 0}; break;
        case 1: rgb = {x, c, 0}; break;
        case 2: rgb = {0, c, x}; break;
        case 3: rgb = {0, x, c}; break;
        case 4: rgb = {x, 0, c}; break;
        default: rgb = {c, 0, x}; break;
    }
    return rgb + vec3(v - c);
}

std::array<engine::Outfit, kOutfitCount> makeOutfits() {
    // The primaries go round the colour wheel in steps of 24 degrees, in an order that keeps
    // neighbouring slots (and each roster wrestler and the opponent listed beside it) far apart.
    constexpr std::array<int, kOutfitCount> hueStep{0, 7, 14, 6, 13, 5, 12, 4, 11, 3, 10, 2, 9, 1, 8};
    const std::array<vec3, 5> skins{vec3{0.93f, 0.76f, 0.62f}, vec3{0.78f, 0.57f, 0.42f}, vec3{0.55f, 0.38f, 0.26f},
                                    vec3{0.36f, 0.24f, 0.17f}, vec3{0.86f, 0.67f, 0.5f}};
    const std::array<vec3, 5> hairs{vec3{0.08f, 0.07f, 0.06f}, vec3{0.35f, 0.22f, 0.12f}, vec3{0.85f, 0.72f, 0.4f},
                                    vec3{0.55f, 0.2f, 0.08f}, vec3{0.6f, 0.6f, 0.62f}};
    std::array<engine::Outfit, kOutfitCount> outfits{};
    for (int i = 0; i < kOutfitCount; ++i) {
        engine::Outfit& l = outfits[static_cast<std::size_t>(i)];
        const float hue = 24.0f * static_cast<float>(hueStep[static_cast<std::size_t>(i)]);
        l.primary = hsv(hue, 0.85f, 0.9f);
        l.secondary = hsv(hue + 180.0f, 0.35f, 0.22f);
        l.skin = skins[static_cast<std::size_t>(i % 5)];
        l.hair = hairs[static_cast<std::size_t>((i * 3) % 5)];
        l.singlet = i % 3 == 1;
        l.bald = i % 4 == 3;
        l.bulk = 0.92f + 0.06f * static_cast<float>(i % 4);
        l.mask = i >= kRosterOutfits && i % 2 == 1;  // two of the opponents wrestle masked
    }
    return outfits;
}

// The side and key of the wrestler who wears outfit `index`.
std::pair<std::string, std::string> wearerOf(int index) {
    if (index < kRosterOutfits) return {"Player", std::to_string(index)};
    return {"Enemy", kOpponentKeys[static_cast<std::size_t>(index - kRosterOutfits)]};
}

}  // namespace

const std::array<engine::Outfit, kOutfitCount>& outfits() {
    static const auto table = makeOutfits();
    return table;
}

std::string freeFighterName(std::string_view side, std::string_view key) { return fmt::format("{}{}", side, key); }

std::string comboFighterName(std::string_view side, std::string_view key) { return fmt::format("Combo{}{}", side, key); }

std::optional<int> outfitIndexFor(std::string_view bodyName) {
    for (int i = 0; i < kOutfitCount; ++i) {
        const auto [side, key] = wearerOf(i);
        if (bodyName == freeFighterName(side, key) || bodyName == comboFighterName(side, key)) return i;
    }
    return std::nullopt;
}

const engine::Outfit& outfitFor(std::string_view bodyName) {
    const auto index = outfitIndexFor(bodyName);
    const std::size_t i =
        index ? static_cast<std::size_t>(*index) : std::hash<std::string_view>{}(bodyName) % kOutfitCount;
    return outfits()[i];
}

}  // namespace game::scenes
