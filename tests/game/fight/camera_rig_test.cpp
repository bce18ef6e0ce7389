// The fight camera rig on the real match scene: it follows the free fight, frames the exchanges,
// takes the shake of a blow and stays put without a round keeper.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/look.h"
#include "game/fight/CameraRig.h"
#include "game/fight/IKControl.h"
#include "tests/support/match_fixture.h"

namespace {

using testing_support::MatchTest;

// The tests place the fighters by hand and watch the rig react, so the fixture switches off the
// opponent's fighting before a match is loaded.
class CameraRigTest : public MatchTest {
protected:
    CameraRigTest() { opponentFights = false; }
    // Looked up on every call because several tests load the match again inside a loop. A
    // reference kept from before a loadMatch must not be used after it.
    game::CameraRig& rig() const { return *world->findIncludingInactive("CameraRig")->getComponent<game::CameraRig>(); }
    engine::vec3 rigAt() const { return rig().transform().position(); }
};

// The speed acts as a blend share limited to 0 to 1: 0.2 covers part of the way, 3.0 counts as 1
// and arrives in one frame, and -1 counts as 0 and leaves the rig where it is.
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
        // Taken after two frames with the speed already set and before the fighters are moved, so
        // the distance measured below comes from the single frame that follows.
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
            // Together with the next check this holds x between 1.45 and 1.51, a narrow band
            // around the fighters' 1.5 that allows for an ease that only approaches its goal.
            EXPECT_LT(rigAt().x - 1.5f, 0.01f) << "it settles by the fighters";
            EXPECT_GT(rigAt().x, 1.45f);
        }
    }
}

TEST_F(CameraRigTest, WithoutTheRoundKeeperItDoesNotMove) {
    loadMatch();
    frames(2);
    // Switched off after two normal frames, so the rig has already been running and has to stop
    // following, not merely fail to start.
    keeper().setEnabled(false);
    const engine::vec3 before = rigAt();
    cm().freePlayer()->transform().setPosition({1.5f, 0.0f, -1.0f});
    frames(10);
    // Compared exactly: even a tiny drift over the ten frames would mean that the rig still eases
    // towards the moved player.
    EXPECT_EQ(rigAt(), before);
}

