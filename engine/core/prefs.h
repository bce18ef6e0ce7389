#pragma once
// The preference store: integer and string values by case-sensitive key.
// Reads come from an in-memory copy, so a write is seen by the very next read anywhere.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using PrefValue = std::variant<int, std::string>;

class PrefStore {
public:
    virtual ~PrefStore() = default;

    // A key never written, or holding a string, reads as `defaultValue` (the latter is logged).
    int getInt(const std::string& key, int defaultValue = 0) const;
    // The same answer as getInt(), for the keys read every frame: the value is kept per key until
    // the store changes, so a read that is not the first since a write needs no search. (The store
    // is read and written on the game's thread only.)
    int keptInt(std::string_view key, int defaultValue = 0) const;
    // A key never written, or holding an integer, reads as "" (the latter is logged).
    std::string getString(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // Every stored key and value, sorted by key.
    const std::map<std::string, PrefValue>& all() const { return values_; }
    // Changes with every write (and whenever a store takes in values it read): what was read
    // from the store holds while it stays the same. No two stores, nor two states of one, share
    // a stamp.
    std::uint64_t changeStamp() const { return stamp_; }

protected:
    // Called after the in-memory copy took the value; the store makes it durable.
    virtual void persist(const std::string& key, const PrefValue& value) = 0;
    // A store that fills or replaces values_ itself calls this afterwards.
    void valuesReplaced() { stamp_ = nextStamp(); }
    std::map<std::string, PrefValue> values_;

private:
    static std::uint64_t nextStamp();
    std::uint64_t stamp_ = nextStamp();

    // keptInt()'s answers: a key's slot is picked by where its characters lie, and the slot
    // answers only for the same characters, the same default and the store's present stamp.
    struct KeptInt {
        std::string key;
        int defaultValue = 0;
        int value = 0;
        std::uint64_t stamp = 0;  // stamps start at 1
    };
    static constexpr std::size_t kKeptSlots = 64;
    mutable std::array<KeptInt, kKeptSlots> kept_{};
};

// A store that forgets everything when it goes away: tests and throw-away runs.
class MemoryPrefs final : public PrefStore {
protected:
    void persist(const std::string&, const PrefValue&) override {}
};

}  // namespace engine
