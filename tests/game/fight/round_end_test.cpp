// The end of the bout: the end marks near the player, the winner's and loser's machines, the
// camera's close-up, the winner's walk-up and poses, and nothing starting afterwards.
#include <gmock/gmock.h>

#include "engine/sim/ragdoll.h"
#include "engine/sim/tween.h"
#include "tests/support/match_fixture.h"

namespace {

using testing_support::MatchTest;

class RoundEndTest : public MatchTest {
protected:
    RoundEndTest() { opponentFights = false; }
    engine::GameObject& endPoint(int k) const { return *cm().roundEndPoints.at(static_cast<std::size_t>(k)); }
    static engine::vec3 at(const engine::GameObject* o) { return o->transform().position(); }
    static engine::vec3 markOf(const engine::GameObject& point, int child) {
        return point.transform().child(child)->position();
    }
};

TEST_F(RoundEndTest, TheWrestlersTakeTheEndMarksNearThePlayer) {
    struct Case {
        const char* beaten;
        engine::vec3 playerAt;
        int nearPoint;  // -1: none within 1.5
    };
    const Case cases[] = {
        {"Enemy", {0.3f, 0.0f, -1.0f}, 0},
        {"Player", {0.3f, 0.0f, -1.0f}, 0},
        {"Enemy", {1.5f, 0.0f, 0.4f}, 1},
        {"Enemy", {2.5f, 0.0f, 2.5f}, -1},  // every mark 1.5 or more away
    };
    for (const Case& c : cases) {
        loadMatch();
        const bool enemyBeaten = std::string(c.beaten) == "Enemy";
        cm().freePlayer()->transform().setPosition(c.playerAt);
        const engine::vec3 enemyBefore = at(cm().freeEnemy());
        (enemyBeaten ? enemyStats() : playerStats()).Health = 4.0f;
        frames(1);
        const char* label = c.beaten;
        ASSERT_EQ(cm().winnerPerson, enemyBeaten ? "Player" : "Enemy") << label;
        if (c.nearPoint < 0) {
            EXPECT_LT(glm::distance(at(cm().freePlayer()), c.playerAt), 1e-5f) << "far from every mark: stays";
            EXPECT_LT(glm::distance(at(cm().freeEnemy()), enemyBefore), 1e-5f);
            continue;
        }
        const engine::GameObject& point = endPoint(c.nearPoint);
        // Child 1 is the winner's mark, child 0 the loser's.
        const engine::vec3 playerMark = markOf(point, enemyBeaten ? 1 : 0);
        const engine::vec3 enemyMark = markOf(point, enemyBeaten ? 0 : 1);
        EXPECT_LT(glm::distance(at(cm().freePlayer()), playerMark), 1e-5f) << label << " at point " << c.nearPoint;
        EXPECT_LT(glm::distance(at(cm().freeEnemy()), enemyMark), 1e-5f) << label;
    }
}

TEST_F(RoundEndTest, TheWinnersMachineWalksUpAndBothStrikeTheirPoses) {
    struct Case {
        const char* beaten;
        const char* winnerBody;  // which combo fighter plays the winner's machine
    };
    for (const Case c : {Case{"Enemy", "ComboPlayer0"}, Case{"Player", "ComboEnemyE1"}}) {
        transcript.clear();
        stamped.clear();
        loadMatch();
        const bool enemyBeaten = std::string(c.beaten) == "Enemy";
        (enemyBeaten ? enemyStats() : playerStats()).Health = 5.0f;
        frames(1);
        engine::GameObject* winner = enemyBeaten ? cm().comboPlayer() : cm().comboEnemyFighter();
        engine::GameObject* loser = enemyBeaten ? cm().comboEnemyFighter() : cm().comboPlayer();
        ASSERT_EQ(winner->name(), c.winnerBody);
        EXPECT_EQ(animatorOf(winner).controller()->name(), "Winner");
        EXPECT_EQ(animatorOf(loser).controller()->name(), "Loser");
        EXPECT_TRUE(cm().isRoundEned);
        EXPECT_FALSE(cm().freePlayer()->activeSelf()) << "the free fight is over";
        EXPECT_FALSE(cm().freeEnemy()->activeSelf());
        // The knock-out shot holds for 1.5 s, then the camera glides back onto its mount, which the
        // rig has brought close to the two of them.
        const auto* move = cm()._Camera->getComponent<engine::TweenPosition>();
        EXPECT_FALSE(move->enabled());
        EXPECT_FALSE(cm().closeUpStarted());

        ASSERT_TRUE(runUntil([&] { return !cm().isRoundEned; }, 15.0)) << c.beaten << ": the walk-up never ended";
        EXPECT_LT(glm::distance(at(winner), at(loser)), 1.0f);
        EXPECT_TRUE(animatorOf(winner).getBool("Idle"));
        EXPECT_TRUE(game::ComboManager::comboInPlay);
        // The poses come 3 s of game time after the winner has walked up (the knock-out's slow
        // motion may still be on).
        const double walkedUp = world->time().time;
        const auto untilGameTime = [&](double t) { runUntil([&] { return world->time().time >= t; }, 10.0); };
        untilGameTime(walkedUp + 2.9);
        EXPECT_FALSE(transcriptHas("end poses")) << c.beaten;
        EXPECT_FALSE(animatorOf(winner).getBool("Win")) << c.beaten;
        untilGameTime(walkedUp + 3.05);
        EXPECT_TRUE(transcriptHas("end poses")) << c.beaten;
        EXPECT_TRUE(cm().closeUpStarted()) << c.beaten;
        EXPECT_EQ(move->to, engine::vec3(0.0f));
        EXPECT_TRUE(animatorOf(winner).getBool("Win"));
        EXPECT_TRUE(animatorOf(loser).getBool("Lose"));
        EXPECT_TRUE(game::ComboManager::comboInPlay);

        // Nothing new starts: the loser is under the combo threshold and the button is gone.
        cm().OnComboClick("Player");
        cm().OnComboClick("Enemy");
        frames(30);
        EXPECT_FALSE(transcriptHas("combo requested")) << c.beaten;
        EXPECT_FALSE(cm().playerComboButton->activeSelf());
    }
}

// A wrestler knocked out while its free body is put away (its combo double on screen) goes down
// at that moment: the double falls by the free body's ragdoll, which must know when it went down.
TEST_F(RoundEndTest, AFighterKnockedOutWhilePutAwayGoesDownAtOnce) {
    loadMatch();
    engine::GameObject* enemy = cm().freeEnemy();
    auto* ragdoll = enemy->getComponent<engine::RagdollBehaviour>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_LT(ragdoll->downSince, 0.0);
    frames(30);
    enemy->setActive(false);
    const double knockedOutAt = world->time().time;
    enemy->getComponent<game::HitReaction>()->WaitForBell();
    EXPECT_FALSE(enemyStats().Alive);
    EXPECT_EQ(ragdoll->state, engine::RagdollBehaviour::State::Dead);
    EXPECT_DOUBLE_EQ(ragdoll->downSince, knockedOutAt);
    frames(10);
    EXPECT_DOUBLE_EQ(ragdoll->downSince, knockedOutAt) << "noted once, not again while it lies there";
}

}  // namespace