TEST_F(CameraRigTest, ABlowShakesTheCameraHolderUntilTheShakeRunsOut) {
    struct Case {
        float damage;
        float amount, duration;
    };
    // The two damages lie on either side of the step between a light and a heavy shake: 5 gives
    // 0.02 for 0.6 seconds, 6 gives 0.03 for 0.7.
    for (const Case c : {Case{6.0f, 0.03f, 0.7f}, Case{5.0f, 0.02f, 0.6f}}) {
        loadMatch();
        cm().freePlayer()->transform().setPosition({0.0f, 0.0f, -0.3f});
        cm().freeEnemy()->transform().setPosition({0.0f, 0.0f, 0.3f});
        frames(1);
        auto& hits = *cm().freePlayer()->getComponent<game::HitReaction>();
        hits.Damage = c.damage;
        hits.HitReact(1);
        // Amount and timer are read before another frame runs, so the blow has to set them
        // directly and the timer has not yet begun to count down.
        EXPECT_FLOAT_EQ(rig().ShakeAmount, c.amount) << c.damage;
        EXPECT_FLOAT_EQ(rig().ShakeTimer, c.duration) << c.damage;
        frames(3);
        EXPECT_GT(glm::length(rig().MainCamHolder->transform().localPosition()), 0.0f) << "it trembles";
        // One second beyond the shake's length, 1.7 seconds for the heavier blow, leaves the
        // holder time to return to its zero local position.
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
    // The combo ends at its own pace, so the test waits for the transcript line, for up to 15
    // seconds, and then gives the mount two seconds to ease back.
    ASSERT_TRUE(runUntil([&] { return transcriptHas("free fighters back"); }, 15.0));
    seconds(2.0);
    EXPECT_LT(glm::distance(mount->transform().localPosition(), rig().normalMount), 0.05f);
}

// After each change the mount stands where one more ease from its last place puts it and looks at
// its aim from there, exactly as if the turn were worked out afresh every frame.
TEST_F(CameraRigTest, TheMountLooksAtItsAimFromWhereItStandsAfterEveryChange) {
    struct Case {
        const char* change;
        // Each change gets the rig and the mount's transform, so a case can alter the rig's
        // settings or move the mount behind the rig's back.
        std::function<void(game::CameraRig&, engine::Transform&)> apply;
    };
    const Case cases[] = {
        {"nothing: the ease settles", [](game::CameraRig&, engine::Transform&) {}},
        {"the mount turned by someone else",
         [](game::CameraRig&, engine::Transform& m) { m.setLocalRotation(engine::quatFromEuler({0.0f, 90.0f, 0.0f})); }},
        {"the mount moved by someone else",
         [](game::CameraRig&, engine::Transform& m) { m.setLocalPosition({1.0f, 3.0f, -6.0f}); }},
        {"the aim moved", [](game::CameraRig& r, engine::Transform&) { r.mountAim = {0.5f, 1.0f, 0.0f}; }},
        {"the ease stopped", [](game::CameraRig& r, engine::Transform&) { r.mountEase = 0.0f; }},
        {"the ease stopped, then the aim moved",
         [](game::CameraRig& r, engine::Transform&) {
             r.mountEase = 0.0f;
             r.mountAim = {0.0f, 2.0f, 1.0f};
         }},
        {"the close view", [](game::CameraRig& r, engine::Transform&) {
             r.PivotPoint->getComponent<engine::Animator>()->setInt("Zoom", 2);
         }},
        {"the fight view's place moved", [](game::CameraRig& r, engine::Transform&) { r.normalMount = {0.0f, 3.0f, -5.0f}; }},
    };
    for (const Case& c : cases) {
        loadMatch();
        engine::Transform& mount = rig().Mount->transform();
        frames(400);  // long enough for the ease to settle to the bit
        const engine::vec3 settled = mount.localPosition();
        frames(1);
        // Exact equality shows the mount has come to rest, so whatever moves in the frames below
        // is caused by the change and not by a leftover of the ease.
        EXPECT_EQ(mount.localPosition(), settled) << "settled before: " << c.change;
        c.apply(rig(), mount);
        // The first frame shows whether the change is noticed at all, the next two whether the
        // mount keeps following while it is still on its way.
        for (int frame = 0; frame < 3; ++frame) {
            // Place and zoom are read before the frame runs because the expected result is one
            // ease from exactly that state. With an ease of 0 the blend returns the old place, yet
            // the turn must still follow a moved aim.
            const engine::vec3 from = mount.localPosition();
            const bool close = rig().PivotPoint->getComponent<engine::Animator>()->getInt("Zoom") == 2;
            const engine::vec3 to = glm::mix(from, close ? rig().closeMount : rig().normalMount, rig().mountEase);
            frames(1);
            EXPECT_EQ(mount.localPosition(), to) << c.change << ", frame " << frame;
            // The direction starts from the new place, not the old one, so the rig has to move the
            // mount first and turn it afterwards. The exact comparison also demands the same
            // normalising steps.
            EXPECT_EQ(mount.localRotation(), glm::normalize(engine::lookRotation(glm::normalize(rig().mountAim - to))))
                << c.change << ", frame " << frame;
        }
    }
}

TEST_F(CameraRigTest, TheFistBumpAndTheLookReachTheFigures) {
    loadMatch();
    frames(60);
    auto* look = cm().freePlayer()->getComponent<engine::Look>();
    EXPECT_FLOAT_EQ(look->reach.lookWeight, 0.3f) << "the wrestler looks at the opponent";
    const auto* them = cm().freeEnemy()->getComponent<game::User_Stats>();
    // Exact equality means the look target is the tracker's position from the current frame, not a
    // smoothed or delayed copy.
    EXPECT_EQ(look->reach.lookAt, them->CameraTracker->transform().position());
    auto* ik = cm().freePlayer()->getComponent<game::IKControl>();
    // Giving the hand a target is all the test does; within one frame the left hand's weight must
    // rise to 1 and its goal must be the target's position.
    ik->leftHandObj = keeper().fistTarget1;
    frames(1);
    EXPECT_FLOAT_EQ(look->reach.leftHandWeight, 1.0f);
    EXPECT_EQ(look->reach.leftHand, keeper().fistTarget1->transform().position());
}

}  // namespace
