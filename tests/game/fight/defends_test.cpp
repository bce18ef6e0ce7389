// The defend timing game on the real match scene: when it comes up, the hit window around the mark,
// a won defend, three misses, the hint, and that it comes up at most once a match.
#include <gmock/gmock.h>

#include "engine/sim/particles.h"
#include "engine/ui/ui.h"
#include "game/fight/Defends.h"
#include "game/scenes/builders.h"
#include "game/fight/OnComboEnemy.h"
#include "game/fight/VFXManagerScript.h"
#include "tests/support/match_fixture.h"

namespace {

using game::Defends;
using testing_support::MatchTest;

// The length of one simulated frame in seconds, used for the expected movement of the fill and as
// the unit of the timing tolerances.
constexpr double kFrame = 1.0 / 60;

// There are two ways to the timing game here. opponentComboOn() followed by defendComesUp() goes
// through a real combo, so its damage, burst and ending can be checked. raiseFlagDirectly() skips
// the combo and tests the conditions for coming up alone. The accessors go through the static
// instance each time, as it changes with each match.
class DefendsTest : public MatchTest {
protected:
    DefendsTest() { opponentFights = false; }  // the scripted exchanges, without the free fight's own blows
    Defends& defends() const { return *Defends::d_Instance; }
    engine::Slider& mark() const { return *defends().sliderOne; }
    engine::Slider& fill() const { return *defends().sliderTwo; }
    bool barsUp() const {
        return mark().gameObject().activeInHierarchy() && fill().gameObject().activeInHierarchy();
    }
    // find() passes over inactive objects, so a hidden button counts as not shown.
    bool buttonShown() const { return world->find("defendButton") != nullptr; }
    bool hintShown() const { return defends().hint->activeInHierarchy(); }
    bool over() const { return transcriptHas("free fighters back"); }
    float speedOf(engine::GameObject* o) const { return animatorOf(o).speed; }

    // A match in which the opponent starts its first combo on a player at `health`.
    void opponentComboOn(float health) {
        // The health is set after loading because the new match brings its own fighters. The
        // scripted 0 makes the opponent play its first combo, Combo1, on which the timings below
        // rest.
        loadMatch();
        playerStats().Health = health;
        world->random().script({0});
        cm().OnComboClick("Enemy");
    }
    // Runs until the combo raises the defend flag, then lets the defend come up with the mark drawn
    // as `markDraw`; true when it came up.
    bool defendComesUp(int markDraw) {
        // The wait ends when the flag goes up, before the defend has drawn its mark. The draw is
        // queued in that gap, so it goes to the mark and not to an earlier draw of the combo.
        if (!runUntil([] { return Defends::isDefend; }, 5.0)) return false;
        world->random().script({static_cast<double>(markDraw)});
        frames(1);
        return transcriptHas("defend up");
    }
    // Puts the fill at `value` and taps the defend button through the pointer path; the tap lands
    // at the start of the next frame, before the fill moves on.
    void tapAt(float value) {
        fill().setValue(value);
        // A failed ASSERT leaves this helper, not the test that called it; the caller's own
        // expectations then report the missing effect.
        ASSERT_EQ(world->click("defendButton"), "");
        frames(1);
    }
    // Raises the flag by hand with the player at `health` and the combo fighter in the ring.
    void raiseFlagDirectly(float health, bool comboFighterIn = true) {
        playerStats().Health = health;
        // No combo is running here. Activating the player's combo fighter and raising the flag is
        // enough for the defend to judge, and the one frame gives it the chance to do so.
        cm().comboPlayer()->setActive(comboFighterIn);
        Defends::isDefend = true;
        frames(1);
    }
};

TEST_F(DefendsTest, EachMatchStartsIdleAndTheDefendComesBackInTheNextMatch) {
    loadMatch();
    auto* first = Defends::d_Instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, world->find("Defends")->getComponent<Defends>());
    EXPECT_FALSE(barsUp());
    EXPECT_FALSE(hintShown());
    EXPECT_NE(world->click("defendButton"), "") << "no defend button before the defend is up";
    EXPECT_EQ(prefs->getInt("DefendHint", -1), 1) << "a fresh player is due the hint";

