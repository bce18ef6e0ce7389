// The free fight: the opponent's decisions, the fighters' stamina and tiredness, facing, the
// keyboard scheme, the opponent keeping its distance, the reach weights, and whole bouts.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <fmt/format.h>

#include "engine/sim/ragdoll.h"
#include "engine/ui/ui.h"
#include "game/fight/AIControlInput.h"
#include "game/fight/IKControl.h"
#include "game/fight/LeftAndroidController.h"
#include "tests/support/match_fixture.h"

namespace {

using game::AIControlInput;
using game::ComboManager;
using game::User_Stats;
using testing_support::MatchTest;

// Gives the free-fight tests their handles and distances on top of the match fixture. The tests
// write straight into both fighters' stats and transforms, advance the world with frames, seconds
// or runUntil, then read the same objects back. The helpers look the fighters up on each call and
// cache nothing, because some tests load the match again for every row of their table.
class FreeFightTest : public MatchTest {
protected:
    AIControlInput& ai() const { return *cm().freeEnemy()->getComponent<AIControlInput>(); }
    // Returns a copy, so a position saved before a run still holds the starting point afterwards;
    // the lunge test relies on that.
    engine::vec3 playerAt() const { return cm().freePlayer()->transform().position(); }
    // Puts the opponent `gap` in front of the player.
    void gapOf(float gap) const { cm().freeEnemy()->transform().setPosition(playerAt() + engine::vec3{0, 0, gap}); }
    // Measures in all three axes, so a difference in height counts too. Straight after gapOf(0.7f)
    // it gives 0.7.
    float gap() const { return glm::distance(playerAt(), cm().freeEnemy()->transform().position()); }
    // Neither the lookup nor the component is checked for null, so the name has to match an object
    // of the loaded scene that carries a RectTransform.
    engine::vec2 centreOf(const char* name) const {
        return world->find(name)->getComponent<engine::RectTransform>()->center();
    }
};

// Each row fixes the opponent's condition, the gap and the player's input, lets one frame pass and
// checks the decision made in it. The match is reloaded for each row, so an attack issued in one
// cannot hold back the next.
TEST_F(FreeFightTest, TheOpponentDecidesByDistanceHealthAndWhatThePlayerDoes) {
    struct Case {
        const char* what;
        float gap;
        float health, stamina;  // the opponent's
        bool punch, kick, block, dodge;  // the player's input
        const char* playerState;         // the player's machine jumped to this state, or null
        int roll;                        // the next random draw, -1 for none expected
        bool aiPunch, aiKick, aiDodge;
        float aiSpeed, aiDir;
        // Compared with punched(), which goes up for kicks as well: the rows where the opponent
        // kicks expect true here.
        bool attackIssued;
    };
    // The gaps fall into three bands. At 2.0 the opponent walks in unless worn out. At 0.7 its
    // stamina decides: 20 backs off, 100 punches. At 1.0 the player's input or state picks the
    // answer without a draw, and the draw matters when the player is idle: 0 kicks, 2 punches. An
    // opponent at 10 health and 10 stamina kicks without drawing.
    const Case cases[] = {
        {"far: walks in", 2.0f, 100, 100, false, false, false, false, nullptr, -1, false, false, false, 0, 1, false},
        {"far and worn out: keeps its last movement", 2.0f, 20, 80, false, false, false, false, nullptr, -1, false,
         false, false, 0.25f, 0.25f, false},
        {"crowded and tired: backs off", 0.7f, 100, 20, false, false, false, false, nullptr, -1, false, false, false,
         0, -1, false},
        {"crowded and fresh: punches", 0.7f, 100, 100, false, false, false, false, nullptr, 1, true, false, false, 0,
         0, true},
        {"in range, roll 2: punches", 1.0f, 100, 100, false, false, false, false, nullptr, 2, true, false, false, 0,
         0, true},
        {"in range, roll 0: kicks", 1.0f, 100, 100, false, false, false, false, nullptr, 0, false, true, false, 0, 0,
         true},
        {"player punches: side step", 1.0f, 100, 100, true, false, false, false, nullptr, -1, false, false, false, -1,
         0, false},
        {"player kicks: steps back dodging", 1.0f, 100, 100, false, true, false, false, nullptr, -1, false, false,
         true, 0, -1, false},
        {"player blocks: kicks", 1.0f, 100, 100, false, false, true, false, nullptr, -1, false, true, false, 0, 0,
         true},
        {"player dodges: kicks", 1.0f, 100, 100, false, false, false, true, nullptr, -1, false, true, false, 0, 0,
         true},
        {"player mid-attack: holds", 1.0f, 100, 100, false, false, false, false, "PunchJab", -1, false, false, false,
         0, 0, false},
        {"weak opponent: only kicks", 1.0f, 10, 10, false, false, false, false, nullptr, -1, false, true, false, 0, 0,
         true},
    };
    for (const Case& c : cases) {
        loadMatch();
    startRound();
        User_Stats& me = enemyStats();
        me.Health = c.health;
        me.Stamina = c.stamina;
        me.SetStamina = false;
        // A fresh decision in this table writes 0, 1 or -1, so 0.25 coming through both frames
        // shows that the worn-out opponent wrote nothing at all.
        me.Speed = me.Dir = 0.25f;  // what it did last
        if (c.playerState) animatorOf(cm().freePlayer()).play(c.playerState);
        gapOf(3.0f);
        frames(1);  // the opponent sizes itself up from afar
        // The real gap and the player's input are set after the frame at 3.0, so the next frame is
        // the first to decide on the row's values.
        gapOf(c.gap);
        playerStats().Punch = c.punch;
        playerStats().Kick = c.kick;
        playerStats().Block = c.block;
        playerStats().Dodge = c.dodge;
        // Queued right before the deciding frame, so the sizing-up frame cannot use it up.
        if (c.roll >= 0) world->random().script({static_cast<double>(c.roll)});
        frames(1);
        EXPECT_EQ(me.Punch, c.aiPunch) << c.what;
        EXPECT_EQ(me.Kick, c.aiKick) << c.what;
        EXPECT_EQ(me.Dodge, c.aiDodge) << c.what;
        EXPECT_FLOAT_EQ(me.Speed, c.aiSpeed) << c.what;
        EXPECT_FLOAT_EQ(me.Dir, c.aiDir) << c.what;
        EXPECT_EQ(ai().punched(), c.attackIssued) << c.what;
        // A value left in the queue means the attack came from a branch that does not roll, even
        // if the outcome happens to match.
        EXPECT_FALSE(world->random().hasScripted()) << c.what << ": the roll was not used";
    }
}

// Notes the time of each attack over 40 s and checks the spacing. For the first level, 3 s less 1
// s gives a rhythm of 2.0, so each gap must lie between 2.0 and 3.0 s and the median below 2.1 s.
// For the sixth, the bounds are 1.3 and 2.3 s, with the median below 1.4 s.
TEST_F(FreeFightTest, TheOpponentAttacksAtTheLevelsRhythm) {
    struct Case {
        int level;      // of the first mode's ladder
        double rhythm;  // the level's re-attack delay less 1 s
    };
    // The ladder's first level re-attacks after 3 s, its sixth after 2.3 s.
    for (const Case c : {Case{0, 2.0}, Case{5, 1.3}}) {
        // The preferences go in ahead of loadMatch, so the match comes up on the chosen level. The
        // level number counts from 0: 5 is the ladder's sixth.
        prefs->setInt("Mode", 1);
        prefs->setInt("E_LevelNumber", c.level);
        loadMatch();
        startRound();
        // The player keeps the guard up, so no blow lands and no combo breaks the rhythm: the
        // opponent kicks into the guard again and again.
        world->input().queuePointer(engine::PointerPhase::Down, centreOf("BlockButton"));
        std::vector<double> issued;
        // Starts from the present value, so an attack already under way is not counted as a new
        // one.
        bool was = ai().punched();
        // The predicate returns false every time, so the run lasts its full 40 s and the lambda
        // serves as a sampler that records each change of punched() from false to true.
        runUntil(
            [&] {
                if (ai().punched() && !was) issued.push_back(world->time().time);
                was = ai().punched();
                return false;
            },
            40.0);
        // The button was pressed and not released, so the guard must still be up. Health at
        // exactly 100 then shows that no blow broke the rhythm.
        ASSERT_TRUE(playerStats().Block) << "level " << c.level;
        EXPECT_FLOAT_EQ(playerStats().Health, 100.0f) << "level " << c.level;
        // Has to stop the test on failure: with fewer than two attacks there would be no gaps, and
        // reading the median below would run off an empty vector.
        ASSERT_GE(issued.size(), 10u) << "level " << c.level;
        std::vector<double> gaps;
        for (std::size_t i = 1; i < issued.size(); ++i) gaps.push_back(issued[i] - issued[i - 1]);
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            EXPECT_GE(gaps[i], c.rhythm - 1e-6) << "level " << c.level << ", attack " << i + 1;
            // Edging away between attacks may cost a walk back in, never a second.
            EXPECT_LT(gaps[i], c.rhythm + 1.0) << "level " << c.level << ", attack " << i + 1;
        }
        // Puts the median in the middle place without a full sort. It shuffles the gaps, so it
        // must come after the loop above, whose index names the attack.
        std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
        EXPECT_LT(gaps[gaps.size() / 2], c.rhythm + 0.1) << "level " << c.level << ": mostly on the beat";
    }
}

