// The selection screens on their real scenes, from a fresh install's first-run defaults: the
// wrestler choice (buying, the rewarded unlock, the preview camera), the mode choice with its locks,
// the level ladder and its scroll, and Back on each of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/sim/animator.h"
#include "engine/ui/ui.h"
#include "game/menus/CameraManager.h"
#include "game/menus/CharacterSelection.h"
#include "game/menus/Levels.h"
#include "game/services/AdsManager.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"
#include "tests/support/service_doubles.h"

namespace game {
namespace {

using engine::GameObject;

// Opens the menu scenes one after another on a single world, clicks their objects by name, and
// checks the stored keys, what is visible, the transcript and the reported events. The constructor
// passes through the main menu first, so tests start with 500 coins and the first-run prices
// unless a fixture turns that off. A test changes the store before it opens the screen that should
// react to it. The reward tests must also open the ads scene beforehand, because the unlock
// buttons need the AdsManager it brings up.
class SelectionTest : public testing_support::ServicesTest {
protected:
    // Registration has to come first, since open() loads a scene by its name.
    explicit SelectionTest(bool firstRun = true) {
        scenes::registerAll(*world);
        // The first run of the main menu writes the prices, the coins and the sound switches.
        if (firstRun) open(scenes::MainMenu);
    }
    void open(std::string_view scene) {
        world->loadSceneNow(scene);
        frames(1);
    }
    // The ASSERT ends only this helper: after a failed click the frame is skipped, but the calling
    // test carries on.
    void click(const std::string& name) {
        ASSERT_EQ(world->click(name), "") << name;
        frames(1);
    }
    // find() passes over inactive objects, so false means hidden or absent, without telling which.
    bool shown(const std::string& name) const { return world->find(name) != nullptr; }
    int coins() const { return read(*prefs, keys::Coin); }
    // Dereferences the key lookup unchecked, so it may be asked only about a wrestler that has a
    // price key.
    int price(int wrestler) const { return read(*prefs, *keys::wrestlerPriceKey(wrestler)); }
    // Looks at inactive labels too. A missing label yields a marked string with its name instead
    // of a null access, so the failed comparison says which one is absent.
    std::string text(const std::string& name) const {
        const GameObject* o = world->findIncludingInactive(name);
        const auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text " + name + ">";
    }
    // Loads that happen within `limit` seconds end in `scene`.
    bool reaches(std::string_view scene, double limit = 3.0) {
        return runUntil([&] { return world->activeSceneName() == scene; }, limit);
    }
};

// ---------------------------------------------------------------- character selection

TEST_F(SelectionTest, AFreshInstallShowsEveryLockButTheFreeWrestlersAndRefusesABuyItCannotPay) {
    open(scenes::CharacterSelection);
    // The amounts below build on this figure: 500 coins against a price of 1200 is what makes the
    // purchase fail.
    ASSERT_EQ(coins(), 500);
    EXPECT_FALSE(shown("BuyButton0"));
    // Wrestler 0 is the free one; the other nine each carry a buy plate.
    for (int i = 1; i < 10; ++i) EXPECT_TRUE(shown("BuyButton" + std::to_string(i))) << i;
    EXPECT_EQ(text("coin"), " 500");
    EXPECT_EQ(text("Characters1"), " 1200");
    // The button under the preview depends on ownership: an owned wrestler shows nextButton and a
    // locked one shows buy, never both.
    EXPECT_TRUE(shown("nextButton"));
    EXPECT_FALSE(shown("buy"));
    EXPECT_TRUE(shown("SelectedCh0"));

    click("Tile1");
    EXPECT_TRUE(shown("SelectedCh1"));
    EXPECT_FALSE(shown("SelectedCh0"));
    EXPECT_TRUE(shown("buy"));
    EXPECT_FALSE(shown("nextButton"));
    click("buy");
    EXPECT_TRUE(shown("NotEnoughCashPanel"));
    // The refusal panel switches the canvas to overlay, and closing it must put camera mode back,
    // as checked at the end.
    EXPECT_EQ(world->find("Canvas")->getComponent<engine::Canvas>()->renderMode, engine::RenderMode::Overlay);
    EXPECT_EQ(coins(), 500);
    EXPECT_EQ(price(1), 1200);
    EXPECT_TRUE(transcriptHas("not enough coins for wrestler 1: 500 of 1200"));

    click("NotEnoughCashPanelBack");
    EXPECT_FALSE(shown("NotEnoughCashPanel"));
    EXPECT_EQ(world->find("Canvas")->getComponent<engine::Canvas>()->renderMode, engine::RenderMode::Camera);
}

TEST_F(SelectionTest, BuyingWithExactlyEnoughCoinsOwnsTheWrestlerAndLeavesNoCoins) {
    // Exactly the price of wrestler 3, to test the boundary: 2000 - 2000 leaves 0 and the purchase
    // still goes through.
    write(*prefs, keys::Coin, 2000);
    open(scenes::CharacterSelection);
    click("Tile3");  // "P5", 2000 coins
    ASSERT_TRUE(shown("BuyButton3"));
    click("buy");
    EXPECT_EQ(coins(), 0);
    // A price of 0 is how the store marks a wrestler as owned.
    EXPECT_EQ(price(3), 0);
    EXPECT_FALSE(shown("NotEnoughCashPanel"));
    // click() has already run one frame; the plate may need this second one to notice the new
    // price.
    frames(1);
    EXPECT_FALSE(shown("BuyButton3")) << "the plate goes at the next frame";
    EXPECT_TRUE(shown("nextButton"));
    EXPECT_FALSE(shown("buy"));
    EXPECT_EQ(text("Characters3"), " 0");
    EXPECT_EQ(text("coin"), " 0");
    // One coin short of the next one is refused.
    write(*prefs, keys::Coin, 2499);
    // 2499 coins against 2500: the refusal must leave both the coins and the price as they were.
    click("Tile4");
    click("buy");
    EXPECT_EQ(coins(), 2499);
    EXPECT_EQ(price(4), 2500);
    EXPECT_TRUE(shown("NotEnoughCashPanel"));
}


TEST_F(SelectionTest, TheRewardedUnlockOwnsTheWrestlerOnShowWithoutTakingCoins) {
    // Brings up the AdsManager, which must still be there after the next scene has loaded.
    open(scenes::Adsinitialization);
    frames(2);
    ASSERT_NE(AdsManager::Instance.get(), nullptr);
    open(scenes::CharacterSelection);
    seconds(1.1);  // the reward listener subscribes 1 s after it is shown
    click("Tile6");
    click("RewardUnlockButton");
    // Answers the pending request for a rewarded video; the returned handle lets the test see when
    // it is shown and play it out.
    auto video = ads().fill(engine::AdFormat::Rewarded);
    seconds(5.1);
    ASSERT_TRUE(video->shown);
    EXPECT_EQ(price(6), 5000) << "nothing before the video is watched";
    // The reward comes from watching to the end, and the two frames after it let the unlock reach
    // the store. The price drops from 5000 to 0 while the 500 coins stay untouched.
    video->watchToEnd();
    frames(2);
    EXPECT_EQ(price(6), 0);
    EXPECT_EQ(coins(), 500);
    EXPECT_TRUE(transcriptHas("wrestler 6 unlocked by a reward"));
    frames(1);
    EXPECT_FALSE(shown("BuyButton6"));
    EXPECT_TRUE(shown("nextButton"));
}

// A store that never met the main menu.
class UnsetPricesTest : public SelectionTest {
protected:
    // Skips the main menu, so no prices or coins have been written when a test begins.
    UnsetPricesTest() : SelectionTest(false) {}
};

TEST_F(UnsetPricesTest, AnUnsetPriceCountsAsOwnedWhileItsLabelShowsTheFirstRunPrice) {
    // One price is written for contrast: wrestler 2 stays locked behind its plate, while wrestler
    // 9, with no stored price, can be selected although its label still reads 10000.
    write(*prefs, *keys::wrestlerPriceKey(2), 1500);
    open(scenes::CharacterSelection);
    EXPECT_EQ(text("Characters9"), " 10000");
    EXPECT_FALSE(shown("BuyButton9"));
    click("Tile9");
    EXPECT_TRUE(shown("nextButton"));
    EXPECT_FALSE(shown("buy"));
    EXPECT_TRUE(shown("BuyButton2"));
}

TEST_F(SelectionTest, ARewardedUnlockWhileTheFreeWrestlerIsOnShowChangesNothing) {
    open(scenes::CharacterSelection);
    // Compares the whole store and not one price, so a stray write to any key would be caught.
    const auto before = prefs->all();
    CharacterSelection::instance.get()->Unlock_Rewarded_Char();
    EXPECT_EQ(prefs->all(), before);
}

TEST_F(SelectionTest, SelectStoresTheWrestlerAndTheSecondStepLeadsToTheLadderOneAndAHalfSecondsLater) {
    open(scenes::CharacterSelection);
    click("Tile0");
    click("nextButton");
    EXPECT_EQ(read(*prefs, keys::PlayerID), 0);
    EXPECT_TRUE(shown("loadingWithBigBanner"));
    EXPECT_TRUE(shown("ModeSelectionPanel"));
    // The second step's button stays hidden until a mode is chosen, so SinglePlayerMode has to be
    // clicked before nextBtn.
    EXPECT_FALSE(shown("nextBtn"));
    // The full list is compared, so the first step must report this event once and nothing else.
    EXPECT_EQ(analytics_->names(), std::vector<std::string>{"Character_btn_click"});
    seconds(5.0);
    EXPECT_FALSE(shown("loadingWithBigBanner"));
    click("SinglePlayerMode");
    EXPECT_TRUE(shown("glow_Images_Mode0"));
    click("nextBtn");
    EXPECT_TRUE(shown("loadingWithBigBanner2"));
    // Together with the 0.3 s limit below this brackets the delay: no change of scene at 1.4 s,
    // and the ladder by about 1.7 s.
    seconds(1.4);
    EXPECT_EQ(world->activeSceneName(), scenes::CharacterSelection);
    EXPECT_TRUE(reaches(scenes::LevelSelection, 0.3));
}

TEST_F(SelectionTest, ThePreviewPerformsItsShowcaseAndTheCameraVisitsItsPresetsFromEachTarget) {
    open(scenes::CharacterSelection);
    click("Tile2");
    const auto* body = world->find("Wrestler2")->getComponent<engine::Animator>();
    EXPECT_FALSE(body->getBool("Combo"));
    seconds(0.5);
    EXPECT_TRUE(body->getBool("Combo")) << "0.45 s after it is shown";
    // The flag is only a request to the animator; a little more time lets it move into a Taunt
    // state.
    seconds(0.1);
    EXPECT_TRUE(body->getCurrentAnimatorStateInfo().name().starts_with("Taunt"));

    auto* camera = world->find("Main Camera")->getComponent<CameraManager>();
    std::vector<int> visited;
    // Starts from the camera's last target, which the first tween must take as its origin; each
    // later pass expects the target of the tween before it.
    engine::vec3 from = camera->lastToPos;
    for (int click = 0; click < 4; ++click) {
        // The loop variable hides the fixture's click helper, so the click and its frame are
        // written out here.
        world->click("CameraButton");
        frames(1);
        const auto* tween = world->find("Main Camera")->getComponent<engine::TweenPosition>();
        ASSERT_NE(tween, nullptr);
        testing_support::expectNear(tween->from, from);  // the previous target, even mid-move
        visited.push_back(camera->counter);
        from = tween->to;
        seconds(0.3);
    }
    // The counter moves on before the camera does and wraps after 2, so four clicks visit 1, 2, 0
    // and 1.
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1}));
}

