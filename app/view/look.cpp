/*
 * Builds one fixed table of outfits and finds the entry for a body's name. Roster slots come first
 * in the table and opponents after them, so an opponent's number is offset by the roster's size. A
 * name is first parsed into an index; one that fits no slot is hashed into the table instead, so
 * lookFor has an outfit for any name.
 */
#include "app/view/look.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string>

namespace app::view {
namespace {

using engine::vec3;

// The hue must not be negative, as fmod keeps the sign; past 360 it wraps. For (168, 0.85, 0.9), h
// is 2.8, c 0.765 and x 0.612, so case 2 gives (0.135, 0.9, 0.747) once v - c is added.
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

std::array<FighterLook, kLookCount> makeLooks() {
    // The primaries go round the colour wheel in steps of 24 degrees, in an order that keeps
    // neighbouring slots (and each roster wrestler and the opponent listed beside it) far apart.
    constexpr std::array<int, kLookCount> hueStep{0, 7, 14, 6, 13, 5, 12, 4, 11, 3, 10, 2, 9, 1, 8};
    const std::array<vec3, 5> skins{vec3{0.93f, 0.76f, 0.62f}, vec3{0.78f, 0.57f, 0.42f}, vec3{0.55f, 0.38f, 0.26f},
                                    vec3{0.36f, 0.24f, 0.17f}, vec3{0.86f, 0.67f, 0.5f}};
    const std::array<vec3, 5> hairs{vec3{0.08f, 0.07f, 0.06f}, vec3{0.35f, 0.22f, 0.12f}, vec3{0.85f, 0.72f, 0.4f},
                                    vec3{0.55f, 0.2f, 0.08f}, vec3{0.6f, 0.6f, 0.62f}};
    std::array<FighterLook, kLookCount> looks{};
    for (int i = 0; i < kLookCount; ++i) {
        FighterLook& l = looks[static_cast<std::size_t>(i)];
        const float hue = 24.0f * static_cast<float>(hueStep[static_cast<std::size_t>(i)]);
        l.primary = hsv(hue, 0.85f, 0.9f);
        // The opposite hue, dark and dull; the sum reaches 516 at most and hsv wraps it.
        l.secondary = hsv(hue + 180.0f, 0.35f, 0.22f);
        l.skin = skins[static_cast<std::size_t>(i % 5)];
        // Runs 0, 3, 1, 4, 2, so skin and hair pair up differently over five slots, then repeat.
        l.hair = hairs[static_cast<std::size_t>((i * 3) % 5)];
        l.singlet = i % 3 == 1;
        l.bald = i % 4 == 3;
        l.bulk = 0.92f + 0.06f * static_cast<float>(i % 4);
        l.mask = i >= kRosterLooks && i % 2 == 1;  // two of the opponents wrestle masked
    }
    return looks;
}

// The whole text must be a number: "3x", "+3" or an overflow gives nothing, but "-3" parses, so
// callers check the range.
std::optional<int> trailingNumber(std::string_view s) {
    int n = 0;
    if (s.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return n;
}

}  // namespace

const std::array<FighterLook, kLookCount>& fighterLooks() {
    static const auto looks = makeLooks();
    return looks;
}

std::optional<int> lookIndexFor(std::string_view name) {
    if (name.starts_with("Combo")) name.remove_prefix(5);
    if (name.starts_with("EnemyE")) {
        const auto k = trailingNumber(name.substr(6));
        // Opponents count from 1: with ten roster looks, "EnemyE3" gives 10 + 3 - 1 = 12.
        if (k && *k >= 1 && *k <= kOpponentLooks) return kRosterLooks + *k - 1;
        return std::nullopt;
    }
    if (name.starts_with("Player")) {
        const auto i = trailingNumber(name.substr(6));
        if (i && *i >= 0 && *i < kRosterLooks) return *i;
    }
    return std::nullopt;
}

const FighterLook& lookFor(std::string_view name) {
    const auto index = lookIndexFor(name);
    // The modulo keeps the hash inside the table; the standard promises equal hashes only within
    // one run.
    const std::size_t i = index ? static_cast<std::size_t>(*index) : std::hash<std::string_view>{}(name) % kLookCount;
    return fighterLooks()[i];
}

}  // namespace app::view
