#pragma once
// Every saved key of the game, declared once with its type and the value a fresh installation reads.
// Components read and write the store directly through these; an integer read is kept only until
// the store's next change, so every read sees the very last write.
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/prefs.h"

namespace game {

struct IntKey {
    std::string_view name;
    int defaultValue = 0;
};
struct StringKey {
    std::string_view name;
};

inline int read(const engine::PrefStore& prefs, IntKey key) { return prefs.keptInt(key.name, key.defaultValue); }
// A reader that passes a default of its own.
inline int read(const engine::PrefStore& prefs, IntKey key, int defaultValue) {
    return prefs.keptInt(key.name, defaultValue);
}
inline std::string read(const engine::PrefStore& prefs, StringKey key) { return prefs.getString(std::string(key.name)); }
inline void write(engine::PrefStore& prefs, IntKey key, int value) { prefs.setInt(std::string(key.name), value); }
inline void write(engine::PrefStore& prefs, StringKey key, const std::string& value) {
    prefs.setString(std::string(key.name), value);
}

namespace keys {

// ---- settings and first-run flags
inline constexpr StringKey Music{"Music"};               // "On" / "Off": music; anything but "On" is off
inline constexpr StringKey Sound{"Sound"};               // "On" / "Off": sound effects
inline constexpr IntKey MusicFirstRun{"music"};          // 1 once the main menu switched both sounds on
inline constexpr IntKey FirstUser{"FirstUser"};          // 1 once the wrestler prices were written
inline constexpr IntKey CoinGive{"CoinGive"};            // 1 once the starting coins were paid
inline constexpr IntKey PrivacyPolicy{"PrivacyPolicy"};  // 2 once the privacy panel was shown
inline constexpr IntKey InAppPanel{"inapppanel"};        // 1 once a match's objective panel opened
inline constexpr IntKey SettingPriceCut{"SettingPrice_Cut"};  // 2 once the entrance prices were set

// ---- coins and ownership
inline constexpr IntKey Coin{"Coin"};                  // the coin balance
inline constexpr IntKey DanceCar{"DanceCar"};          // price of the car entrance; 0 = owned
inline constexpr IntKey PlayerRun{"PlayerRun"};        // price of the run-in entrance; 0 = owned
inline constexpr IntKey RewardUnlocked{"RewardUnlocked"};  // step 0-4 of the rewarded coin ladder
inline constexpr IntKey CoinsShown{"coins"};           // coin figure of the reward dispatcher's text

// Price still to pay for roster wrestlers 1-9 (0 = owned); wrestler 0 is always owned.
inline constexpr std::array<IntKey, 9> WrestlerPrices{{{"Big"},
                                                       {"G1"},
                                                       {"P5"},
                                                       {"P4"},
                                                       {"G2"},
                                                       {"Vorn"},
                                                       {"Brask"},
                                                       {"Telvo"},
                                                       {"Mirdu"}}};
// What the main menu's first run writes into those keys.
inline constexpr std::array<int, 9> WrestlerFirstRunPrices{1200, 1500, 2000, 2500, 3500, 5000, 6500, 8000, 10000};
inline constexpr int kRosterSize = 10;
// The price key of a roster wrestler; none for wrestler 0 or an index off the roster.
inline std::optional<IntKey> wrestlerPriceKey(int rosterIndex) {
    if (rosterIndex < 1 || rosterIndex >= kRosterSize) return std::nullopt;
    return WrestlerPrices[static_cast<std::size_t>(rosterIndex - 1)];
}

// ---- progress
inline constexpr IntKey Mode{"Mode"};                    // 1 Easy, 2 Medium, 3 Hard; 0 = not chosen
inline constexpr IntKey MUnlock{"M_Unlock"};             // 5 = Medium locked
inline constexpr IntKey HUnlock{"H_Unlock"};             // 5 = Hard locked
inline constexpr IntKey EUnlockLevel{"E_UnlockLevel"};   // unlocked Easy levels 1-25; 0 reads as 1
inline constexpr IntKey ELevelNumber{"E_LevelNumber"};   // zero-based chosen Easy level, +1 a win
inline constexpr IntKey MLevelNumber{"M_LevelNumber"};   // Medium level index (nothing writes it)
inline constexpr IntKey HLevelNumber{"H_LevelNumber"};   // Hard level index (nothing writes it)
inline constexpr IntKey GameOverCount{"GAMEOVER_COUNT"}; // eligible wins since the last rating prompt
inline constexpr IntKey RateUs{"RateUs"};                // 2 once the player chose to rate the game
inline constexpr int kLevelCount = 25;

// ---- the next match
inline constexpr IntKey PlayerID{"PlayerID"};            // roster index of the player's wrestler
inline constexpr IntKey SPlayer{"S_Player"};             // roster index of the player's tag partner
inline constexpr IntKey Players{"Players"};              // 1 one-on-one, 2 tag team, 3 two-on-one
inline constexpr StringKey Enemy1{"Enemy1"};             // "E1".."E5"
inline constexpr StringKey Enemy2{"Enemy2"};             // "E1".."E5" or "No_Enemy"
inline constexpr StringKey GamePlay{"GamePlay"};         // "Level", then "SinglePlayer"
inline constexpr IntKey Pelmo{"pelmo"};                  // 0 draw new opponents, 1 keep them
inline constexpr IntKey LevelNumber{"levelNumber"};      // written 0 and read back by the line-up
inline constexpr IntKey Entry{"Entry"};                  // entrance: 1 dance, 2 car, 3 run-in
inline constexpr StringKey Combo1{"combo1"};             // "Combo1".."Combo5" or "Nothing"
inline constexpr StringKey Combo2{"combo2"};
inline constexpr StringKey Combo3{"combo3"};
inline constexpr IntKey ComboCount{"ComboCount"};        // number of chosen combos
inline constexpr IntKey EnemyRestart{"EnemyRestart"};    // reset to 0 by the result screens

// ---- hints shown once
inline constexpr IntKey ComboHint{"ComboHint"};          // 2 once the player started a combo
inline constexpr IntKey SecondHint{"SecondHint"};        // 2 once the player called the partner
inline constexpr IntKey P2Player{"P2Player"};            // 2 once the partner was called this match
inline constexpr IntKey DefendHint{"DefendHint"};        // 1 show the defend hint, 2 defended once

// ---- player profile
inline constexpr StringKey Name{"name"};                 // the player's name
inline constexpr IntKey Avatar{"avatar"};                // chosen profile picture
inline constexpr IntKey Flag{"flag"};                    // chosen flag
inline constexpr IntKey Greetings{"greetings"};          // greeting shown with the flag
inline constexpr IntKey Open{"open"};                    // 1 once a profile was confirmed
inline constexpr IntKey Avatar1{"avatar1"};              // 1 once a profile was confirmed
inline constexpr IntKey LevelNo{"LevelNo"};              // profile bar figures; nothing writes them
inline constexpr IntKey LevelsUnlocked{"LevelsUnlocked"};
inline constexpr IntKey ModeSelected{"ModeSelected"};

}  // namespace keys

// A saved index read where it is used: a value outside [lowest, highest] (a damaged or foreign
// store, an older build's) reads as the key's default, with one warning naming key and value. A
// key never written reads its default without a word.
int readIndex(const engine::PrefStore& prefs, IntKey key, int lowest, int highest);
// The same with a fallback of the reader's own for a value out of range (one the reader then skips).
int readIndex(const engine::PrefStore& prefs, IntKey key, int lowest, int highest, int fallback);
// A saved name that must be one of `allowed`: anything else reads as `fallback`, with one warning
// naming key and value unless the key was never written.
std::string readOneOf(const engine::PrefStore& prefs, StringKey key, std::initializer_list<std::string_view> allowed,
                      std::string_view fallback);

// The unlocked-level count as an index bound: 0 reads as 1, and a count past the ladder (the
// rewarded skip can push it there) is held at the last level.
int unlockedLevels(const engine::PrefStore& prefs);

}  // namespace game