    opponentComboOn(25.0f);
    ASSERT_TRUE(defendComesUp(5));
    tapAt(0.5f);
    ASSERT_TRUE(transcriptHas("defend won"));

    // The next match: a flag left up is cleared at start, and the defend can come up again.
    Defends::isDefend = true;
    // The scene is loaded directly here, with the flag deliberately left up, so the clearing seen
    // below is the work of the new match's start.
    game::scenes::requestQuickFight(*world);
    world->loadSceneNow("GamePlay");
    frames(1);
    EXPECT_FALSE(Defends::isDefend);
    EXPECT_NE(Defends::d_Instance.get(), nullptr);
    EXPECT_EQ(Defends::d_Instance.get(), world->find("Defends")->getComponent<Defends>());
    EXPECT_FALSE(barsUp());
    EXPECT_EQ(prefs->getInt("DefendHint", -1), 2) << "start keeps a player who has defended";
    // The first match's "defend up" line has to go, or defendComesUp() would find it and report
    // success without a second defend.
    transcript.clear();
    playerStats().Health = 25.0f;
    world->random().script({0});
    cm().OnComboClick("Enemy");
    EXPECT_TRUE(defendComesUp(3)) << "the once-a-match limit starts over with each match";
}

TEST_F(DefendsTest, ComesUpOnlyForAWeakButNotBeatenPlayerWithTheComboFighterInAndTheFlagUp) {
    struct Case {
        const char* label;
        float health;
        bool comboFighterIn;
        bool flag;
        bool comesUp;
    };
    // The health must lie strictly between 10 and 40: 10.1 and 39.9 bring the defend up, while 10
    // and 40 themselves do not. The last two rows keep a fitting health and take away one other
    // condition each.
    const Case cases[] = {
        {"weak player", 25.0f, true, true, true},
        {"just under 40", 39.9f, true, true, true},
        {"at 40", 40.0f, true, true, false},
        {"just over 10", 10.1f, true, true, true},
        {"at 10", 10.0f, true, true, false},
        {"combo fighter out of the ring", 25.0f, false, true, false},
        {"flag down", 25.0f, true, false, false},
    };
    for (const Case& c : cases) {
        transcript.clear();
        loadMatch();
        playerStats().Health = c.health;
        cm().comboPlayer()->setActive(c.comboFighterIn);
        Defends::isDefend = c.flag;
        frames(1);
        EXPECT_EQ(barsUp(), c.comesUp) << c.label;
        EXPECT_EQ(buttonShown(), c.comesUp) << c.label;
        EXPECT_EQ(transcriptHas("defend up"), c.comesUp) << c.label;
        EXPECT_EQ(speedOf(cm().comboPlayer()), c.comesUp ? 0.0f : 1.0f) << c.label;
    }
}

TEST_F(DefendsTest, TheMarkIsDrawnFromTwoToEightTenths) {
    loadMatch();
    // 9 lies just outside the range, so the random source logs an error quoting the bounds it was
    // asked for. That shows both ends of the range without sampling many draws. The draw is
    // divided by ten, so the marks run from 0.2 to 0.8.
    world->random().script({9});
    raiseFlagDirectly(25.0f);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "does not fit the range [2, 9)"))
        << "the mark is a whole draw from 2 up to but not including 9";
}

