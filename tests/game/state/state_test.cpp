// The saved keys as a fresh installation and later runs read them, and the scene list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "game/state/keys.h"
#include "game/state/scenes.h"
#include "tests/support/world_fixture.h"

using testing_support::WorldTest;

namespace {

// Each read goes to an empty store, so what comes back is the key's default, or the reader's own
// where one is passed, as with Mode.
TEST(SavedKeys, FreshInstallationReadsEveryDefault) {
    engine::MemoryPrefs prefs;
    EXPECT_EQ(game::read(prefs, game::keys::Coin), 0);
    EXPECT_EQ(game::read(prefs, game::keys::Mode, 1), 1) << "a reader may pass its own default";
    EXPECT_EQ(game::read(prefs, game::keys::Enemy1), "");
    // An unset switch is not "On": music stays off until the first run of the menu writes it.
    EXPECT_NE(game::read(prefs, game::keys::Music), "On");
    // Neither "On" nor "Off" is stored yet, so code that tests for one of them must not take a
    // mismatch to mean the other.
    EXPECT_NE(game::read(prefs, game::keys::Music), "Off");
    for (const auto& key : game::keys::WrestlerPrices) EXPECT_EQ(game::read(prefs, key), 0) << key.name;
}

// The switch holds text and its first-run flag a number. Under one shared name the second write
// would overwrite the first.
TEST(SavedKeys, SwitchesAndFirstRunFlagsAreDifferentKeys) {
    engine::MemoryPrefs prefs;
    game::write(prefs, game::keys::Music, "On");
    game::write(prefs, game::keys::MusicFirstRun, 1);
    EXPECT_EQ(game::read(prefs, game::keys::Music), "On");
    EXPECT_EQ(game::read(prefs, game::keys::MusicFirstRun), 1);
    game::write(prefs, game::keys::CoinsShown, 40);
    EXPECT_EQ(game::read(prefs, game::keys::Coin), 0) << "\"coins\" is not \"Coin\"";
}

// The stored number is held between 1 and 25 when read: 0 and -3 give 1, 7 stays 7, and 26 and 40
// give 25. Level 1 is thus open on a fresh installation, and a count past the last level can't
// become an index out of range.
TEST(SavedKeys, UnlockedLevelsReadAsAnIndexBound) {
    const std::vector<std::pair<int, int>> cases{{0, 1}, {1, 1}, {7, 7}, {25, 25}, {26, 25}, {40, 25}, {-3, 1}};
    for (const auto& [stored, read] : cases) {
        // A new store for each case, so no value is left over from the one before.
        engine::MemoryPrefs prefs;
        game::write(prefs, game::keys::EUnlockLevel, stored);
        EXPECT_EQ(game::unlockedLevels(prefs), read) << "stored " << stored;
        // The limit applies to the result only; reading must not write the limited number back.
        EXPECT_EQ(game::read(prefs, game::keys::EUnlockLevel), stored) << "the stored value itself is untouched";
    }
}

// Roster index 0 and indices past 9 have no price key, so a caller has to test the result before
// using it.
TEST(SavedKeys, WrestlerPriceKeysCoverRosterOneToNineOnly) {
    EXPECT_FALSE(game::keys::wrestlerPriceKey(0));
    EXPECT_FALSE(game::keys::wrestlerPriceKey(10));
    EXPECT_FALSE(game::keys::wrestlerPriceKey(-1));
    // The set drops duplicates, so a size of 9 proves that no two wrestlers share a saved price.
    std::set<std::string_view> names;
    for (int i = 1; i <= 9; ++i) {
        ASSERT_TRUE(game::keys::wrestlerPriceKey(i));
        names.insert(game::keys::wrestlerPriceKey(i)->name);
    }
    EXPECT_EQ(names.size(), 9u);
    EXPECT_EQ(game::keys::wrestlerPriceKey(1)->name, "Big");
    EXPECT_EQ(game::keys::wrestlerPriceKey(9)->name, "Mirdu");
    EXPECT_EQ(game::keys::WrestlerFirstRunPrices.back(), 10000);
}

TEST_F(WorldTest, BuildListStartsWithTheStartUpSceneAndHoldsEverySceneOnce) {
    game::scenes::registerAll(*world);
    const auto& list = world->buildList();
    ASSERT_EQ(list.size(), game::scenes::kBuildList.size());
    EXPECT_EQ(list[0], "Startup");
    EXPECT_EQ(list[2], "MainMenu") << "the coin-claim screen goes to index 2 by default";
    // A set of the same size as the list means that no scene is registered twice.
    const std::set<std::string> unique(list.begin(), list.end());
    EXPECT_EQ(unique.size(), list.size());
    for (const char* name : {"Adsinitialization", "Splash", "MainMenu", "Character Selection", "Modes Selection",
                             "Level Selection", "Loading", "GamePlay"})
        EXPECT_TRUE(unique.count(name)) << name;
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// The comparison works both ways: an empty scene must announce itself in the transcript, and a
// built one must not.
TEST_F(WorldTest, EveryUnbuiltSceneSaysSoWhenLoaded) {
    game::scenes::registerAll(*world);
    for (const auto& name : world->buildList()) {
        world->loadScene(name);
        // The active scene is read only after a frame, which gives the requested load time to
        // happen.
        frames(1);
        EXPECT_EQ(world->activeSceneName(), name);
        EXPECT_EQ(transcriptHas("scene \"" + name + "\" is empty"), world->sceneIsEmpty(name)) << name;
    }
    // Without this the loop would also pass if no scene at all had been built.
    EXPECT_FALSE(world->sceneIsEmpty("GamePlay"));
}

}  // namespace
