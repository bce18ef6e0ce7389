#pragma once
// How the wrestlers look: one colour scheme for each of the ten roster wrestlers and each of the
// five opponents. Both bodies of a wrestler (the free fighter and its combo twin) share one.
#include <array>
#include <optional>
#include <string_view>

#include "engine/core/math.h"

namespace app::view {

struct FighterLook {
    engine::vec3 skin{0.8f, 0.6f, 0.45f};
    engine::vec3 primary{0.8f};    // tights (and singlet): the colour a player tells them apart by
    engine::vec3 secondary{0.2f};  // boots, kneepads, trim, a mask
    engine::vec3 hair{0.1f};
    bool singlet = false;  // the primary covers the chest too
    bool mask = false;     // the head is covered in the secondary
    bool bald = false;
    float bulk = 1.0f;     // how broad the wrestler is
};

inline constexpr int kRosterLooks = 10;
inline constexpr int kOpponentLooks = 5;
inline constexpr int kLookCount = kRosterLooks + kOpponentLooks;

// Roster slot i is look i; opponent E{k} is look 9 + k.
const std::array<FighterLook, kLookCount>& fighterLooks();

// The look of a fighter object by its name: "Player{i}" and "ComboPlayer{i}" for roster slot i
// (0..9), "EnemyE{k}" and "ComboEnemyE{k}" for opponent k (1..5). Empty for any other name.
std::optional<int> lookIndexFor(std::string_view objectName);

// The look for any fighter object: its own when the name tells it, else one picked from the name,
// the same one every time.
const FighterLook& lookFor(std::string_view objectName);

}  // namespace app::view