TEST_F(DefendsTest, ATapCountsOnlyStrictlyWithinFifteenHundredthsOfTheMark) {
    struct Case {
        int markDraw;
        float fillAt;
        bool wins;
    };
    // With a draw of 5 the mark is 0.5, so 0.36 and 0.64 win at a distance of 0.14, while 0.35 and
    // 0.65 sit on the edge and lose. The draws 2 and 8 test the window at the outermost marks:
    // 0.36 and 0.96 are 0.16 away and miss.
    const Case cases[] = {
        {5, 0.35f, false}, {5, 0.36f, true}, {5, 0.5f, true},  {5, 0.64f, true}, {5, 0.65f, false},
        {5, 0.0f, false},  {2, 0.06f, true}, {2, 0.36f, false}, {8, 0.94f, true}, {8, 0.96f, false},
    };
    for (const Case& c : cases) {
        transcript.clear();
        // A won case stores 2, so the value is put back to 1 to let each case show its own effect
        // on the hint.
        prefs->setInt("DefendHint", 1);
        opponentComboOn(25.0f);
        ASSERT_TRUE(defendComesUp(c.markDraw)) << c.markDraw;
        EXPECT_FLOAT_EQ(mark().value(), static_cast<float>(c.markDraw) / 10.0f);
        tapAt(c.fillAt);
        const std::string label = "mark " + std::to_string(c.markDraw) + ", fill " + std::to_string(c.fillAt);
        EXPECT_EQ(transcriptHas("defend won"), c.wins) << label;
        EXPECT_EQ(barsUp(), !c.wins) << label;
        EXPECT_EQ(buttonShown(), !c.wins) << label;
        EXPECT_EQ(Defends::isDefend, !c.wins) << label;
        EXPECT_EQ(prefs->getInt("DefendHint", -1), c.wins ? 2 : 1) << label;
        if (!c.wins) {
            // The tap is judged first and the fill then moves on in the same frame, by about
            // 0.013, so after a miss it stands above the tapped value.
            EXPECT_GT(fill().value(), c.fillAt) << label << ": a miss leaves the fill running";
        }
    }
}

TEST_F(DefendsTest, AWonDefendBreaksTheComboOffAndHandsTheBoutBack) {
    prefs->setString("Sound", "Off");  // the defend's sounds play anyway
    opponentComboOn(25.0f);
    ASSERT_TRUE(defendComesUp(5));
    EXPECT_TRUE(barsUp());
    EXPECT_TRUE(buttonShown());
    EXPECT_TRUE(hintShown());
    // The fill moves 0.8 a second, so one frame gives about 0.0133 and a full bar takes 1 / 0.8 =
    // 1.25 s.
    EXPECT_NEAR(fill().value(), 0.8 * kFrame, 1e-5) << "the fill starts empty and moves from the first frame";
    EXPECT_FLOAT_EQ(speedOf(cm().comboPlayer()), 0.0f);
    EXPECT_FLOAT_EQ(speedOf(cm().comboEnemyFighter()), 0.0f);
    ASSERT_EQ(audio->count("pick_up"), 1);
    // The count asserted above guarantees a match, so the iterator can be dereferenced below.
    const auto pick = std::find_if(audio->plays.begin(), audio->plays.end(),
                                   [](const engine::AudioPlay& p) { return p.clip.name == "pick_up"; });
    EXPECT_FLOAT_EQ(pick->volume, 1.0f);
    EXPECT_LT(glm::distance(pick->position, defends().transform().position()), 1e-5f);

    const float frozenAt = animatorOf(cm().comboEnemyFighter()).getCurrentAnimatorStateInfo(0).normalizedTime;
    seconds(0.4);
    EXPECT_FLOAT_EQ(animatorOf(cm().comboEnemyFighter()).getCurrentAnimatorStateInfo(0).normalizedTime, frozenAt)
        << "the combo stands still while the defend is up";
    // The freeze stops the animators but not the scheduled calls: the burst's timer keeps running
    // while the fighters stand still.
    EXPECT_TRUE(cm().isInvoking("OnComboAttackVfx")) << "the combo's burst is still due";

    // 0.4 is 0.1 away from the mark at 0.5 and so inside the window.
    tapAt(0.4f);
    ASSERT_TRUE(transcriptHas("defend won"));
    EXPECT_EQ(prefs->getInt("DefendHint", -1), 2);
    EXPECT_FALSE(Defends::isDefend);
    EXPECT_FALSE(barsUp());
    EXPECT_FALSE(buttonShown());
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(cm().isInvoking("OnComboAttackVfx")) << "a burst already due still comes, and costs nothing";
    const auto& change = *game::VFXManagerScript::vfx_Instance->playerChange;
    EXPECT_TRUE(change.activeSelf());
    EXPECT_TRUE(change.getComponent<engine::ParticleSystem>()->isPlaying());
    const auto* enemyPoint = cm().comboEnemyFighter()->getComponent<game::OnComboEnemy>()->comboVFXPoint.get();
    EXPECT_LT(glm::distance(change.transform().position(), enemyPoint->transform().position()), 1e-5f)
        << "the effect ends at the opponent's hand, the second of the two touches";

    const double won = world->time().unscaledTime;
    seconds(0.3);
    EXPECT_TRUE(cm().comboPlayer()->activeSelf()) << "the frozen fighters stay 0.35 s";
    EXPECT_FALSE(cm().freePlayer()->activeSelf());
    // Moves to one frame past 0.35 s after the win, which gives the delayed hand-back a frame to
    // run in. The speeds are checked after it because the combo fighters must be set back to 1 for
    // the next exchange, even though they are now inactive.
    seconds(won + 0.35 + kFrame - world->time().unscaledTime);
    EXPECT_TRUE(cm().freePlayer()->activeSelf());
    EXPECT_TRUE(cm().freeEnemy()->activeSelf());
    EXPECT_FALSE(cm().comboPlayer()->activeSelf());
    EXPECT_FALSE(cm().comboEnemyFighter()->activeSelf());
    EXPECT_FLOAT_EQ(speedOf(cm().comboPlayer()), 1.0f);
    EXPECT_FLOAT_EQ(speedOf(cm().comboEnemyFighter()), 1.0f);

    // Long enough for the burst already due to come and go, so the unchanged health shows that it
    // brought no damage with it.
    seconds(8.0);
    EXPECT_FLOAT_EQ(playerStats().Health, 25.0f);
    EXPECT_FALSE(transcriptHas("combo over")) << "the broken-off combo has no end of its own";
    EXPECT_FALSE(barsUp());
    EXPECT_EQ(audio->count("throw"), 0);
}