// At a gap of 3.0 the opponent would set Speed 0 and Dir 1, so values still at 0.25 after half a
// second show that its decisions are suspended while the stick is held.
TEST_F(FreeFightTest, WhileThePlayerHoldsTheJoystickTheOpponentKeepsItsInputs) {
    loadMatch();
    startRound();
    gapOf(3.0f);
    User_Stats& me = enemyStats();
    me.Speed = me.Dir = 0.25f;  // what it did last; from afar it would walk straight in
    const engine::vec2 rest = centreOf("JoyStickBackground");
    world->input().queuePointer(engine::PointerPhase::Down, rest);
    // The press lands on the centre of the stick, and the drag pulls it 45 units off; no release
    // follows, so the stick stays deflected for the whole wait.
    world->input().queuePointer(engine::PointerPhase::Drag, rest + engine::vec2(0.0f, -45.0f));
    frames(1);
    ASSERT_FALSE(game::LeftAndroidController::idle());
    seconds(0.5);
    EXPECT_FLOAT_EQ(me.Speed, 0.25f);
    EXPECT_FLOAT_EQ(me.Dir, 0.25f);
    // Rules out another reason for the unchanged inputs: at 2.0 or more a fresh opponent still
    // walks in, as the decision table shows.
    ASSERT_GT(gap(), 2.0f) << "still far enough apart to walk in";

    world->input().queuePointer(engine::PointerPhase::Up, rest + engine::vec2(0.0f, -45.0f));
    frames(2);
    EXPECT_FLOAT_EQ(me.Speed, 0.0f) << "let go, it decides again";
    EXPECT_FLOAT_EQ(me.Dir, 1.0f);
}

