/*
 * At match start, mode 1 copies the stored level's ladder row over the scene's delay, combo loss
 * and coins; other modes keep them.
 */
#include "game/match/HealthManagerAccordingLevels.h"

#include "game/state/keys.h"

namespace game {

void HealthManagerAccordingLevels::start() {
    if (!h_Instance) h_Instance = this;
    // Set before the mode check, so it replaces the scene's value in every mode.
    chairPowerLess = 5.0f;
    if (read(prefs(), keys::Mode) != 1) return;
    // Off the ladder the scene's values stay.
    const int level = readIndex(prefs(), keys::ELevelNumber, 0, keys::kLevelCount - 1, -1);
    if (level < 0 || level >= static_cast<int>(kLevelTable.size())) return;
    // Level 5, the sixth row, gives delay 2.3, combo 4 and 550 coins.
    const LevelDifficulty& d = kLevelTable[static_cast<std::size_t>(level)];
    delayTime = d.delayTime;
    comboPowerLess = d.comboPowerLess;
    coins = d.coins;
}

}  // namespace game