TEST_F(DefendsTest, ThreeFullFillsWithoutAHitLetTheComboGoOn) {
    prefs->setString("Sound", "Off");  // only the defend's own throw sound is heard
    opponentComboOn(25.0f);
    ASSERT_TRUE(defendComesUp(5));
    const double up = timeOf("defend up");
    // 1.3 s is just past the first full bar at 1.25 s, so the fill has started again and stands
    // near 0.05.
    seconds(1.3);
    EXPECT_LT(fill().value(), 0.1f) << "a full bar starts over";
    EXPECT_TRUE(barsUp());
    seconds(up + 3.7 - world->time().unscaledTime);
    EXPECT_TRUE(barsUp());
    EXPECT_TRUE(Defends::isDefend);
    EXPECT_FALSE(transcriptHas("combo hit effect")) << "the burst that fell due meanwhile was held back";
    EXPECT_FLOAT_EQ(playerStats().Health, 25.0f);

    ASSERT_TRUE(runUntil([&] { return transcriptHas("defend missed"); }, 1.0));
    // Three full bars take 3 * 1.25 = 3.75 s. Each bar can overrun its end by part of a frame,
    // hence a tolerance of three frames.
    EXPECT_NEAR(timeOf("defend missed") - up, 3.75, 3 * kFrame);
    EXPECT_FALSE(Defends::isDefend);
    EXPECT_FALSE(barsUp());
    EXPECT_FALSE(buttonShown());
    EXPECT_FALSE(hintShown());
    EXPECT_FLOAT_EQ(speedOf(cm().comboPlayer()), 1.0f);
    EXPECT_FLOAT_EQ(speedOf(cm().comboEnemyFighter()), 1.0f);
    EXPECT_EQ(audio->count("throw"), 1);
    EXPECT_TRUE(cm().isInvoking("OnComboAttackVfx")) << "the opponent's hit effect is scheduled again";

    ASSERT_TRUE(runUntil([&] { return over(); }, 12.0)) << "the combo never ended";
    // The miss schedules the burst anew, so the 0.65 s count from the miss and not from closing
    // in. The earlier burst fell due during the defend and left no hit effect.
    EXPECT_NEAR(timeOf("combo hit effect") - timeOf("defend missed"), 0.65, kFrame + 1e-6)
        << "by the short delay of the opponent's Combo1";
    EXPECT_FLOAT_EQ(playerStats().Health, 24.0f) << "the combo lands after all";
    EXPECT_EQ(prefs->getInt("DefendHint", -1), 1) << "no defence, so the hint stays due";
    EXPECT_FALSE(Defends::isDefend);
}

