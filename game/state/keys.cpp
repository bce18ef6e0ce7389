#include "game/state/keys.h"

#include <algorithm>

namespace game {

int unlockedLevels(const engine::PrefStore& prefs) {
    return std::clamp(read(prefs, keys::EUnlockLevel), 1, keys::kLevelCount);
}

}  // namespace game
