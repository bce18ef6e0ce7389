// The fight camera rig on the real match scene: it follows the free fight, frames the exchanges,
// takes the shake of a blow and stays put without a round keeper.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/sim/look.h"
#include "game/fight/CameraRig.h"
#include "game/fight/IKControl.h"
#include "tests/support/match_fixture.h"

namespace {

using testing_support::MatchTest;

class CameraRigTest : public MatchTest {
protected:
    CameraRigTest() { opponentFights = false; }
    game::CameraRig& rig() const { return *world->findIncludingInactive("CameraRig")->getComponent<game::CameraRig>(); }
    engine::vec3 rigAt() const { return rig().transform().position(); }
};

TEST_F(CameraRigTest, ItSlidesTowardsTheFightAtItsEasingRate) {
    struct Case {
        float moveSpeed;
        bool moves;
        bool snaps;
    };
    for (const Case c : {Case{0.2f, true, false}, Case{3.0f, true, true}, Case{-1.0f, false, false}}) {
        loadMatch();
        rig().MoveSpeed = c.moveSpeed;
        frames(2);
        const engine::vec3 before = rigAt();
        cm().freePlayer()->transform().setPosition({1.5f, 0.0f, -1.0f});
        cm().freeEnemy()->transform().setPosition({1.5f, 0.0f, 0.0f});
        frames(1);
        const engine::vec3 after = rigAt();
        EXPECT_EQ(glm::distance(before, after) > 1e-4f, c.moves) << c.moveSpeed;
        if (c.snaps) {
            EXPECT_LT(glm::distance(after, cm().freePlayer()->transform().position()), 1e-3f)
                << "above 1 behaves as 1: the last ease lands on the player";
        }
        if (c.moves && !c.snaps) {
            frames(120);
            EXPECT_LT(rigAt().x - 1.5f, 0.01f) << "it settles by the fighters";
            EXPECT_GT(rigAt().x, 1.45f);
        }
    }
}

TEST_F(CameraRigTest, WithoutTheRoundKeeperItDoesNotMove) {
    loadMatch();
    frames(2);
    keeper().setEnabled(false);
    const engine::vec3 before = rigAt();
    cm().freePlayer()->transform().setPosition({1.5f, 0.0f, -1.0f});
    frames(10);
    EXPECT_EQ(rigAt(), before);
}

TEST_F(CameraRigTest, ABlowShakesTheCameraHolderUntilTheShakeRunsOut) {
    struct Case {
        float damage;
        float amount, duration;
    };
    for (const Case c : {Case{6.0f, 0.03f, 0.7f}, Case{5.0f, 0.02f, 0.6f}}) {
        loadMatch();
        cm().freePlayer()->transform().setPosition({0.0f, 0.0f, -0.3f});
        cm().freeEnemy()->transform().setPosition({0.0f, 0.0f, 0.3f});
        frames(1);
        auto& hits = *cm().freePlayer()->getComponent<game::HitReaction>();
        hits.Damage = c.damage;
        hits.HitReact(1);
        EXPECT_FLOAT_EQ(rig().ShakeAmount, c.amount) << c.damage;
        EXPECT_FLOAT_EQ(rig().ShakeTimer, c.duration) << c.damage;
        frames(3);
        EXPECT_GT(glm::length(rig().MainCamHolder->transform().localPosition()), 0.0f) << "it trembles";
        seconds(c.duration + 1.0);
        EXPECT_LT(glm::length(rig().MainCamHolder->transform().localPosition()), 1e-4f) << "and settles back";
    }
}

TEST_F(CameraRigTest, TheComboCloseViewBringsTheMountInAndTheFightViewTakesItBack) {
    loadMatch();
    engine::GameObject* mount = rig().Mount.get();
    ASSERT_EQ(world->click("playerComboButton"), "");
    seconds(2.0);
    EXPECT_LT(glm::distance(mount->transform().localPosition(), rig().closeMount), 0.05f);
    ASSERT_TRUE(runUntil([&] { return transcriptHas("free fighters back"); }, 15.0));
    seconds(2.0);
    EXPECT_LT(glm::distance(mount->transform().localPosition(), rig().normalMount), 0.05f);
}

TEST_F(CameraRigTest, TheFistBumpAndTheLookReachTheFigures) {
    loadMatch();
    frames(60);
    auto* look = cm().freePlayer()->getComponent<engine::Look>();
    EXPECT_FLOAT_EQ(look->reach.lookWeight, 0.3f) << "the wrestler looks at the opponent";
    const auto* them = cm().freeEnemy()->getComponent<game::User_Stats>();
    EXPECT_EQ(look->reach.lookAt, them->CameraTracker->transform().position());
    auto* ik = cm().freePlayer()->getComponent<game::IKControl>();
    ik->leftHandObj = keeper().fistTarget1;
    frames(1);
    EXPECT_FLOAT_EQ(look->reach.leftHandWeight, 1.0f);
    EXPECT_EQ(look->reach.leftHand, keeper().fistTarget1->transform().position());
}

}  // namespace