TEST_F(FreeFightTest, DuringAComboTheOpponentDodgesForwardAndNobodyTurns) {
    loadMatch();
    startRound();
    // Starts as true, so finding it false later proves that the combo clears it and does not just
    // leave it alone.
    enemyStats().Punch = true;
    const engine::quat away = engine::quatFromEuler({0, 90, 0});
    cm().freeEnemy()->transform().setRotation(away);
    // The flag is static and nothing else in the test lowers it, so it is raised and dropped by
    // hand around the 30 frames. The second half needs it down, since the opponent does not turn
    // while it is up.
    ComboManager::comboInPlay = true;
    frames(30);
    ComboManager::comboInPlay = false;
    EXPECT_FALSE(enemyStats().Punch);
    EXPECT_FALSE(enemyStats().Kick);
    EXPECT_TRUE(enemyStats().Dodge);
    EXPECT_FLOAT_EQ(enemyStats().Speed, 0.0f);
    EXPECT_FLOAT_EQ(enemyStats().Dir, 1.0f);
    // A quaternion and its negative describe the same rotation, hence the absolute value. The
    // limit of 0.9999 allows a turn of about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(cm().freeEnemy()->transform().rotation(), away)), 0.9999f)
        << "the opponent did not turn";

    frames(60);  // out of the combo it turns to face the player again
    // The height is dropped so that only the heading counts. A dot product above 0.99 means facing
    // the player within about 8 degrees.
    engine::vec3 toPlayer = playerAt() - cm().freeEnemy()->transform().position();
    toPlayer.y = 0.0f;
    EXPECT_GT(glm::dot(cm().freeEnemy()->transform().forward(), glm::normalize(toPlayer)), 0.99f);
}

