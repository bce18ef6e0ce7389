#pragma once
// The saved game in the browser: every key and value as one JSON document in a named entry of the
// page's persistent storage (localStorage), rewritten on every change, so a reload loses nothing.
// A missing entry starts a fresh store; one that is not a store of ours is kept aside under
// "<entry>.broken-<time>" and a fresh store is started. Each says so in one log line.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/prefs.h"

namespace app::web {

// Named text entries that outlive the page.
class TextStorage {
public:
    virtual ~TextStorage() = default;
    virtual std::optional<std::string> read(const std::string& name) = 0;
    // False when the entry could not be written (storage full or refused).
    virtual bool write(const std::string& name, const std::string& text) = 0;
};

inline constexpr const char* kPrefsEntry = "wrestle.prefs";

class StoragePrefs final : public engine::PrefStore {
public:
    // `stamp` names the moment a broken entry is kept aside under (milliseconds since 1970).
    StoragePrefs(std::shared_ptr<TextStorage> storage, std::function<long long()> stamp,
                 std::string entry = kPrefsEntry);

    // The document that holds `values`.
    static std::string encode(const std::map<std::string, engine::PrefValue>& values);
    // The values of a document, or nothing when it is not one of ours; `problem` says why.
    static std::optional<std::map<std::string, engine::PrefValue>> decode(const std::string& text, std::string& problem);

protected:
    void persist(const std::string& key, const engine::PrefValue& value) override;

private:
    std::shared_ptr<TextStorage> storage_;
    std::string entry_;
    bool writeFailed_ = false;  // reported once, then play goes on in memory
};

}  // namespace app::web
