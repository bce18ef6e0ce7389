// The hammer and the ring-side weapons on the real match scene: the buttons, the strikes and their
// damage, the throw, the opponent's lock, and the end of each exchange.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/sim/look.h"
#include "game/fight/ChairTableAttackManager.h"
#include "game/fight/Defends.h"
#include "game/fight/HammerManager.h"
#include "game/match/HealthManagerAccordingLevels.h"
#include "tests/support/match_fixture.h"

namespace {

using testing_support::MatchTest;

// Plays the hammer and chair exchanges in the loaded match scene and checks the flags, the health
// and which fighters are switched on. A test loads the match, starts the round, then clicks a
// button on the HUD or calls the combo manager directly. An exchange runs over many frames, so the
// tests wait for its transcript lines before reading health. Damage is checked from a starting
// health of 100, which is why the opponent is kept from fighting.
class WeaponsTest : public MatchTest {
protected:
    // Set in the constructor, so it already holds when a test body calls loadMatch.
    WeaponsTest() { opponentFights = false; }
    // Buttons and chairs are looked up after they have been switched off, so inactive objects have
    // to be found too. Callers use the result unchecked: the name must exist in the scene.
    engine::GameObject* sceneObject(const char* name) const { return world->findIncludingInactive(name); }
    // Puts the player's free fighter by the chair behind its corner.
    void playerByTheChair() {
        // Both stand at x 0.4, one metre apart along z. The two frames afterwards let the match
        // notice the new places before a caller reads isChairNear.
        cm().freePlayer()->transform().setPosition({0.4f, 0.0f, -2.4f});
        cm().freeEnemy()->transform().setPosition({0.4f, 0.0f, -1.4f});
        frames(2);
    }
};

TEST_F(WeaponsTest, TheHammerButtonStrikesTwiceForItsDamageAndIsUsedUp) {
    loadMatch();
    startRound();
    quietOpponent();
    auto* levels = game::HealthManagerAccordingLevels::h_Instance.get();
    ASSERT_NE(levels, nullptr);
    // The two values fix the sums below. The light strike takes 2 x 2 from 100 and leaves 96, the
    // heavy one takes 10 x 2 and leaves 76, and the wielder pays 5 - 3 - 1 = 1 and keeps 99.
    levels->hammerPowerLess = 10.0f;
    levels->comboPowerLess = 5.0f;
    ASSERT_EQ(world->click("hammerAttackButton"), "");
    frames(1);
    EXPECT_TRUE(cm().isHammerAttackHappend);
    EXPECT_EQ(cm().hammerPerson, "Player");
    EXPECT_FALSE(cm().freePlayer()->activeSelf()) << "the exchange plays on the combo fighters";
    EXPECT_FALSE(sceneObject("hammerAttackButton")->activeSelf()) << "used up";

    ASSERT_TRUE(runUntil([&] { return transcriptHas("hammer: light strike"); }, 5.0));
    EXPECT_FLOAT_EQ(enemyStats().Health, 96.0f) << "a light strike: 2, doubled on the opponent";
    // The pointer is kept past the exchange, because the same hammer is checked again once it has
    // been put away.
    auto* hammer = cm().comboPlayer()->getComponent<game::HammerManager>()->hammer.get();
    EXPECT_TRUE(hammer->activeSelf()) << "the hammer is in the hand while it swings";
    EXPECT_EQ(hammer->getComponent<engine::Look>()->prop, engine::PropKind::Hammer);
    ASSERT_TRUE(runUntil([&] { return transcriptHas("hammer: heavy strike"); }, 5.0));
    EXPECT_FLOAT_EQ(enemyStats().Health, 76.0f) << "the heavy strike: hammerPowerLess 10, doubled";
    EXPECT_FLOAT_EQ(playerStats().Health, 99.0f) << "the wielder pays comboPowerLess - 3, less 1";

    ASSERT_TRUE(runUntil([&] { return transcriptHas("hammer attack over"); }, 10.0));
    EXPECT_TRUE(cm().freePlayer()->activeSelf());
    EXPECT_FALSE(cm().isHammerAttackHappend);
    EXPECT_FALSE(hammer->activeSelf());
    EXPECT_TRUE(cm().hammerAttackHappening) << "held for 4 s after the exchange";
    // Eight seconds outlast the 4 s hold and leave time for a repeated ending to show up in the
    // count below.
    seconds(8.0);
    EXPECT_FALSE(cm().hammerAttackHappening);
    EXPECT_FALSE(sceneObject("hammerAttackButton")->activeSelf()) << "once per match";
    EXPECT_EQ(std::count_if(stamped.begin(), stamped.end(),
                            [](const Stamped& s) { return s.line.find("hammer attack over") != std::string::npos; }),
              1)
        << "the later end paths find the exchange over and leave the fight alone";
}

TEST_F(WeaponsTest, TheHammerIsOfferedOnlyWhileThePlayerFightsFreely) {
    loadMatch();
    startRound();
    ASSERT_TRUE(sceneObject("hammerAttackButton")->activeSelf());
    ASSERT_EQ(world->click("playerComboButton"), "");
    seconds(0.5);
    ASSERT_TRUE(cm().comboPlayer()->activeSelf());
    EXPECT_FALSE(sceneObject("hammerAttackButton")->activeSelf()) << "not in the middle of a combo";
    ASSERT_TRUE(runUntil([&] { return transcriptHas("free fighters back"); }, 15.0));
    // The button comes back on a frame after the free fighters do, so one more frame is run before
    // it is read.
    frames(1);
    EXPECT_TRUE(sceneObject("hammerAttackButton")->activeSelf()) << "back for the free fight";
}

TEST_F(WeaponsTest, TheHammerIsRefusedAtEightHealthAndTheButtonStays) {
    // The limit applies to either side's health. Each pass loads the match again, so the weakness
    // of the first pass is gone in the second.
    for (const bool playerWeak : {true, false}) {
        loadMatch();
        startRound();
        (playerWeak ? playerStats() : enemyStats()).Health = 8.0f;
        ASSERT_EQ(world->click("hammerAttackButton"), "");
        frames(1);
        EXPECT_FALSE(cm().isHammerAttackHappend) << playerWeak;
        EXPECT_TRUE(sceneObject("hammerAttackButton")->activeSelf()) << playerWeak;
        EXPECT_TRUE(cm().freePlayer()->activeSelf()) << playerWeak;
    }
}

TEST_F(WeaponsTest, TheOpponentsHammerRequestOnlyLocksItsWeaponsFor30Seconds) {
    loadMatch();
    startRound();
    cm().EnemyDelayForAttack();
    EXPECT_TRUE(cm().IsAttackByEnemy);
    EXPECT_TRUE(cm().freePlayer()->activeSelf()) << "no exchange is staged for the opponent";
    // A roll of 1 starts a chair attack when no lock is held, as the last test of this class
    // shows, so the refusal here comes from the lock.
    world->random().script({1});
    cm().AttackCallFunc_Enemy();
    EXPECT_FALSE(cm().chairAttackPressed) << "a roll of 1 under the lock does nothing";
    // Just past the 30 s lock, so a lock that lasted noticeably longer would fail here.
    seconds(30.1);
    EXPECT_FALSE(cm().IsAttackByEnemy);
}

TEST_F(WeaponsTest, AChairByThePlayerIsPickedUpThrownAndBreaks) {
    loadMatch();
    startRound();
    quietOpponent();
    EXPECT_FALSE(sceneObject("chairTableAttackButton")->activeSelf()) << "no weapon near at the start";
    playerByTheChair();
    EXPECT_TRUE(cm().isChairNear);
    ASSERT_TRUE(sceneObject("chairTableAttackButton")->activeSelf());
    ASSERT_EQ(world->click("chairTableAttackButton"), "");
    frames(1);
    EXPECT_TRUE(cm().chairAttackPressed);
    EXPECT_EQ(cm().chairTablePerson, "Player");
    EXPECT_EQ(animatorOf(cm().cameraPivot.get()).getInt("Zoom"), 2);
    ASSERT_TRUE(runUntil([&] { return transcriptHas("ground weapon: it strikes"); }, 5.0));
    EXPECT_TRUE(transcriptHas("ground weapon: Player throws the chair"));
    EXPECT_FALSE(sceneObject("Chair2")->activeSelf()) << "the standing chair is taken";
    EXPECT_NE(world->find("BrokenChair(Clone)"), nullptr) << "it breaks into pieces";
    // One hit from full health: 100 - 2 x 5 = 90.
    EXPECT_FLOAT_EQ(enemyStats().Health, 90.0f) << "chairPowerLess 5, doubled";
    EXPECT_FLOAT_EQ(world->time().timeScale, 0.5f) << "the impact in slow motion";
    ASSERT_TRUE(runUntil([&] { return transcriptHas("ground-weapon attack over"); }, 8.0));
    EXPECT_TRUE(cm().freePlayer()->activeSelf());
    EXPECT_FALSE(cm().chairAttackPressed);
    EXPECT_FALSE(game::ComboManager::comboInPlay);
    EXPECT_EQ(animatorOf(cm().cameraPivot.get()).getInt("Zoom"), 1);
    seconds(3.0);
    EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
}

TEST_F(WeaponsTest, AWeaponRequestIsRefusedDuringACombo) {
    loadMatch();
    startRound();
    playerByTheChair();
    ASSERT_EQ(world->click("playerComboButton"), "");
    seconds(0.5);
    ASSERT_TRUE(cm().comboPlayer()->activeSelf());
    // Called directly instead of through the button, so the refusal has to come from the request
    // itself and not from a hidden button.
    cm().ChairTableAttack("Player");
    EXPECT_FALSE(cm().chairAttackPressed);
    cm().ChairTableAttack("Enemy");
    EXPECT_FALSE(cm().IsAttackByEnemy) << "refused before the lock is set";
}

TEST_F(WeaponsTest, TheOpponentsWeaponArmsTheDefendOnlyForAWeakPlayer) {
    // The two healths lie on either side of the limit of 30: the defend is armed at 25 and not at
    // 35, although the attack starts in both cases.
    for (const float health : {25.0f, 35.0f}) {
        loadMatch();
        startRound();
        quietOpponent();
        playerStats().Health = health;
        world->random().script({1});
        cm().AttackCallFunc_Enemy();
        ASSERT_TRUE(cm().chairAttackPressed) << health;
        EXPECT_TRUE(cm().IsAttackByEnemy);
        seconds(3.1);
        EXPECT_EQ(game::Defends::isDefend, health < 30.0f) << health;
        // The flag is static and outlives the match, so it is cleared by hand; otherwise the first
        // pass would leave it set for the second.
        game::Defends::isDefend = false;
    }
}

}  // namespace