// ---------------------------------------------------------------- mode selection

TEST_F(SelectionTest, TheFirstVisitLocksMediumAndHardAndALockedModeIsRefused) {
    open(scenes::ModesSelection);
    // Opening the screen for the first time writes 5 for both modes, which locks them; the next
    // test shows that a stored 1 leaves Medium open.
    EXPECT_EQ(read(*prefs, keys::MUnlock), 5);
    EXPECT_EQ(read(*prefs, keys::HUnlock), 5);
    EXPECT_EQ(read(*prefs, keys::Mode), 1);
    EXPECT_TRUE(shown("m_Lock"));
    EXPECT_TRUE(shown("h_Lock"));
    EXPECT_TRUE(shown("selector0"));
    for (const char* locked : {"Medium", "Hard", "Hell"}) {
        SCOPED_TRACE(locked);
        click(locked);
        // A further frame gives a wrongly accepted click time to change the scene before the
        // checks.
        frames(1);
        EXPECT_EQ(world->activeSceneName(), scenes::ModesSelection);
        EXPECT_EQ(read(*prefs, keys::Mode), 1);
        EXPECT_TRUE(shown("selector0")) << "the highlight stays on Easy";
    }
    EXPECT_TRUE(transcriptHas("mode refused: Medium is locked"));
    click("Easy");
    EXPECT_TRUE(reaches(scenes::LevelSelection, 0.1));
}