TEST_F(FreeFightTest, StaminaSetsThePlaybackSpeed) {
    // The values stand on both sides of each threshold, and the lower bound belongs to the faster
    // band: 9.9 still plays at 0.65, while 10 plays at 0.7.
    const std::pair<float, float> cases[] = {{5, 0.65f},  {9.9f, 0.65f}, {10, 0.7f},  {19, 0.7f}, {20, 0.9f},
                                             {39, 0.9f},  {40, 1.0f},    {59, 1.0f},  {60, 1.2f}, {100, 1.2f}};
    loadMatch();
    quietOpponent();
    for (const auto& [stamina, speed] : cases) {
        playerStats().SetStamina = false;
        playerStats().Stamina = stamina;
        frames(1);
        EXPECT_FLOAT_EQ(animatorOf(cm().freePlayer()).speed, speed) << "stamina " << stamina;
    }
}

// Runs three stages on one match, each starting from the stats the test writes: stamina above
// health stays put, stamina below health climbs to it, and an attack drains it until the attack
// ends.
TEST_F(FreeFightTest, StaminaRecoversOnlyUpToHealthAndDrainsWhileAttacking) {
    loadMatch();
    quietOpponent();
    // Well out of reach, so the kick further down hits nobody and the loss measured is that of the
    // attack itself.
    gapOf(3.0f);
    User_Stats& p = playerStats();

    p.Health = 50;
    p.Stamina = 60;
    seconds(1.0);
    EXPECT_FLOAT_EQ(p.Stamina, 60.0f) << "above health: no recovery";

    p.Stamina = 30;
    // Climbing from 30 to 50 has to fit into 3 s. The extra unit in the upper bound leaves room
    // for the last step of recovery to pass health slightly.
    seconds(3.0);
    EXPECT_GE(p.Stamina, 50.0f);
    EXPECT_LE(p.Stamina, 51.0f) << "recovery stops at health";

    p.Health = 100;
    p.Stamina = 80;
    p.Kick = true;  // a kick costs 35 a second while it lands
    frames(1);
    p.Kick = false;
    // The input was held for a single frame, so the state machine must now be carrying the kick.
    // Without this check the wait below could end at once and measure nothing.
    ASSERT_NE(animatorOf(cm().freePlayer()).getFloat("Attacking"), 0.0f);
    const float before = p.Stamina;
    runUntil([&] { return animatorOf(cm().freePlayer()).getFloat("Attacking") == 0.0f; }, 2.0);
    EXPECT_LT(p.Stamina, before - 10.0f) << "the kick's own cost and its drain";
    EXPECT_FLOAT_EQ(p.staminaReductionValue(), 35.0f);
    const float spent = p.Stamina;
    seconds(0.5);
    EXPECT_GT(p.Stamina, spent) << "it comes back once the attack is over";
}

