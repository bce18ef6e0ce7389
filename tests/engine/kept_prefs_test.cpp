// The saved game's integer reads kept between changes: after every kind of change to the store,
// a kept read answers as a fresh look-up does, warnings included.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace engine {
namespace {

// A store that can take in a whole new set of values at once, as a store that reads its file does.
class ReloadingPrefs final : public PrefStore {
public:
    void reload(std::map<std::string, PrefValue> values) {
        values_ = std::move(values);
        valuesReplaced();
    }

protected:
    void persist(const std::string&, const PrefValue&) override {}
};

TEST(KeptPrefReads, AnswerAsAFreshReadAfterEveryChange) {
    ReloadingPrefs store;
    store.setInt("Coin", 500);
    store.setInt("Mode", 2);
    // One buffer that names different keys in turn: the same characters' place, another key.
    std::string reused = "Coin";
    struct Read {
        std::function<std::string_view()> key;
        int defaultValue;
    };
    const std::vector<Read> reads = {
        {[] { return std::string_view("Coin"); }, 0},
        {[] { return std::string_view("Coin"); }, -1},
        {[] { return std::string_view("Mode"); }, 0},
        {[] { return std::string_view("Never"); }, 7},
        {[] { return std::string_view("Never"); }, 8},
        {[&] { return std::string_view(reused); }, 0},
    };
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"nothing yet", [] {}},
        {"the key read is written", [&] { store.setInt("Coin", 120); }},
        {"another key is written", [&] { store.setInt("Mode", 3); }},
        {"a string is written under the key", [&] { store.setString("Coin", "many"); }},
        {"the key holds a number again", [&] { store.setInt("Coin", 40); }},
        {"a key read as missing appears", [&] { store.setInt("Never", 1); }},
        {"the reused buffer names another key", [&] { reused = "Mode"; }},
        {"the buffer names a missing key", [&] { reused = "Gone"; }},
        {"the store takes in other values", [&] { store.reload({{"Coin", 9}, {"Gone", 4}}); }},
        {"the buffer names the first key again", [&] { reused = "Coin"; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        for (const Read& r : reads) {
            const std::string key(r.key());
            SCOPED_TRACE(key);
            // Twice: the first may fill the kept answer, the second is served from it.
            for (int look = 0; look < 2; ++look) {
                int expected = 0, freshWarnings = 0;
                {
                    LogCapture fresh;
                    expected = store.getInt(key, r.defaultValue);
                    freshWarnings = fresh.count(LogLevel::Warning);
                }
                LogCapture kept;
                EXPECT_EQ(store.keptInt(r.key(), r.defaultValue), expected) << "look " << look;
                EXPECT_EQ(kept.count(LogLevel::Warning), freshWarnings) << "a string under the key is warned about at every read";
            }
        }
    }
}

}  // namespace
}  // namespace engine
