#pragma once
// The wrestlers' outfits as the match scene dresses their bodies, for whoever checks a picture of
// them. The window itself draws every body in the outfit its Look carries.
#include <array>
#include <optional>
#include <string_view>

#include "engine/core/math.h"
#include "engine/sim/look.h"
#include "game/scenes/outfits.h"

namespace app::view {

using FighterLook = engine::Outfit;

inline constexpr int kRosterLooks = game::scenes::kRosterOutfits;
inline constexpr int kOpponentLooks = game::scenes::kOpponentOutfits;
inline constexpr int kLookCount = game::scenes::kOutfitCount;

// Roster slot i is look i; opponent E{k} is look 9 + k.
inline const std::array<FighterLook, kLookCount>& fighterLooks() { return game::scenes::outfits(); }

// The look of a wrestler's body by the name the match scene gives it: "Player{i}" and
// "ComboPlayer{i}" for roster slot i (0..9), "EnemyE{k}" and "ComboEnemyE{k}" for opponent k
// (1..5). Empty for any other name.
inline std::optional<int> lookIndexFor(std::string_view objectName) {
    return game::scenes::outfitIndexFor(objectName);
}

// The look for any body: its own for a wrestler's, else one picked from the name, the same one
// every time.
inline const FighterLook& lookFor(std::string_view objectName) { return game::scenes::outfitFor(objectName); }

}  // namespace app::view