TEST_F(FreeFightTest, TheKeyboardSchemeReadsTheAxesAndPicksAStyle) {
    loadMatch();
    quietOpponent();
    gapOf(3.0f);
    User_Stats& p = playerStats();
    keeper().ControlScheme = game::ControlSetUp::Keyboard;

    world->input().queueKey("w", true);
    // In this scheme Speed is the sideways axis and Dir the forward one: "w" gives Speed -1 and
    // "d" gives Dir 1.
    world->input().queueKey("d", true);
    frames(2);
    EXPECT_FLOAT_EQ(p.Speed, -1.0f);
    EXPECT_FLOAT_EQ(p.Dir, 1.0f);
    world->input().queueKey("w", false);
    world->input().queueKey("d", false);
    frames(2);
    EXPECT_FLOAT_EQ(p.Speed, 0.0f);
    EXPECT_FLOAT_EQ(p.Dir, 0.0f);

    struct Case {
        const char* key;
        int style;
        const char* state;
    };
    // The draw picks the move within a key's group: "j" with 2 is an uppercut, and "j" with 0 is a
    // jab.
    for (const Case c : {Case{"j", 2, "PunchUppercut"}, Case{"k", 3, "LowKick"}, Case{"j", 0, "PunchJab"}}) {
        // The previous attack has to play out first, so that each press starts from the same
        // state.
        runUntil([&] { return animatorOf(cm().freePlayer()).getCurrentAnimatorStateInfo(0).isName("Locomotion"); },
                 3.0);
        world->random().script({static_cast<double>(c.style)});
        world->input().queueKey(c.key, true);
        // The press is read in a physics step; a frame may have none, so give it two.
        frames(2);
        world->input().queueKey(c.key, false);
        frames(2);
        EXPECT_EQ(p.styleID(), c.style) << c.key;
        EXPECT_TRUE(animatorOf(cm().freePlayer()).getCurrentAnimatorStateInfo(0).isName(c.state)) << c.state;
    }

    runUntil([&] { return animatorOf(cm().freePlayer()).getCurrentAnimatorStateInfo(0).isName("Locomotion"); }, 3.0);
    p.SetStamina = false;
    p.Stamina = 10;  // too tired to attack
    world->input().queueKey("j", true);
    frames(2);
    EXPECT_FALSE(p.Punch);
    EXPECT_TRUE(animatorOf(cm().freePlayer()).getCurrentAnimatorStateInfo(0).isName("Locomotion"));
}

// Measures the fighter's speed as the distance covered along its first heading, divided by the
// physics time that passed. The player's machine is swapped for a single looping state whose curve
// keeps "Attacking" at the row's value, so the animation neither ends the attack nor moves the
// fighter.
TEST_F(FreeFightTest, TheKeyboardFighterStepsBackWhenCrowdedAndLungesWhileAttacking) {
    struct Case {
        const char* what;
        float gap;
        float attacking;  // the machine's "Attacking"
        float stamina;
        bool forEnemy, forPlayer;  // a blow has just landed
        float speed;               // along its own heading, in m/s
    };
    // The lunge has three speeds: 0.2 below stamina 40, 0.4 from 40 and 0.6 from 80. The row with
    // "Attacking" at 0.5 shows that a partial value lunges too. Each reaction flag stops one
    // movement: forEnemy the step back, forPlayer the lunge.
    const Case cases[] = {
        {"crowded: steps back", 0.65f, 0, 100, false, false, -1.0f},
        {"crowded, the opponent just hit: holds", 0.65f, 0, 100, true, false, 0.0f},
        {"apart and not attacking: stays", 2.0f, 0, 100, false, false, 0.0f},
        {"attacking at stamina 39", 2.0f, 1, 39, false, false, 0.2f},
        {"attacking at stamina 40", 2.0f, 0.5f, 40, false, false, 0.4f},
        {"attacking at stamina 79", 2.0f, 1, 79, false, false, 0.4f},
        {"attacking at stamina 80", 2.0f, 1, 80, false, false, 0.6f},
        {"attacking, the player just hit: no lunge", 2.0f, 1, 80, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        loadMatch();
        quietOpponent();
        keeper().ControlScheme = game::ControlSetUp::Keyboard;
        // A machine that holds "Attacking" and moves nobody by itself.
        animatorOf(cm().freePlayer())
            .setController(engine::AnimatorController::parse(
                fmt::format(R"({{"name":"Swing","parameters":[{{"name":"Attacking","type":"float"}},
                    {{"name":"Busy","type":"float"}},{{"name":"X","type":"float"}},{{"name":"Y","type":"float"}},
                    {{"name":"Style","type":"float"}},{{"name":"Punch","type":"bool"}},{{"name":"Kick","type":"bool"}},
                    {{"name":"Block","type":"bool"}},{{"name":"Dodge","type":"bool"}}],
                    "states":[{{"name":"Swing","clip":"swing"}}],
                    "clips":[{{"name":"swing","length":1,"loop":true,
                               "curves":[{{"parameter":"Attacking","keys":[[0,{}]]}}]}}]}})",
                            c.attacking),
                "swing.json"));
        enemyStats().DistanceToStay = 0.0f;  // the opponent stands its ground
        User_Stats& p = playerStats();
        p.SetStamina = false;
        p.Stamina = c.stamina;
        gapOf(c.gap);
        frames(1);
        ASSERT_TRUE(p.SetInput) << c.what;
        // Raised after the settling frame and right before the measurement, so that frame cannot
        // act on them or change them.
        cm().forEnemyReaction = c.forEnemy;
        cm().forPlayerReaction = c.forPlayer;
        const engine::vec3 from = playerAt();
        const engine::vec3 heading = cm().freePlayer()->transform().forward();
        const double stepsFrom = world->time().fixedTime;
        seconds(0.1);  // the crowded fighter reaches its personal distance 0.15 s in
        // Movement happens in physics steps, and 0.1 s of frames need not hold a matching number
        // of them, so the distance is divided by the fixed time that really passed. At 1 m/s a gap
        // of 0.65 needs 0.15 s to reach 0.8, so the crowded fighter is still moving throughout.
        const double stepped = world->time().fixedTime - stepsFrom;
        ASSERT_GT(stepped, 0.05) << c.what;
        EXPECT_NEAR(glm::dot(playerAt() - from, heading) / stepped, c.speed, 1e-3) << c.what;
    }
}