TEST_F(SelectionTest, AnOpenedMediumIsChosenAndAStoredUnlockIsNotOverwritten) {
    // Stored before the visit, so the first-visit defaults may fill in only what is missing:
    // Medium keeps its 1, while Hard, still unset, ends up locked.
    write(*prefs, keys::MUnlock, 1);
    open(scenes::ModesSelection);
    EXPECT_EQ(read(*prefs, keys::MUnlock), 1);
    EXPECT_FALSE(shown("m_Lock"));
    EXPECT_TRUE(shown("h_Lock"));
    click("Medium");
    EXPECT_TRUE(transcriptHas("mode chosen: 2"));
    EXPECT_TRUE(reaches(scenes::LevelSelection, 0.1));
    EXPECT_EQ(read(*prefs, keys::Mode), 1) << "the ladder plays Easy whatever was chosen";
}

// ---------------------------------------------------------------- level selection

GameObject* lockOf(engine::World& w, int level) {
    // Relies on the order of a tile's children: the lock is the third child, and the reward marker
    // is in turn the second child of the lock. The tile must exist, as the lookup isn't checked.
    return &w.findIncludingInactive("Level" + std::to_string(level))->transform().child(2)->gameObject();
}
// Shown to the player: an open tile's lock, marker and all, is hidden.
bool markerShown(engine::World& w, int level) {
    return lockOf(w, level)->transform().child(1)->gameObject().activeInHierarchy();
}

