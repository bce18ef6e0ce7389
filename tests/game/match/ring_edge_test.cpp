// The ring edge, the inside zone and the distance scaler on the real match scene.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/sim/physics.h"
#include "game/match/DistanceFinder.h"
#include "game/match/Entery.h"
#include "game/match/InsideManager.h"
#include "tests/support/match_fixture.h"

namespace {

using testing_support::MatchTest;

// Drives the ring edge, the inside zone and the distance scaler in a loaded match by calling their
// contact handlers directly or by moving objects, then letting time run. A touch at the edge
// raises the entry flags at once, and the entry itself is staged about two seconds later on the
// combo bodies, unless another exchange has taken them by then. Flags, transcript lines and body
// positions show how far the sequence has come. The opponent's own fighting is off, so that it
// does not disturb the scripted steps.
class RingEdgeTest : public MatchTest {
protected:
    RingEdgeTest() { opponentFights = false; }
    game::Entery& edge() const { return *world->findIncludingInactive("RingEdge")->getComponent<game::Entery>(); }
    // A contact of the edge with the free fighter `who`.
    void touch(engine::GameObject* who) {
        engine::Collision c;
        c.gameObject = who;
        edge().onCollisionEnter(c);
    }
};

TEST_F(RingEdgeTest, ATouchPlaysThePairedEntryAndReturnsToTheFight) {
    loadMatch();
    // The fighters start 4.2 apart along z, from -2.6 to 1.6, so the walk to the centre has real
    // ground to cover. At the end they must stand less than 1.3 apart.
    cm().freePlayer()->transform().setPosition({0.0f, 0.0f, -2.6f});
    cm().freeEnemy()->transform().setPosition({0.0f, 0.0f, 1.6f});
    frames(1);
    touch(cm().freePlayer());
    EXPECT_TRUE(cm().isEntryCombo);
    EXPECT_TRUE(cm().hammerAttackHappening);
    world->click("playerComboButton");
    frames(1);
    EXPECT_FALSE(transcriptHas("combo requested")) << "no combo while the entry runs";
    // The other fighter touches the edge while the first entry is still pending. This contact must
    // be ignored, or both sides would be staged on the same combo bodies.
    touch(cm().freeEnemy());
    EXPECT_FALSE(edge().enemyOnExit) << "one contact, one sequence";

    // Just past the two-second wait, so the entry has been staged but has not yet ended.
    seconds(2.05);
    ASSERT_TRUE(transcriptHas("ring-edge entry: Player plays the entry"));
    EXPECT_TRUE(cm().comboPlayer()->activeSelf());
    EXPECT_TRUE(cm().comboEnemyFighter()->activeSelf());
    EXPECT_EQ(animatorOf(cm().comboPlayer()).controller()->name(), "Entry");
    EXPECT_EQ(animatorOf(cm().comboEnemyFighter()).controller()->name(), "EntryRev");
    EXPECT_TRUE(animatorOf(cm().comboEnemyFighter()).getBool("IsEnter")) << "the other walks to the centre";
    EXPECT_EQ(animatorOf(cm().cameraPivot.get()).getInt("Zoom"), 2);

    ASSERT_TRUE(runUntil([&] { return transcriptHas("ring-edge entry over"); }, 10.0));
    EXPECT_TRUE(cm().freePlayer()->activeSelf());
    EXPECT_FALSE(cm().comboPlayer()->activeSelf());
    EXPECT_FALSE(cm().isEntryCombo);
    EXPECT_LT(glm::distance(cm().freePlayer()->transform().position(), cm().freeEnemy()->transform().position()), 1.3f)
        << "they meet again in the ring";
    // The hammer flag outlasts the entry: it is still up when the free fighters return and must
    // have dropped 4.1 seconds later.
    EXPECT_TRUE(cm().hammerAttackHappening);
    seconds(4.1);
    EXPECT_FALSE(cm().hammerAttackHappening);
}

TEST_F(RingEdgeTest, FightersAlreadyCloseEndTheSequenceAtTheFirstTick) {
    loadMatch();
    // From -2.4 to -1.4 is a distance of 1.0, already close enough, so the start and the end of
    // the entry both fall within the 2.1 seconds run below.
    cm().freePlayer()->transform().setPosition({0.0f, 0.0f, -2.4f});
    cm().freeEnemy()->transform().setPosition({0.0f, 0.0f, -1.4f});
    frames(1);
    touch(cm().freeEnemy());
    seconds(2.1);
    EXPECT_TRUE(transcriptHas("ring-edge entry: Enemy plays the entry"));
    EXPECT_TRUE(transcriptHas("ring-edge entry over"));
    EXPECT_TRUE(cm().freeEnemy()->activeSelf());
    EXPECT_NEAR(cm().freeEnemy()->transform().position().z, -1.4f, 0.05f) << "back where its combo body stood";
}

TEST_F(RingEdgeTest, AnExchangeThatBeganMeanwhileKeepsItsBodies) {
    loadMatch();
    touch(cm().freePlayer());
    // The hammer attack comes one second into the wait. When the entry's turn comes, at about two
    // seconds, the combo bodies are in use and the entry must give way.
    seconds(1.0);
    cm().HammerAttack("Player");
    seconds(1.1);
    EXPECT_TRUE(transcriptHas("ring-edge entry dropped"));
    EXPECT_EQ(animatorOf(cm().comboPlayer()).controller()->name(), "HammerAttack") << "the hammer goes on";
    EXPECT_FALSE(cm().isEntryCombo);
    // Dropping the entry has to clear this flag as well as the combo flag; if it stayed up, the
    // edge would go on treating an entry as pending.
    EXPECT_FALSE(edge().isComboOnExitPoint) << "a later touch starts a new entry";
}

TEST_F(RingEdgeTest, TheInsideZoneFollowsEachSideInAndOut) {
    loadMatch();
    engine::GameObject* zone = world->findIncludingInactive("InsideZone");
    auto* inside = zone->getComponent<game::InsideManager>();
    auto* playerBody = cm().freePlayer()->getComponent<engine::Collider>();
    auto* enemyBody = cm().freeEnemy()->getComponent<engine::Collider>();
    // The second round shows that leaving the zone resets each flag fully, so that the same body
    // can enter again. Within a round the visits overlap, which shows that one side's exit leaves
    // the other side's flag alone.
    for (int round = 0; round < 2; ++round) {
        inside->onTriggerEnter(*playerBody);
        EXPECT_TRUE(cm().isPlayerInside);
        EXPECT_FALSE(cm().isEnemyInside);
        inside->onTriggerEnter(*enemyBody);
        EXPECT_TRUE(cm().isEnemyInside);
        inside->onTriggerExit(*playerBody);
        EXPECT_FALSE(cm().isPlayerInside);
        inside->onTriggerExit(*enemyBody);
        EXPECT_FALSE(cm().isEnemyInside);
    }
}

TEST_F(RingEdgeTest, TheScalerStepsByDistanceAndShrinksToNothingFarAway) {
    loadMatch();
    auto* marker = world->findIncludingInactive("PlayerSelector0");
    auto* scaler = marker->getComponent<game::DistanceFinder>();
    ASSERT_NE(scaler, nullptr);
    struct Case {
        float distance;
        engine::vec3 scale;
    };
    engine::GameObject* centre = scaler->centre.get();
    ASSERT_NE(centre, nullptr);
    for (const Case c : {Case{1.0f, engine::vec3(1.0f)}, Case{2.5f, scaler->zoomValue2}, Case{3.2f, scaler->zoomValue3},
                         Case{5.0f, engine::vec3(0.0f)}}) {
        // The centre is placed relative to the marker along one axis, so the distance between them
        // is the case's number: 2.5 must lead to zoomValue2 and 3.2 to zoomValue3.
        centre->transform().setPosition(marker->transform().position() + engine::vec3(c.distance, 0.0f, 0.0f));
        // Three seconds give the scale time to reach its target before it is compared within a
        // thousandth.
        seconds(3.0);
        EXPECT_LT(glm::distance(marker->transform().localScale(), c.scale), 1e-3f) << c.distance;
    }
    // The field holds the distance measured last, which is that of the final case.
    EXPECT_EQ(scaler->distance, 5.0f);
}

}  // namespace