TEST_F(FreeFightTest, TheOpponentStepsBackWhenCrowded) {
    loadMatch();
    quietOpponent();
    gapOf(0.7f);
    // At 1 m/s the missing 0.1 m takes 0.1 s. Without a stop the gap would be near 1.3 after the
    // further 0.5 s, which is what the second check rules out.
    seconds(0.1);
    EXPECT_NEAR(gap(), 0.8f, 0.03f) << "it backs away at 1 m/s to its personal distance";
    seconds(0.5);
    EXPECT_NEAR(gap(), 0.8f, 0.03f) << "and no further";
}

// The weight rises by about 0.02 a frame, 0.2 after ten, and is full well within the next 45. It
// falls by 0.4 a frame: from 1 to 0.2 in two frames, and the third stops at 0 instead of reaching
// -0.2.
TEST_F(FreeFightTest, ReachWeightsEaseInAndDropOut) {
    loadMatch();
    startRound();
    auto* ik = cm().freePlayer()->getComponent<game::IKControl>();
    ik->ikActive = false;
    frames(3);
    ASSERT_FLOAT_EQ(ik->WeightValue, 0.0f) << "it drops out fast";
    ik->ikActive = true;
    frames(10);
    EXPECT_NEAR(ik->WeightValue, 0.2f, 1e-4f);
    frames(45);
    EXPECT_FLOAT_EQ(ik->WeightValue, 1.0f);
    EXPECT_FLOAT_EQ(ik->leftHandWeight(), 0.0f) << "no target, no weight";
    // Any object will do as a target here. With one set, the hand takes the full weight, while the
    // look takes 0.3 of it.
    ik->leftHandObj = cm().freeEnemy();
    ik->lookObj = cm().freeEnemy();
    EXPECT_FLOAT_EQ(ik->leftHandWeight(), 1.0f);
    EXPECT_FLOAT_EQ(ik->lookWeight(), 0.3f);
    ik->ikActive = false;
    frames(2);
    EXPECT_NEAR(ik->WeightValue, 0.2f, 1e-4f);
    frames(1);
    EXPECT_FLOAT_EQ(ik->WeightValue, 0.0f);
}

