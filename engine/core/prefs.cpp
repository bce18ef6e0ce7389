#include "engine/core/prefs.h"

#include <atomic>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

std::uint64_t PrefStore::nextStamp() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// ---------------------------------------------------------------------------------------------
// Reads and writes over the in-memory copy

int PrefStore::getInt(const std::string& key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const int* value = std::get_if<int>(&it->second)) return *value;
    Debug::logWarning(fmt::format("Preference \"{}\" holds a string but was read as an integer; using {} instead",
                                  key, defaultValue));
    return defaultValue;
}

std::string PrefStore::getString(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
    Debug::logWarning(
        fmt::format("Preference \"{}\" holds an integer but was read as a string; using \"\" instead", key));
    return {};
}

void PrefStore::setInt(const std::string& key, int value) {
    PrefValue& slot = values_[key];
    slot = value;
    stamp_ = nextStamp();
    persist(key, slot);
}

void PrefStore::setString(const std::string& key, const std::string& value) {
    PrefValue& slot = values_[key];
    slot = value;
    stamp_ = nextStamp();
    persist(key, slot);
}

}  // namespace engine
