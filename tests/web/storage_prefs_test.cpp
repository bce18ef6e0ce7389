// The browser's saved game: a reload keeps every key, and an entry that is missing, is not ours or
// cannot be written starts or goes on afresh with one log line and loses what was there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/web/storage_prefs.h"
#include "engine/core/log.h"

using app::web::StoragePrefs;
using testing::ElementsAre;
using testing::Pair;

namespace {

// The page's storage as a map; it can be told to refuse writes.
class MapStorage final : public app::web::TextStorage {
public:
    std::map<std::string, std::string> entries;
    bool refuse = false;
    int writes = 0;
    std::optional<std::string> read(const std::string& name) override {
        auto it = entries.find(name);
        // A missing entry is nullopt, which keeps it distinct from an entry holding empty text.
        if (it == entries.end()) return std::nullopt;
        return it->second;
    }
    bool write(const std::string& name, const std::string& text) override {
        ++writes;
        // A refused write leaves the old entry as it was.
        if (refuse) return false;
        entries[name] = text;
        return true;
    }
};

// Each open() makes a new store over the same MapStorage, so a second call stands for a page
// reload. The log capture spans the whole test and sees the messages of every store opened in it.
class StoragePrefsTest : public testing::Test {
protected:
    std::unique_ptr<StoragePrefs> open() {
        // The fixed clock makes the name of a set-aside entry predictable: it ends in
        // 1700000000123.
        return std::make_unique<StoragePrefs>(storage, [] { return 1700000000123LL; });
    }
    std::shared_ptr<MapStorage> storage = std::make_shared<MapStorage>();
    engine::LogCapture log;
};

TEST_F(StoragePrefsTest, AReloadReadsBackEveryKeyAsItWasLastWritten) {
    {
        // The inner block destroys the first store before the second opens, so the values can come
        // back only through the storage.
        auto prefs = open();
        EXPECT_TRUE(log.contains("No saved game")) << "a first visit says it starts fresh";
        prefs->setInt("Coins", 250);
        // The quotes need escaping in JSON, and \xc3\xa9 is one character in two UTF-8 bytes; both
        // must survive the round trip.
        prefs->setString("PlayerName", "Duke \"Quote\" \xc3\xa9");
        prefs->setInt("Level", -3);
        prefs->setInt("Coins", 300);
        // The largest 32-bit int, the upper edge of what must be accepted.
        prefs->setInt("Big", 2147483647);
    }
    EXPECT_EQ(storage->entries.count(app::web::kPrefsEntry), 1u);
    auto again = open();
    // ElementsAre also checks the order, here by key, and that Coins appears once, with the later
    // 300 rather than 250.
    EXPECT_THAT(again->all(), ElementsAre(Pair("Big", engine::PrefValue(2147483647)), Pair("Coins", engine::PrefValue(300)),
                                          Pair("Level", engine::PrefValue(-3)),
                                          Pair("PlayerName", engine::PrefValue("Duke \"Quote\" \xc3\xa9"))));
    EXPECT_EQ(log.records().size(), 1u) << "only the first visit is worth a line";
}

TEST_F(StoragePrefsTest, AnEntryThatIsNotASavedGameIsKeptAsideAndPlayStartsAfresh) {
    struct Case {
        const char* label;
        std::string text;
    };
    // The cases run from text that does not parse, through a wrong shape or version, to single
    // values of an unsupported type. 4294967296 is 2^32, which would turn into 0 if it were cut to
    // 32 bits instead of rejected.
    const Case cases[] = {
        {"not JSON", "{\"format\": \"wrestle-prefs\", \"values\": {\"Coins\": 2"},
        {"another document", R"({"Coins": 250})"},
        {"an unknown version", R"({"format": "wrestle-prefs", "version": 9, "values": {}})"},
        {"values not an object", R"({"format": "wrestle-prefs", "version": 1, "values": [1]})"},
        {"a fractional value", R"({"format": "wrestle-prefs", "version": 1, "values": {"Coins": 2.5}})"},
        {"an integer past an int", R"({"format": "wrestle-prefs", "version": 1, "values": {"Coins": 4294967296}})"},
        {"a boolean value", R"({"format": "wrestle-prefs", "version": 1, "values": {"Sound": true}})"},
    };
    for (const Case& c : cases) {
        // Replacing the whole map also drops the copy set aside by the previous case, which has
        // the same name because the clock is fixed.
        storage->entries = {{app::web::kPrefsEntry, c.text}};
        // A capture per case, so the count of one below covers this case alone.
        engine::LogCapture heard;
        auto prefs = open();
        EXPECT_TRUE(prefs->all().empty()) << c.label;
        EXPECT_EQ(storage->entries["wrestle.prefs.broken-1700000000123"], c.text) << c.label << ": kept as it was";
        // ASSERT rather than EXPECT, since the next lines index record 0.
        ASSERT_EQ(heard.records().size(), 1u) << c.label;
        EXPECT_EQ(heard.records()[0].level, engine::LogLevel::Warning) << c.label;
        EXPECT_THAT(heard.records()[0].message, testing::HasSubstr("wrestle.prefs.broken-1700000000123")) << c.label;

        prefs->setInt("Coins", 10);
        EXPECT_EQ(open()->getInt("Coins"), 10) << c.label << ": the fresh store is a good one";
    }
}

// With writes refused the copy cannot be made, so the original entry is the sole one left and
// opening must not replace it.
TEST_F(StoragePrefsTest, ABrokenEntryThatCannotBeKeptAsideIsNotOverwrittenAtOnce) {
    storage->entries = {{app::web::kPrefsEntry, "garbage"}};
    storage->refuse = true;
    auto prefs = open();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "could not be kept"));
    EXPECT_EQ(storage->entries[app::web::kPrefsEntry], "garbage");
}

TEST_F(StoragePrefsTest, AStorageThatRefusesWritesIsReportedOnceAndPlayGoesOnInMemory) {
    auto prefs = open();
    storage->refuse = true;
    prefs->setInt("Coins", 1);
    prefs->setInt("Coins", 2);
    prefs->setString("Name", "x");
    EXPECT_EQ(prefs->getInt("Coins"), 2);
    // Three sets during the refusal add up to one Error record, while reads still give the latest
    // value, 2.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);

    storage->refuse = false;
    // Setting Coins alone must bring Name back too, so a write that succeeds has to carry every
    // value held in memory, not just the changed key.
    prefs->setInt("Coins", 3);
    EXPECT_EQ(open()->getInt("Coins"), 3) << "once the storage takes writes again, everything is saved";
    EXPECT_EQ(open()->getString("Name"), "x");
}

}  // namespace