TEST_F(DefendsTest, TheHintShowsUntilThePlayerHasDefendedOnce) {
    const std::pair<int, bool> cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& [stored, shown] : cases) {
        // Stored before loading because the match start already acts on it: a 0 becomes 1, while 1
        // and 2 are left as they are. The hint itself waits for the defend to come up.
        prefs->setInt("DefendHint", stored);
        loadMatch();
        EXPECT_FALSE(hintShown()) << stored;
        raiseFlagDirectly(25.0f);
        ASSERT_TRUE(barsUp()) << stored;
        EXPECT_EQ(hintShown(), shown) << stored;
        EXPECT_EQ(prefs->getInt("DefendHint", -1), stored == 0 ? 1 : stored) << stored;
    }
}

TEST_F(DefendsTest, ACombosFlagWithoutTheTimingGameHoldsOffDamageUntilTheComboEnds) {
    enum class Before { Nothing, Won, Lost };
    struct Case {
        const char* label;
        float health;
        Before before;
    };
    // The timing game stays away for two different reasons: at exactly 10 the player is outside
    // the health range, and after a won or lost defend the once-a-match limit is used up. In all
    // three rows the raised flag still holds off the damage.
    const Case cases[] = {
        {"a player at exactly 10", 10.0f, Before::Nothing},
        {"a weak player after a won defend", 25.0f, Before::Won},
        {"a weak player after a lost defend", 25.0f, Before::Lost},
    };
    for (const Case& c : cases) {
        transcript.clear();
        stamped.clear();
        opponentComboOn(c.health);
        if (c.before != Before::Nothing) {
            ASSERT_TRUE(defendComesUp(5)) << c.label;
            if (c.before == Before::Won) tapAt(0.5f);
            // The two outcomes end on different lines. A won defend breaks the combo off, so
            // "combo over" would never come; a lost one lets the combo run to its own end.
            const char* settled = c.before == Before::Won ? "free fight goes on" : "combo over";
            ASSERT_TRUE(runUntil([&] { return transcriptHas(settled); }, 12.0)) << c.label;
            seconds(1.0);
            // A lost defend has cost the player 1, so the health is set back to 25 before the
            // second combo. The match is not reloaded, as that would start the once-a-match limit
            // over.
            playerStats().Health = c.health;
            transcript.clear();
            world->random().script({0});
            cm().OnComboClick("Enemy");
        }
        ASSERT_TRUE(runUntil([] { return Defends::isDefend; }, 5.0)) << c.label << ": the combo raises the flag";
        bool barsSeen = false;
        bool buttonSeen = false;
        // The condition doubles as a probe: it notes the bars and the button each time it is
        // checked, so a brief appearance is caught as well. The result is not used here, because
        // the assertion below reports a timeout with the case's label.
        runUntil(
            [&] {
                barsSeen = barsSeen || barsUp();
                buttonSeen = buttonSeen || buttonShown();
                return over();
            },
            12.0);
        ASSERT_TRUE(over()) << c.label;
        EXPECT_FALSE(barsSeen) << c.label;
        EXPECT_FALSE(buttonSeen) << c.label;
        EXPECT_FALSE(transcriptHas("defend up")) << c.label;
        EXPECT_FALSE(transcriptHas("combo hit effect")) << c.label;
        EXPECT_FLOAT_EQ(playerStats().Health, c.health) << c.label;
        EXPECT_FALSE(Defends::isDefend) << c.label << ": the end of the combo clears the flag";
    }
}

}  // namespace
