/*
 * Checks saved values as they are read: one inside the caller's range or list is passed on,
 * anything else is replaced by a fallback. The store is never written here, so a bad value stays
 * saved and is judged again at the next read.
 */
#include "game/state/keys.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace game {

int readIndex(const engine::PrefStore& prefs, IntKey key, int lowest, int highest) {
    return readIndex(prefs, key, lowest, highest, key.defaultValue);
}

int readIndex(const engine::PrefStore& prefs, IntKey key, int lowest, int highest, int fallback) {
    const std::string name(key.name);
    const auto stored = prefs.all().find(name);
    // An absent key gives its own default, not `fallback`: with range 0 to 24, fallback -1 and
    // default 0, a missing key reads 0 but a saved 30 reads -1.
    if (stored == prefs.all().end()) return key.defaultValue;
    const int value = read(prefs, key);
    if (value >= lowest && value <= highest) return value;
    // Only a saved integer is warned about. A fallback inside the range is named as the value
    // played with; one outside it, such as -1 for 0 to 24, gives the other wording.
    if (std::holds_alternative<int>(stored->second))
        engine::Debug::logWarning(fmt::format("Saved \"{}\" holds {}, outside {} to {}; {}", name, value, lowest,
                                              highest,
                                              fallback >= lowest && fallback <= highest
                                                  ? fmt::format("playing with {}", fallback)
                                                  : std::string("the game goes on without it")));
    return fallback;
}

std::string readOneOf(const engine::PrefStore& prefs, StringKey key, std::initializer_list<std::string_view> allowed,
                      std::string_view fallback) {
    const std::string name(key.name);
    if (prefs.all().find(name) == prefs.all().end()) return std::string(fallback);
    const std::string value = read(prefs, key);
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return value;
    engine::Debug::logWarning(fmt::format("Saved \"{}\" holds \"{}\", which is not one the game knows; playing with "
                                          "\"{}\"",
                                          name, value, fallback));
    return std::string(fallback);
}

int unlockedLevels(const engine::PrefStore& prefs) {
    // A saved 0 gives 1, 7 stays 7 and 27 gives 25.
    return std::clamp(read(prefs, keys::EUnlockLevel), 1, keys::kLevelCount);
}

}  // namespace game