TEST_F(SelectionTest, TheLadderOpensTheUnlockedLevelsMarksTheFirstLockedOneAndIsHeldTo25) {
    // A stored 0 is raised to 1 and 40 is lowered to 25, and the corrected number is written back
    // to the store.
    struct Case {
        int stored;
        int unlocked;  // after the clamp
    };
    for (const Case c : {Case{0, 1}, Case{4, 4}, Case{25, 25}, Case{40, 25}}) {
        SCOPED_TRACE(c.stored);
        write(*prefs, keys::EUnlockLevel, c.stored);
        open(scenes::LevelSelection);
        EXPECT_EQ(read(*prefs, keys::EUnlockLevel), c.unlocked);
        for (int level = 1; level <= 25; ++level) {
            EXPECT_EQ(lockOf(*world, level)->activeSelf(), level > c.unlocked) << "level " << level;
            // The marker sits on the level right after the last open one: with 4 open it is on
            // level 5. With 25 open it would be on level 26, so no tile shows it.
            EXPECT_EQ(markerShown(*world, level), level == c.unlocked + 1) << "level " << level;
        }
        // The grid opens at the highest open level.
        const auto* content = world->find("content")->getComponent<engine::RectTransform>();
        // The anchors count from zero while levels count from one, so 4 open levels scroll the
        // grid to level_position3.
        const auto* anchor = world->find("level_position" + std::to_string(c.unlocked - 1))->getComponent<engine::RectTransform>();
        EXPECT_EQ(content->anchoredPosition, anchor->anchoredPosition);
        const engine::Rect view = world->find("Easy")->getComponent<engine::RectTransform>()->rect();
        EXPECT_TRUE(view.contains(world->find("Level" + std::to_string(c.unlocked))->getComponent<engine::RectTransform>()->center()));
    }
}

TEST_F(SelectionTest, ChoosingALevelStoresItAndPlayReportsItsNumber) {
    write(*prefs, keys::EUnlockLevel, 4);
    // A leftover choice of another mode, which opening the ladder must reset to 1.
    write(*prefs, keys::Mode, 3);
    open(scenes::LevelSelection);
    EXPECT_EQ(read(*prefs, keys::Mode), 1);
    EXPECT_FALSE(shown("NextBtn"));
    click("Level3");
    // The stored level is zero-based, so Level3 becomes 2.
    EXPECT_EQ(read(*prefs, keys::ELevelNumber), 2);
    EXPECT_EQ(read(*prefs, keys::GamePlay), "Level");
    EXPECT_TRUE(shown("glowIcon2"));
    EXPECT_TRUE(shown("NextBtn"));
    // A locked tile clears the highlight and hides NextBtn but leaves the stored level alone, so
    // the player has to pick an open level again before going on.
    click("Level5");  // locked
    EXPECT_FALSE(shown("NextBtn"));
    EXPECT_EQ(read(*prefs, keys::ELevelNumber), 2);
    EXPECT_FALSE(shown("glowIcon2"));
    click("Level1");
    EXPECT_TRUE(shown("NextBtn"));
    click("NextBtn");
    EXPECT_EQ(read(*prefs, keys::GamePlay), "SinglePlayer");
    EXPECT_EQ(world->activeSceneName(), scenes::Loading);
    // Calling back() on an empty list is undefined, so the test has to stop here if nothing was
    // reported.
    ASSERT_FALSE(analytics_->events.empty());
    const auto& sent = analytics_->events.back();
    EXPECT_EQ(sent.name, "Level Selection");
    ASSERT_EQ(sent.parameters.size(), 1u);
    // The event carries the one-based number: Level1 is stored as 0 and reported as 1.
    EXPECT_EQ(sent.parameters[0].value, engine::AnalyticsValue{std::int64_t{1}});
}

