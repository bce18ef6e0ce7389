#pragma once
// The wrestlers' outfits: one for each of the ten roster wrestlers and each of the five opponents.
// Both bodies of a wrestler (the free fighter and its combo twin) wear the same one, which the
// match scene's builder attaches to them in their looks.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sim/look.h"

namespace game::scenes {

inline constexpr int kRosterOutfits = 10;
inline constexpr int kOpponentOutfits = 5;
inline constexpr int kOutfitCount = kRosterOutfits + kOpponentOutfits;

// Roster slot i wears outfit i; opponent E{k} wears outfit 9 + k.
const std::array<engine::Outfit, kOutfitCount>& outfits();

// The names the match scene gives a wrestler's two bodies, from its side ("Player", "Enemy") and
// key ("3", "E2"): the free fighter ("Player3", "EnemyE2") and its combo twin ("ComboPlayer3",
// "ComboEnemyE2").
std::string freeFighterName(std::string_view side, std::string_view key);
std::string comboFighterName(std::string_view side, std::string_view key);

// The outfit the match scene dresses the body of that name in; empty for a name it gives no
// wrestler's body.
std::optional<int> outfitIndexFor(std::string_view bodyName);
// The outfit of any body by its name: its own for a wrestler's body, else one picked from the
// name, the same one every time.
const engine::Outfit& outfitFor(std::string_view bodyName);

}  // namespace game::scenes
