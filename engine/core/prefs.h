#pragma once
// The preference store: integer and string values by case-sensitive key.
// Reads come from an in-memory copy, so a write is seen by the very next read anywhere.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

using PrefValue = std::variant<int, std::string>;

class PrefStore {
public:
    virtual ~PrefStore() = default;

    // A key never written, or holding a string, reads as `defaultValue` (the latter is logged).
    int getInt(const std::string& key, int defaultValue = 0) const;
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
};

// A store that forgets everything when it goes away: tests and throw-away runs.
class MemoryPrefs final : public PrefStore {
protected:
    void persist(const std::string&, const PrefValue&) override {}
};

}  // namespace engine
