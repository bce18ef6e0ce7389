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

// Who each wrestler is to look at, beside the colour of their gear.
struct Style {
    int skin, hair;
    engine::HairStyle hairStyle;
    bool bald, beard, mask, singlet, trunks;
    float bulk, belly;
    vec3 accent;
};

constexpr vec3 kWhite{0.93f, 0.93f, 0.9f}, kGold{0.9f, 0.72f, 0.2f}, kBlack{0.1f, 0.1f, 0.11f}, kSilver{0.7f, 0.72f, 0.76f};
using H = engine::HairStyle;

// The ten roster wrestlers, then the five opponents: lean and heavy, in trunks, tights or a singlet,
// cropped, long-haired, mohawked, pony-tailed, bald and bearded, two of the opponents masked.
constexpr std::array<Style, kOutfitCount> kStyles{{
    {1, 0, H::Crop, false, false, false, false, false, 1.0f, 0.0f, kWhite},
    {3, 0, H::Mohawk, false, false, false, true, false, 1.1f, 0.2f, kGold},
    {0, 2, H::Long, false, false, false, false, true, 0.9f, 0.0f, kWhite},
    {2, 0, H::Crop, true, true, false, false, true, 1.25f, 0.9f, kBlack},
    {4, 3, H::Ponytail, false, false, false, false, false, 0.92f, 0.0f, kSilver},
    {1, 1, H::Crop, false, true, false, true, false, 1.15f, 0.4f, kWhite},
    {3, 0, H::Long, false, false, false, false, true, 1.0f, 0.1f, kGold},
    {0, 4, H::Crop, true, false, false, false, false, 1.2f, 0.6f, kBlack},
    {2, 1, H::Mohawk, false, false, false, false, true, 0.88f, 0.0f, kSilver},
    {4, 0, H::Ponytail, false, true, false, true, false, 1.05f, 0.2f, kWhite},
    {1, 0, H::Crop, false, false, true, false, false, 1.0f, 0.1f, kGold},
    {3, 0, H::Crop, true, true, false, true, false, 1.25f, 1.0f, kWhite},
    {0, 3, H::Long, false, true, false, false, true, 1.1f, 0.3f, kBlack},
    {2, 0, H::Crop, false, false, true, false, true, 0.95f, 0.0f, kSilver},
    {4, 2, H::Mohawk, false, false, false, false, false, 1.15f, 0.5f, kGold},
}};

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
        const Style& st = kStyles[static_cast<std::size_t>(i)];
        engine::Outfit& l = outfits[static_cast<std::size_t>(i)];
        const float hue = 24.0f * static_cast<float>(hueStep[static_cast<std::size_t>(i)]);
        l.primary = hsv(hue, 0.85f, 0.9f);
        // Boots and masks in a deep shade of the opposite colour, so they frame the primary.
        l.secondary = hsv(hue + 180.0f, 0.45f, 0.28f);
        if (st.mask) l.secondary = hsv(hue + 180.0f, 0.75f, 0.8f);  // a mask worn to be seen
        l.skin = skins[static_cast<std::size_t>(st.skin)];
        l.hair = hairs[static_cast<std::size_t>(st.hair)];
        l.hairStyle = st.hairStyle;
        l.bald = st.bald;
        l.beard = st.beard;
        l.mask = st.mask;
        l.singlet = st.singlet;
        l.trunks = st.trunks;
        l.bulk = st.bulk;
        l.belly = st.belly;
        l.accent = st.accent;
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
