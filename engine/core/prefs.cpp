/*
 * Typed reads and writes over an in-memory map, with a small table of kept answers for integer
 * keys read again and again. Both setters keep one order: the map takes the value, the store gets
 * a new stamp, then persist() runs. A write never clears the table; an answer kept under an older
 * stamp just stops matching and is replaced at the next read of its slot.
 */
#include "engine/core/prefs.h"

#include <atomic>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

std::uint64_t PrefStore::nextStamp() {
    // One counter serves all stores, and it is atomic so that stores on different threads still
    // draw different stamps.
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

int PrefStore::keptInt(std::string_view key, int defaultValue) const {
    const auto at = reinterpret_cast<std::uintptr_t>(key.data());
    // The address picks the slot, so the characters need no hashing: address 0x1280 with length 5
    // gives 0x1280 ^ 0x25 ^ 5 = 0x12A0, slot 32. Keys that collide only overwrite each other,
    // since the next line compares the text itself.
    KeptInt& slot = kept_[(at ^ (at >> 7) ^ key.size()) % kKeptSlots];
    if (slot.stamp == stamp_ && slot.defaultValue == defaultValue && std::string_view(slot.key) == key) return slot.value;
    const std::string name(key);
    const auto it = values_.find(name);
    // A string under the key is warned about at every read, as getInt() does: that answer is not kept.
    if (it != values_.end() && !std::holds_alternative<int>(it->second)) return getInt(name, defaultValue);
    slot.key = name;
    slot.defaultValue = defaultValue;
    slot.value = it == values_.end() ? defaultValue : std::get<int>(it->second);
    slot.stamp = stamp_;
    return slot.value;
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
    // Stamped before persist(), so a keptInt() made from inside it already misses the old answer.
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