TEST_F(SelectionTest, TheRewardedUnlockOpensTheNextLevelAtOnce) {
    write(*prefs, keys::EUnlockLevel, 4);
    open(scenes::Adsinitialization);
    frames(2);
    open(scenes::LevelSelection);
    seconds(1.1);
    click("RewardUnlock");  // the only marker: on level 5
    auto video = ads().fill(engine::AdFormat::Rewarded);
    seconds(5.1);
    ASSERT_TRUE(video->shown);
    video->watchToEnd();
    frames(2);
    // The scene isn't loaded again: the count goes from 4 to 5, tile 5 loses its lock and the
    // marker moves on to level 6 while the screen stays open.
    EXPECT_EQ(read(*prefs, keys::EUnlockLevel), 5);
    EXPECT_FALSE(lockOf(*world, 5)->activeSelf());
    EXPECT_TRUE(markerShown(*world, 6));
}

TEST_F(SelectionTest, TheLadderScrollsByDragAndByTheWheelWithinItsEnds) {
    open(scenes::LevelSelection);
    auto* content = world->find("content")->getComponent<engine::RectTransform>();
    // The sums below need a start at 0, where the content rests while only the first level is
    // open.
    ASSERT_EQ(content->anchoredPosition.y, 0.0f);
    const engine::vec2 inside = world->find("Easy")->getComponent<engine::RectTransform>()->center();
    world->input().queueScroll(inside, {0.0f, -120.0f});  // turned towards the player: further down the ladder
    frames(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 120.0f);
    // Far more than the ladder's length, so the offset stops at its lower end, which must bring
    // Level25 into the window.
    world->input().queueScroll(inside, {0.0f, -100000.0f});
    frames(1);
    const float bottom = content->anchoredPosition.y;
    EXPECT_GT(bottom, 120.0f);
    EXPECT_TRUE(world->find("Easy")->getComponent<engine::RectTransform>()->rect().contains(
        world->find("Level25")->getComponent<engine::RectTransform>()->center()));
    pointer(engine::PointerPhase::Down, inside);
    // The content follows the pointer one to one: dragging 200 down takes 200 off the offset.
    pointer(engine::PointerPhase::Drag, inside - engine::vec2(0.0f, 200.0f));
    pointer(engine::PointerPhase::Up, inside - engine::vec2(0.0f, 200.0f));
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, bottom - 200.0f);
    // The wheel outside the window moves nothing.
    world->input().queueScroll({60.0f, 360.0f}, {0.0f, 300.0f});
    frames(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, bottom - 200.0f);
}

// ---------------------------------------------------------------- back

TEST_F(SelectionTest, BackOnEachScreenAndTheBackKeyGoWhereTheScreenSays) {
    struct Case {
        std::string_view screen;
        std::string_view back;
    };
    for (const Case c : {Case{scenes::CharacterSelection, scenes::MainMenu}, Case{scenes::ModesSelection, scenes::MainMenu},
                         Case{scenes::LevelSelection, scenes::CharacterSelection}}) {
        SCOPED_TRACE(c.screen);
        open(c.screen);
        click("BackButton");
        EXPECT_EQ(world->activeSceneName(), c.back);
        // BackButton has already left the screen, so it is opened again to try the key from the
        // same place.
        open(c.screen);
        world->input().queueKey("escape", true);
        frames(1);
        // The release gets a frame of its own, so the next case begins with the key up and its
        // press counts as a new one.
        world->input().queueKey("escape", false);
        frames(1);
        EXPECT_EQ(world->activeSceneName(), c.back) << "the back key";
    }
}

}  // namespace
}  // namespace game
