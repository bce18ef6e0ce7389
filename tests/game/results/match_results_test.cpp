// The match's HUD controller on the real match scene: the banner, pause holding the clock at 0,
// the music switch, the level complete and failed flows with the coin count and the road after
// them, the rating prompt's third win, the rewards paid once each, and the revive.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/sim/audio.h"
#include "engine/ui/ui.h"
#include "game/fight/ComboManager.h"
#include "game/fight/User_Stats.h"
#include "game/match/HealthManagerAccordingLevels.h"
#include "game/results/RewardManagerScript.h"
#include "game/results/UI.h"
#include "game/scenes/builders.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"
#include "tests/support/service_doubles.h"

namespace game {
namespace {

// Plays the match scene's `UI` through whole flows: a test writes the store, opens the match at
// the fight, hands over a result through `onLevelComplete` or `onFail` or lets the fight produce
// one, then clicks buttons by name while frames run. What it checks is the stored keys, the
// visible panels, the time scale and the transcript. The store outlives `reopen` but the world
// does not, so keys carry over between cases unless rewritten, and a `UI` reference must be taken
// again after each reopening.
class MatchResultsTest : public testing_support::ServicesTest {
protected:
    MatchResultsTest() { scenes::registerAll(*world); }

    // The match at the fight, with whatever the store holds; its first frame has run.
    UI& openMatch() {
        // The request has to come before the load, since it decides how the scene opens.
        scenes::requestQuickFight(*world);
        world->loadSceneNow(scenes::GamePlay);
        frames(1);
        return *UI::ui_Intance;
    }
    // A fresh world (the same store) with the match open at the fight.
    UI& reopen() {
        // Scenes are registered per world, so the new one needs them before anything can be
        // loaded.
        freshWorld();
        scenes::registerAll(*world);
        return openMatch();
    }
    bool shown(const char* name) const {
        const engine::GameObject* o = world->find(name);
        // A name that finds nothing also counts as not shown, so a false result does not prove
        // that the object exists.
        return o && o->activeInHierarchy();
    }
    std::string text(const engine::Ref<engine::Text>& t) const { return t ? t->text : "<none>"; }
    float timeScale() const { return world->time().timeScale; }
    User_Stats& player() const { return *ComboManager::cm_Instance->freePlayer()->getComponent<User_Stats>(); }
    int levelCoins() const { return HealthManagerAccordingLevels::h_Instance->coins; }
    // The win handed over as the fight hands it, and the panel's figures in.
    void win(UI& ui) {
        ui.onLevelComplete();
        // The claim button appears only once the figures are in, so tests that click it need this
        // wait first.
        seconds(0.6);
    }
};

TEST_F(MatchResultsTest, TheBannerNamesTheLevelAndClearsTwoSecondsIn) {
    // The stored level counts from 0 and the banner from 1: 0 shows as level 1 and 7 as level 8.
    for (const auto& [stored, shownLevel] : std::vector<std::pair<int, std::string>>{{0, "LEVEL  1"}, {7, "LEVEL  8"}}) {
        SCOPED_TRACE(stored);
        write(*prefs, keys::ELevelNumber, stored);
        write(*prefs, keys::Coin, 750);
        UI& ui = reopen();
        EXPECT_EQ(text(ui.level_no_text), shownLevel);
        EXPECT_EQ(text(ui.Upper_Text_Paused), " 750") << "the coin texts carry their leading space";
        EXPECT_TRUE(shown("pauseBtn"));
        for (const char* panel : {"pausePanel", "winPanel", "failPanel", "ratePanel", "RevivePanel"})
            EXPECT_FALSE(shown(panel)) << panel;
        // Together with the frame run on opening, 1.9 s stays just short of the two seconds, and
        // the further 0.2 s goes past them.
        seconds(1.9);
        EXPECT_EQ(text(ui.level_no_text), shownLevel);
        seconds(0.2);
        EXPECT_EQ(text(ui.level_no_text), "");
    }
}

TEST_F(MatchResultsTest, TheCoinTextsFollowTheBalanceFromTheNextFrameWhateverChangedThem) {
    write(*prefs, keys::Coin, 0);
    UI& ui = openMatch();
    // The cases run in order in one match, each starting from the balance the one before left. The
    // overwritten text is expected to return to 900 because the case above it stored 900, so
    // reordering the rows changes what they should show.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* shown;
    } cases[] = {
        {"a balance of nothing", [] {}, " 0"},
        {"the balance written", [&] { write(*prefs, keys::Coin, 900); }, " 900"},
        {"a text written over by another hand", [&] { ui.Upper_Text->text = "123"; }, " 900"},
        {"the same balance written again", [&] { write(*prefs, keys::Coin, 900); }, " 900"},
        {"the balance back to nothing", [&] { write(*prefs, keys::Coin, 0); }, " 0"},
        {"a paused text emptied", [&] { ui.Upper_Text_Paused->text.clear(); }, " 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        frames(1);
        // All three texts are compared after each change, including the ones the case did not
        // touch.
        for (const auto* t : {&ui.Upper_Text, &ui.Upper_Text_Failed, &ui.Upper_Text_Paused}) EXPECT_EQ(text(*t), c.shown);
    }
}

TEST_F(MatchResultsTest, PauseHoldsTheClockAndTheFightersUntilResume) {
    openMatch();
    seconds(7.0);  // the round is under way
    ASSERT_EQ(world->click("pauseBtn"), "");
    frames(1);
    ASSERT_TRUE(shown("pausePanel"));
    EXPECT_EQ(timeScale(), 0.0f);
    // Something else sets the clock going: the open panel stops it again the next frame.
    world->time().timeScale = 1.0f;
    frames(1);
    EXPECT_EQ(timeScale(), 0.0f);
    // Taken while the clock is held, so both the game time and the enemy's position must be
    // exactly the same after three more seconds of frames.
    const double gameTime = world->time().time;
    const engine::vec3 enemyAt = ComboManager::cm_Instance->freeEnemy()->transform().position();
    seconds(3.0);
    EXPECT_EQ(world->time().time, gameTime);
    testing_support::expectNear(ComboManager::cm_Instance->freeEnemy()->transform().position(), enemyAt);
    ASSERT_EQ(world->click("ResumeButton"), "");
    frames(1);
    EXPECT_FALSE(shown("pausePanel"));
    EXPECT_EQ(timeScale(), 1.0f);
    seconds(1.0);
    // One second has run since the resume; the slack of 0.1 s allows for frame steps.
    EXPECT_GT(world->time().time, gameTime + 0.9);
}

TEST_F(MatchResultsTest, TheMatchMusicPlaysOnlyWhileMusicIsOn) {
    // Only the exact text "On" means on: an empty setting and a lower-case "on" both leave the
    // music silent.
    for (const auto& [setting, playing] :
         std::vector<std::pair<std::string, bool>>{{"On", true}, {"Off", false}, {"", false}, {"on", false}}) {
        SCOPED_TRACE(setting);
        write(*prefs, keys::Music, setting);
        UI& ui = reopen();
        auto* source = ui.music->getComponent<engine::AudioSource>();
        EXPECT_EQ(source->isActiveAndEnabled(), playing);
        EXPECT_EQ(source->isPlaying(), playing);
        EXPECT_TRUE(source->loop);
        // Going through pause and resume catches a resume that switches the music on without
        // looking at the setting, which the "Off" rows would then show.
        world->click("pauseBtn");
        frames(1);
        world->click("ResumeButton");
        frames(1);
        EXPECT_EQ(source->isActiveAndEnabled(), playing) << "resume obeys the setting";
        EXPECT_EQ(source->isPlaying(), playing);
    }
}

TEST_F(MatchResultsTest, AWinAdvancesTheEasyLadderAndTheClaimLeadsOnOrToTheMenu) {
    struct Case {
        int mode, level, unlocked;
        int levelAfter, unlockedAfter;
        std::string_view next;
    };
    // The level is stored counting from 0, the unlocked count from 1. Winning stored level 2,
    // which is level 3, would open level 4, but 10 are open already, so only the level moves to 3.
    // An unlocked count of 0 ends at 2, just as 1 does.
    const Case cases[] = {
        {1, 0, 0, 1, 2, scenes::GamePlay},     // the first win of a fresh ladder opens level 2
        {1, 0, 1, 1, 2, scenes::GamePlay},
        {1, 2, 10, 3, 10, scenes::GamePlay},   // a beaten level: only the level moves on
        {1, 23, 24, 24, 25, scenes::MainMenu}, // level 24 opens the last level: the ladder is done
        {1, 24, 25, 25, 25, scenes::MainMenu}, // level 25: the count stays at 25
        {3, 4, 6, 4, 6, scenes::GamePlay},     // another mode keeps the easy keys
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level << " unlocked " << c.unlocked);
        write(*prefs, keys::Mode, c.mode);
        write(*prefs, keys::ELevelNumber, c.level);
        write(*prefs, keys::EUnlockLevel, c.unlocked);
        write(*prefs, keys::Coin, 1000);
        // Marks the game as rated. The store is shared by the cases, so their wins could otherwise
        // add up to the rating prompt partway through the table.
        write(*prefs, keys::RateUs, 2);
        UI& ui = reopen();
        // Read after the reopening, because the coins belong to the match just loaded.
        const int earned = levelCoins();
        EXPECT_FALSE(shown("claim_button")) << "no claim before the panel's figures are in";
        ui.onLevelComplete();
        frames(1);
        EXPECT_TRUE(shown("winPanel"));
        EXPECT_FALSE(shown("pauseBtn"));
        seconds(0.6);
        EXPECT_EQ(read(*prefs, keys::ELevelNumber), c.levelAfter);
        EXPECT_EQ(read(*prefs, keys::EUnlockLevel), c.unlockedAfter);
        EXPECT_EQ(text(ui.totalScore), std::to_string(earned));
        EXPECT_EQ(timeScale(), 0.0f) << "rated already: the win freezes the game";
        ASSERT_EQ(world->click("claim_button"), "");
        world->click("claim_button");  // a second press pays nothing more
        // A win can lead from GamePlay to GamePlay again, where the scene name never differs, so
        // the transcript's "next:" line ends the wait in that case.
        ASSERT_TRUE(runUntil([&] { return world->activeSceneName() != scenes::GamePlay || transcriptHas("next:"); }, 5.0));
        frames(2);
        EXPECT_EQ(world->activeSceneName(), c.next);
        EXPECT_EQ(read(*prefs, keys::Coin), 1000 + earned);
        EXPECT_EQ(read(*prefs, keys::Pelmo), 0) << "the next line-up draws afresh";
    }
}

TEST_F(MatchResultsTest, TheCountGoesDownFortyAStepAndPaysOnceAtTheEnd) {
    write(*prefs, keys::Coin, 0);
    UI& ui = openMatch();
    // Replaced before the win so that the panel counts this amount. 700 is not a multiple of 40:
    // 17 steps take 680 and leave 20, and the 18th takes just that 20, so the count ends on 0 and
    // not below it.
    HealthManagerAccordingLevels::h_Instance->coins = 700;
    win(ui);
    std::vector<std::string> shownCounts;
    ASSERT_EQ(world->click("claim_button"), "");
    // The count's last step is a frame before the next scene is chosen, and the scene goes then.
    runUntil([&] {
        // Checked before the text is read, because `ui` belongs to the scene about to be left.
        if (transcriptHas("next:")) return true;
        const std::string now = text(ui.totalScore);
        // Repeats are dropped, so the list holds one entry per step however many frames a step
        // lasts.
        if (shownCounts.empty() || shownCounts.back() != now) shownCounts.push_back(now);
        return false;
    }, 5.0);
    ASSERT_GE(shownCounts.size(), 3u);
    EXPECT_EQ(shownCounts.front(), "700");
    EXPECT_EQ(shownCounts[1], "660");
    EXPECT_EQ(shownCounts[shownCounts.size() - 2], "20");
    EXPECT_EQ(shownCounts.back(), "0");
    EXPECT_EQ(shownCounts.size(), 19u) << "700, then 18 steps";
    EXPECT_EQ(read(*prefs, keys::Coin), 700);
}

TEST_F(MatchResultsTest, TheRatingPromptComesOnTheThirdEligibleWinOnly) {
    write(*prefs, keys::Mode, 1);
    write(*prefs, keys::EUnlockLevel, 25);
    // The count kept in the store after each win: two wins raise it to 2, the third shows the
    // prompt and puts it back to 0, and the fourth starts again at 1.
    const int expectedCount[] = {1, 2, 0, 1};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Written anew each round, because the win before has moved the stored level on.
        write(*prefs, keys::ELevelNumber, 5);
        UI& ui = reopen();
        win(ui);
        seconds(0.6);
        EXPECT_EQ(read(*prefs, keys::GameOverCount), expectedCount[round]);
        EXPECT_EQ(shown("ratePanel"), round == 2);
        EXPECT_EQ(timeScale(), 0.0f);
    }
    // The win that makes the level 2 freezes without counting; in mode 3 nothing at all happens.
    write(*prefs, keys::GameOverCount, 2);
    // With the count at 2, one more eligible win would show the prompt and reset it to 0. A count
    // still at 2 with no prompt therefore proves that this win was not counted.
    write(*prefs, keys::ELevelNumber, 1);
    UI& second = reopen();
    win(second);
    seconds(0.6);
    EXPECT_FALSE(shown("ratePanel"));
    EXPECT_EQ(read(*prefs, keys::GameOverCount), 2);
    EXPECT_EQ(timeScale(), 0.0f);
    write(*prefs, keys::Mode, 3);
    UI& hard = reopen();
    win(hard);
    seconds(0.6);
    EXPECT_FALSE(shown("ratePanel"));
    EXPECT_EQ(read(*prefs, keys::GameOverCount), 2);
    // Unlike the wins above, a win in mode 3 leaves the clock running here.
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(MatchResultsTest, RatingOpensTheStorePageOnlyWhenOnlineAndAStarClosesThePromptOverTheFrozenGame) {
    write(*prefs, keys::Mode, 1);
    write(*prefs, keys::ELevelNumber, 5);
    // One short of the prompt, so the single win below raises it.
    write(*prefs, keys::GameOverCount, 2);
    UI& ui = openMatch();
    win(ui);
    seconds(0.6);
    ASSERT_TRUE(shown("ratePanel"));
    ASSERT_EQ(world->click("Star4"), "");
    frames(1);
    // The fourth star has index 3, so the checks take one star below it, which must be filled, and
    // the one above it, which must not.
    EXPECT_TRUE(ui.fillStar[2]->activeSelf());
    EXPECT_FALSE(ui.fillStar[4]->activeSelf());
    // The game stands still behind the prompt, so the delay before it closes cannot depend on game
    // time.
    seconds(1.5);
    EXPECT_FALSE(shown("ratePanel"));
    EXPECT_EQ(read(*prefs, keys::RateUs), 2);
    ASSERT_EQ(app().links.size(), 1u);
    EXPECT_EQ(app().links[0], ui.storePage());

    // Offline: the prompt only closes and the count starts over.
    write(*prefs, keys::RateUs, 0);
    device().reachable = false;
    // Called directly, since the prompt and its stars have already closed. The number of links
    // must stay at the 1 opened while online.
    ui.onClickRate();
    EXPECT_EQ(read(*prefs, keys::RateUs), 0);
    EXPECT_EQ(app().links.size(), 1u);
}

TEST_F(MatchResultsTest, TheCompletePanelPicturesTheFirstOwnedWrestlerTheBalanceReaches) {
    struct Case {
        int coins, big, g1, p5;
        std::string picture;
    };
    // A stored price of 0 counts as owned. With 2600 coins the first still costs 1200, so the
    // second is pictured; give the second a price too and the picture falls back to mockup_player,
    // although the third is at 0. The first needs a balance of 1500: 1500 pictures it and 1499
    // does not.
    for (const Case& c : {Case{2600, 1200, 0, 0, "mockup_g1"}, Case{2600, 1200, 1500, 0, "mockup_player"},
                          Case{1500, 0, 0, 0, "mockup_big"}, Case{1499, 0, 0, 0, "mockup_player"}}) {
        SCOPED_TRACE(c.coins);
        write(*prefs, keys::Coin, c.coins);
        write(*prefs, keys::WrestlerPrices[0], c.big);
        write(*prefs, keys::WrestlerPrices[1], c.g1);
        write(*prefs, keys::WrestlerPrices[2], c.p5);
        // A price left on the remaining wrestlers keeps them out of the choice.
        for (std::size_t k = 3; k < 7; ++k) write(*prefs, keys::WrestlerPrices[k], 1);
        UI& ui = reopen();
        win(ui);
        EXPECT_EQ(ui.MockUp->sprite, c.picture);
    }
}

// Each reward number pays its own reward, once, through the dispatcher.
TEST_F(MatchResultsTest, EachRewardNumberPaysExactlyItsReward) {
    struct Case {
        int id;
        int coins;       // added to 1000
        int ladderFrom, ladderAfter;
    };
    // Numbers 5 to 9 are the ladder: each pays 1000 more than the one before and moves the stored
    // step on by one, and 9 takes it from 4 back to 0. The others leave the step alone, and 42 and
    // -1, which match no reward, pay nothing.
    const Case cases[] = {{0, 500, 0, 0},    {4, 0, 0, 0},       {5, 1000, 0, 1},   {6, 2000, 1, 2}, {7, 3000, 2, 3},
                          {8, 4000, 3, 4},  {9, 5000, 4, 0},    {10, 100, 0, 0},   {42, 0, 0, 0},   {-1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        write(*prefs, keys::Coin, 1000);
        write(*prefs, keys::RewardUnlocked, c.ladderFrom);
        reopen();
        auto* dispatcher = RewardManagerScript::Instance.get();
        ASSERT_NE(dispatcher, nullptr);
        // The number must be set before the call, because the call itself takes no argument and
        // pays whatever `_ID` selects.
        dispatcher->_ID = c.id;
        dispatcher->OnEndRewardedAds();
        EXPECT_EQ(read(*prefs, keys::Coin), 1000 + c.coins);
        EXPECT_EQ(read(*prefs, keys::RewardUnlocked), c.ladderAfter);
    }
    // Reward 3 doubles the level's coins at once and takes the double button away.
    write(*prefs, keys::Coin, 1000);
    UI& ui = reopen();
    // Reward 3 acts on the open win panel, so the win has to come first.
    win(ui);
    RewardManagerScript::Instance->_ID = 3;
    RewardManagerScript::Instance->OnEndRewardedAds();
    EXPECT_EQ(read(*prefs, keys::Coin), 1000 + 2 * levelCoins());
    EXPECT_FALSE(shown("Double_Reward"));
}

TEST_F(MatchResultsTest, TheDoubleButtonsVideoPaysTwiceTheLevelCoinsOnceAndTheClaimStillPays) {
    // The ads scene runs before the match so that the button's request has something to answer it.
    world->loadSceneNow(scenes::Adsinitialization);
    frames(2);
    write(*prefs, keys::Coin, 1000);
    UI& ui = openMatch();
    const int earned = levelCoins();
    win(ui);
    seconds(1.1);  // the panel's reward listener subscribes 1 s after it is shown
    ASSERT_EQ(world->click("Double_Reward"), "");
    frames(1);
    // The click only chooses the reward; nothing is paid until the video has been watched to its
    // end.
    EXPECT_EQ(RewardManagerScript::Instance->_ID, 3);
    auto video = ads().fill(engine::AdFormat::Rewarded);
    seconds(5.1);
    ASSERT_TRUE(video);
    ASSERT_TRUE(video->shown);
    video->watchToEnd();
    frames(2);
    // The video pays at once, without the claim. If the level earned 100, the purse goes from 1000
    // to 1200 here, and the claim below adds the plain 100 again for 1300, three times the
    // earnings in all.
    EXPECT_EQ(read(*prefs, keys::Coin), 1000 + 2 * earned);
    ASSERT_EQ(world->click("claim_button"), "");
    ASSERT_TRUE(runUntil([&] { return transcriptHas("next:"); }, 5.0));
    EXPECT_EQ(read(*prefs, keys::Coin), 1000 + 3 * earned);
}

TEST_F(MatchResultsTest, TheLadderOffersOnlyItsStoredStep) {
    // The five buttons have indices 0 to 4, so at step 5 none of them can be pressed, while the
    // counter and the bar still read 5.
    for (const int step : {0, 3, 5}) {
        SCOPED_TRACE(step);
        write(*prefs, keys::RewardUnlocked, step);
        UI& ui = reopen();
        // The ladder is reached from the fail panel, so each round loses the match first.
        ui.onFail();
        frames(1);
        ASSERT_EQ(world->click("CoinLadderButton"), "");
        frames(1);
        ASSERT_TRUE(shown("rewardedPnl"));
        auto* ladder = RewardCoinButtons::instance.get();
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(ladder->RewardCoinsButtons[static_cast<std::size_t>(k)]->interactable, k == step) << k;
        EXPECT_EQ(ladder->RewardCounterText->text, std::to_string(step));
        EXPECT_FLOAT_EQ(ladder->ProgressBar->value(), static_cast<float>(step));
    }
}

TEST_F(MatchResultsTest, ALossOffersRetryWithTheSameOpponent) {
    write(*prefs, keys::Mode, 1);
    // Starts at 1 so that the 0 read after the loss can only come from the loss itself.
    write(*prefs, keys::EnemyRestart, 1);
    UI& ui = openMatch();
    ui.onFail();
    frames(1);
    EXPECT_TRUE(shown("failPanel"));
    EXPECT_EQ(read(*prefs, keys::EnemyRestart), 0);
    seconds(0.6);
    EXPECT_EQ(timeScale(), 0.0f);
    // Stops the test here if nothing was reported, because the next line reads the first event.
    ASSERT_FALSE(events().events.empty());
    EXPECT_EQ(events().events[0].name, "Level Failed");
    ASSERT_EQ(world->click("RetryButton"), "");
    frames(2);
    // The opposite of a win, which leaves this key at 0 for a fresh draw: 1 keeps the same
    // opponent.
    EXPECT_EQ(read(*prefs, keys::Pelmo), 1);
    // The loss froze the clock, so the retry has to set it going again.
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(world->activeSceneName(), scenes::Loading);
}

TEST_F(MatchResultsTest, SkippingALostLevelOpensAndPlaysTheNextOne) {
    write(*prefs, keys::Mode, 1);
    write(*prefs, keys::ELevelNumber, 3);
    write(*prefs, keys::EUnlockLevel, 4);
    UI& ui = openMatch();
    ui.onFail();
    seconds(0.6);
    // Pays the skip through the dispatcher, the way a finished video would, and not through the
    // `UI` method directly.
    RewardManagerScript::Instance->_ID = 11;
    RewardManagerScript::Instance->OnEndRewardedAds();
    ui.OnReward_For_Skip_Level();  // a second reward leaves no second time
    frames(3);
    // The unlocked count goes from 4 to 5 and the stored level from 3 to 4. If the repeated reward
    // counted too, both would have moved on again.
    EXPECT_EQ(read(*prefs, keys::EUnlockLevel), 5);
    EXPECT_EQ(read(*prefs, keys::ELevelNumber), 4);
    EXPECT_EQ(world->activeSceneName(), scenes::GamePlay);
}

TEST_F(MatchResultsTest, TheReviveAdBringsThePlayerBackToFullHealthAndTheBoutGoesOn) {
    openMatch();
    seconds(6.0);
    // At this point the player's health has not been lowered by the test, so there must be no
    // offer yet.
    EXPECT_FALSE(shown("ReviveButton"));
    player().Health = 25.0f;
    frames(1);
    ASSERT_TRUE(shown("ReviveButton"));
    ASSERT_EQ(world->click("ReviveButton"), "");
    frames(1);
    ASSERT_TRUE(shown("RevivePanel"));
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_FALSE(shown("pauseBtn"));
    // The ad is filled only after the panel is open, since opening it is what asks for one.
    auto ad = ads().fill(engine::AdFormat::RewardedInterstitial);
    ASSERT_TRUE(ad);
    const engine::Text* count = world->find("countdownText")->getComponent<engine::Text>();
    EXPECT_EQ(count->text, "5");
    // The countdown runs from 5 to 0 while the time scale is 0, so it has to use unscaled time;
    // the extra 0.05 s covers the last frame.
    seconds(5.05);
    EXPECT_EQ(count->text, "0");
    // Reaching 0 does not yet show the ad; another second is allowed before it must be on screen.
    seconds(1.0);
    ASSERT_TRUE(ad->shown);
    ad->watchToEnd();
    frames(1);
    EXPECT_EQ(player().Health, 100.0f);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(shown("RevivePanel"));
    EXPECT_TRUE(shown("pauseBtn"));
    // Offered once a match.
    player().Health = 20.0f;
    // 20 is lower than the 25 that brought the first offer, so a hidden button means that the
    // offer has been used up, not that the health is too high.
    frames(2);
    EXPECT_FALSE(shown("ReviveButton"));
}

TEST_F(MatchResultsTest, ARevivePanelWithoutAnAdLetsTheBoutGoOn) {
    openMatch();
    seconds(6.0);
    player().Health = 25.0f;
    frames(1);
    world->click("ReviveButton");
    frames(1);
    ads().fail(engine::AdFormat::RewardedInterstitial);
    // Covers the five-second countdown and the second after it, when the panel finds no ad and
    // closes.
    seconds(6.2);
    EXPECT_FALSE(shown("RevivePanel"));
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(transcriptHas("revive ad not ready"));
    // An upper bound and not an equality, because the bout is running again and the player may
    // have been hit.
    EXPECT_LE(player().Health, 25.0f) << "no revive without the ad";
}

// The fight hands its result over by itself: the count over the end poses with its three beeps
// and the music off, then the side's panel in place of the knock-out card.
TEST_F(MatchResultsTest, AKnockOutEndsInTheCountAndTheRightPanelInPlaceOfTheCard) {
    for (const bool playerWins : {true, false}) {
        SCOPED_TRACE(playerWins ? "the player wins" : "the player loses");
        // Music is on in the store, so finding its source off during the end count must be the
        // doing of the count and not of the setting.
        write(*prefs, keys::Music, "On");
        write(*prefs, keys::Sound, "On");
        UI& ui = reopen();
        // Lets the fight get under way before one side's health is emptied; from there on no test
        // call hands over the result.
        seconds(6.0);
        (playerWins ? *ComboManager::cm_Instance->freeEnemy()->getComponent<User_Stats>() : player()).Health = 0.0f;
        ASSERT_TRUE(runUntil([&] { return shown("EndScreenUI"); }, 1.0));
        ASSERT_TRUE(runUntil([&] { return text(ui.Counter) == "3"; }, 15.0));
        EXPECT_FALSE(ui.music->getComponent<engine::AudioSource>()->isActiveAndEnabled());
        int beeps = 0;
        // `rfind` with position 0 matches only at the start of the name, so just the clips whose
        // names begin with "counter_" are counted.
        for (const auto& play : audio->plays) beeps += play.clip.name.rfind("counter_", 0) == 0;
        EXPECT_EQ(beeps, 3);
        const char* panel = playerWins ? "winPanel" : "failPanel";
        ASSERT_TRUE(runUntil([&] { return shown(panel); }, 10.0));
        frames(1);
        EXPECT_FALSE(shown("EndScreenUI")) << "the card gives way to the panel";
        EXPECT_FALSE(shown(playerWins ? "failPanel" : "winPanel"));
        const std::string who = text(playerWins ? ui.winLine : ui.failLine);
        // Only the fixed part of the line is looked for, as the opponent's name stands after it on
        // a win and before it on a loss.
        EXPECT_NE(who.find(playerWins ? "YOU BEAT " : " BEAT YOU"), std::string::npos) << who;
    }
}

TEST_F(MatchResultsTest, PlayerHealthTakesAThousandthOfTheBarPerUnit) {
    UI& ui = openMatch();
    engine::GameObject* bar = world->createObject("healthImage");
    auto* image = bar->addComponent<engine::Image>();
    // Puts the test's own image in place of the scene's, so that nothing else has changed its fill
    // before the call.
    ui.healthImage = image;
    ui.PlayerHealth(100.0f);
    // Taking 100 units at a thousandth each removes 0.1 from a full bar, leaving 0.9.
    EXPECT_NEAR(image->fillAmount(), 0.9f, 1e-6f);
}

}  // namespace
}  // namespace game
