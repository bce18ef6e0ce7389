// The level-complete coin claim on its real scene: the frozen game behind it, the buttons that open
// after the entrance, the count-down that moves exactly the coins earned, the double by a rewarded
// ad, the next level stored and the scene at `scenindex` loaded.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ui.h"
#include "game/results/LevelCompletePolicies.h"
#include "game/services/AdsManager.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"
#include "tests/support/service_doubles.h"

namespace game {
namespace {

// Opens the level-complete panel in its own scene and plays it through: `open` seeds the store,
// loads the scene and presents the figures, then the tests click buttons by object name and run
// frames until the buttons, the purse or the active scene change. The store carries the state: the
// level and coins must be written before the scene loads, and the outcome is read back from the
// same kind of keys. Tests that loop over cases make a fresh world and register the scenes in it
// again before each case.
class LevelCompleteTest : public testing_support::ServicesTest {
protected:
    LevelCompleteTest() { scenes::registerAll(*world); }

    // The claim for level `level` (1-25) earning `earned`, with `coins` in the purse.
    LevelCompletePolicies* open(int level, int earned, int coins, int step = 5) {
        // The stored level counts from 0 while `levelpoints` is indexed by the level number
        // itself: level 3 is stored as 2, but its earnings go into slot 3.
        write(*prefs, keys::ELevelNumber, level - 1);
        write(*prefs, keys::Coin, coins);
        world->loadSceneNow(scenes::LevelComplete);
        auto* claim = world->find("LevelCompletePanel")->getComponent<LevelCompletePolicies>();
        claim->levelpoints[static_cast<std::size_t>(level)] = earned;
        claim->incdcrement = step;
        // Runs after the earnings and the step are replaced, so the panel presents these figures
        // and not the ones it loaded with.
        claim->setValues();
        frames(1);
        return claim;
    }
    engine::Button* button(const char* name) { return world->find(name)->getComponent<engine::Button>(); }
    std::string text(const char* name) { return world->find(name)->getComponent<engine::Text>()->text; }
    // Every value the purse takes until the scene changes, after a click on `what`.
    std::vector<int> countAfter(const char* what) {
        EXPECT_TRUE(runUntil([&] { return button(what)->interactable; }, 3.0));
        EXPECT_EQ(world->click(what), "");
        std::vector<int> seen;
        // Only changes are recorded, so frames in which the balance stands still add nothing, and
        // the first entry is the purse before any coin moves. The purse is read before the scene
        // is checked, so the final value is kept even when it arrives in the frame that leaves the
        // scene.
        runUntil([&] {
            const int c = read(*prefs, keys::Coin);
            if (seen.empty() || seen.back() != c) seen.push_back(c);
            return world->activeSceneName() != scenes::LevelComplete;
        }, 20.0);
        return seen;
    }
};

TEST_F(LevelCompleteTest, TheCountMovesExactlyTheCoinsEarnedInStepsOfItsIncrement) {
    struct Case {
        int earned, step;
        std::vector<int> purse;  // from 500
    };
    // The last step is cut to what remains: 12 in steps of 5 pays 5, 5 and 2, ending at 512 rather
    // than 515. A step larger than the earnings pays them at once, and earning 0 leaves the purse
    // at 500 yet still moves on.
    for (const Case& c : {Case{12, 5, {500, 505, 510, 512}}, Case{10, 5, {500, 505, 510}}, Case{7, 10, {500, 507}},
                          Case{0, 5, {500}}}) {
        SCOPED_TRACE(c.earned);
        freshWorld();
        scenes::registerAll(*world);
        open(3, c.earned, 500, c.step);
        EXPECT_EQ(world->time().timeScale, 0.0f) << "the game behind the panel is frozen";
        EXPECT_EQ(countAfter("claimbtn"), c.purse);
        EXPECT_TRUE(transcriptHas("coins claimed: " + std::to_string(c.earned) + "; total " + std::to_string(500 + c.earned)));
        EXPECT_EQ(world->activeSceneName(), world->buildList()[2]) << "scenindex 2";
    }
}

TEST_F(LevelCompleteTest, TheButtonsOpenAfterTheEntranceAndTheClaimASecondLater) {
    open(1, 100, 0);
    EXPECT_FALSE(button("claimbtn")->interactable);
    EXPECT_FALSE(button("doublecoinsbtn")->interactable);
    EXPECT_EQ(text("earnedcoinstxt"), "100");
    EXPECT_EQ(text("totalcoinstxt"), "0");
    ASSERT_TRUE(runUntil([&] { return button("doublecoinsbtn")->interactable; }, 2.0));
    // Measured in unscaled time, because the time scale is 0 behind this panel and game time would
    // show no difference.
    const double opened = world->time().unscaledTime;
    EXPECT_FALSE(button("claimbtn")->interactable);
    ASSERT_TRUE(runUntil([&] { return button("claimbtn")->interactable; }, 2.0));
    EXPECT_NEAR(world->time().unscaledTime - opened, 1.0, 0.05);
    // A second press while the count runs pays nothing more.
    world->click("claimbtn");
    frames(1);
    // Calls the handler directly, past the button, so the handler itself has to ignore the repeat.
    world->call("LevelCompletePanel", "claim_btn_pressed", {});
    ASSERT_TRUE(runUntil([&] { return world->activeSceneName() != scenes::LevelComplete; }, 10.0));
    EXPECT_EQ(read(*prefs, keys::Coin), 100);
}

TEST_F(LevelCompleteTest, TheDoubleCountsTwiceTheEarnedCoinsAfterTheRewardedVideo) {
    // The ads scene runs first so that a rewarded video can be asked for and filled once the claim
    // is open.
    world->loadSceneNow(scenes::Adsinitialization);
    frames(2);
    open(2, 12, 500);
    seconds(1.1);  // the reward listener subscribes 1 s after it is shown
    ASSERT_TRUE(runUntil([&] { return button("doublecoinsbtn")->interactable; }, 2.0));
    world->click("doublecoinsbtn");
    frames(1);
    EXPECT_TRUE(world->find("LevelCompletePanel")->getComponent<LevelCompletePolicies>()->rewardVideoAsked());
    auto video = ads().fill(engine::AdFormat::Rewarded);
    // Filling the request is not expected to show the video at once, so time passes before `shown`
    // is checked.
    seconds(5.1);
    ASSERT_TRUE(video && video->shown);
    video->watchToEnd();
    frames(2);
    EXPECT_EQ(text("earnedcoinstxt"), "12") << "the undoubled amount, first";
    EXPECT_FALSE(button("claimbtn")->interactable);
    ASSERT_TRUE(runUntil([&] { return world->activeSceneName() != scenes::LevelComplete; }, 10.0));
    // 500 plus twice 12. The claim button stayed closed during the count, so the plain 12 is not
    // added on top.
    EXPECT_EQ(read(*prefs, keys::Coin), 524);
}

TEST_F(LevelCompleteTest, TheNextLevelIsStoredUpToTheLastAndReplayingAnOldLevelTakesNoProgressBack) {
    struct Case {
        int level, stored, after;
    };
    // A win stores the level after it, but no more than 25 and never less than is stored: 3 gives
    // 4, 25 stays 25, and replaying 2 with 7 stored leaves 7.
    for (const Case c : {Case{3, 3, 4}, Case{25, 25, 25}, Case{2, 7, 7}}) {
        SCOPED_TRACE(c.level);
        freshWorld();
        scenes::registerAll(*world);
        write(*prefs, keys::EUnlockLevel, c.stored);
        open(c.level, 5, 0);
        countAfter("claimbtn");
        EXPECT_EQ(read(*prefs, keys::EUnlockLevel), c.after);
    }
}

TEST_F(LevelCompleteTest, WithoutANetworkOnlyThePlainClaimIsOffered) {
    device().reachable = false;
    open(1, 20, 0);
    seconds(2.0);
    EXPECT_FALSE(button("doublecoinsbtn")->interactable);
    EXPECT_TRUE(button("claimbtn")->interactable);
    // Two seconds of frames have run offline by now, so a line logged per frame would push this
    // count far above 1.
    int lines = 0;
    for (const auto& r : log.records()) lines += r.message == "not internet availale";
    EXPECT_EQ(lines, 1) << "once for the outage, not every frame";
}

}  // namespace
}  // namespace game