TEST_F(FreeFightTest, TheRagdollFollowsTheAttackAndTheBell) {
    loadMatch();
    quietOpponent();
    gapOf(3.0f);
    auto* ragdoll = cm().freePlayer()->getComponent<engine::RagdollBehaviour>();
    using State = engine::RagdollBehaviour::State;
    frames(1);
    EXPECT_FALSE(ragdoll->activateOnStaticCollisions);
    EXPECT_FLOAT_EQ(ragdoll->knockOutDistance, 5.0f);
    // The stats are all the test touches; the ragdoll picks the change up as frames pass. While
    // the attack runs, its knock-out distance goes from 5 to 15.
    playerStats().Kick = true;
    frames(2);
    EXPECT_TRUE(ragdoll->activateOnStaticCollisions) << "attacking";
    EXPECT_FLOAT_EQ(ragdoll->knockOutDistance, 15.0f);
    EXPECT_EQ(ragdoll->normalMode, engine::RagdollBehaviour::Mode::Kinematic);
    EXPECT_EQ(ragdoll->state, State::Alive);
    playerStats().Alive = false;
    frames(1);
    EXPECT_EQ(ragdoll->state, State::Dead);
}

TEST_F(FreeFightTest, APlayerWhoStandsStillLosesOnTheFirstLevel) {
    loadMatch();
    startRound();
    // The 300 s are a limit, not a duration: the bout stops at its result, and the checks below
    // read the final state.
    ASSERT_TRUE(runUntil([&] { return transcriptHas("result:"); }, 300.0));
    EXPECT_TRUE(transcriptHas("result: level failed"));
    EXPECT_EQ(cm().winnerPerson, "Enemy");
    EXPECT_TRUE(transcriptHas("EnemyE1 lands a blow on Player0"));
    EXPECT_FALSE(transcriptHas("Player0 lands a blow"));
    EXPECT_LE(playerStats().Health, 5.0f);
    EXPECT_GT(enemyStats().Health, 90.0f);
}

TEST_F(FreeFightTest, APlayerWhoFightsBackWins) {
    loadMatch();
    startRound();
    User_Stats& p = playerStats();
    keeper().ControlScheme = game::ControlSetUp::Keyboard;
    // In the keyboard scheme the fighter keeps its heading: it steps sideways ("w" / "s") to line
    // up with the opponent and walks in ("d") until in reach.
    double nextPress = 0.0;
    // A key not asked for yet reads as false, so an early request to release it sends nothing.
    // Events go out on changes alone, not on every frame.
    std::map<std::string, bool> held;
    const auto hold = [&](const char* key, bool down) {
        if (held[key] != down) world->input().queueKey(key, down);
        held[key] = down;
    };
    const bool over = runUntil(
        [&] {
            if (transcriptHas("result:")) return true;
            // In the player's own space, x is the sideways offset and z the distance ahead. With x
            // at 0.3 the fighter holds "s"; within 0.15 of the line it releases both side keys,
            // which keeps it from swaying to and fro.
            const engine::vec3 local =
                cm().freePlayer()->transform().inverseTransformPoint(cm().freeEnemy()->transform().position());
            hold("s", local.x > 0.15f);
            hold("w", local.x < -0.15f);
            hold("d", local.z > 0.85f);
            // Taps the key every 0.4 s of game time, whether or not the last attack has finished,
            // with press and release queued together.
            if (world->time().time >= nextPress) {
                world->input().queueKey("j", true);
                world->input().queueKey("j", false);
                nextPress = world->time().time + 0.4;
            }
            return false;
        },
        300.0);
    ASSERT_TRUE(over);
    EXPECT_TRUE(transcriptHas("result: level complete"));
    EXPECT_TRUE(transcriptHas("Player0 lands a blow on EnemyE1"));
    EXPECT_EQ(cm().winnerPerson, "Player");
    EXPECT_LE(enemyStats().Health, 5.0f);
    EXPECT_GT(p.Health, 5.0f);
}

}  // namespace
