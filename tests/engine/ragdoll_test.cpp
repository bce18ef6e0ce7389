// A knocked-out body's fall: thrown by the blow, it lands on the mat and lies there, keeps its
// bones' lengths, stops at the ropes, and a harder blow throws it farther. The ragdoll notes when
// its body went down and came up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/sim/ragdoll.h"
#include "engine/sim/ragdoll_solver.h"
#include "tests/support/world_fixture.h"

using engine::FallPoint;
using engine::FallSettings;
using engine::FallSolver;
using engine::vec3;

namespace {

// The points that the mat and rope checks go through; a point left out here goes unchecked there.
constexpr FallPoint kAll[] = {FallPoint::FootL, FallPoint::FootR, FallPoint::KneeL, FallPoint::KneeR,
                              FallPoint::Pelvis, FallPoint::Chest, FallPoint::Head};

// advanceTo takes the time since the blow, not a step. The loop looks at the body every tenth of a
// second, so a point dipping into the mat during the fall is caught as well as one lying in it at
// the end.
TEST(Fall, AKnockedOutBodyLandsOnItsBackOnTheMatAndLiesStill) {
    FallSolver fall(FallSettings{});
    const float standingHead = fall.point(FallPoint::Head).y;
    const float trunk = glm::length(fall.point(FallPoint::Chest) - fall.point(FallPoint::Pelvis));
    for (float t = 0.0f; t <= 4.0f; t += 0.1f) {
        fall.advanceTo(t);
        // A point is the centre of a ball, so it touches the mat when its height equals its
        // radius; the 1e-4 allows for rounding.
        for (FallPoint p : kAll) EXPECT_GE(fall.point(p).y, FallSolver::radius(p) - 1e-4f) << "into the mat at " << t;
        EXPECT_NEAR(glm::length(fall.point(FallPoint::Chest) - fall.point(FallPoint::Pelvis)), trunk, 0.03f)
            << "the trunk keeps its length at " << t;
    }
    EXPECT_GT(standingHead, 1.7f);
    EXPECT_LT(fall.point(FallPoint::Head).y, 0.3f) << "the head is down";
    EXPECT_LT(fall.point(FallPoint::Chest).y, 0.3f) << "and the chest";
    EXPECT_LT(fall.point(FallPoint::Head).z, -1.0f) << "thrown the way the blow went, backwards";
    EXPECT_TRUE(fall.resting());
    EXPECT_GT(fall.landedAt(), 0.2f) << "a fall takes its time";
    EXPECT_LT(fall.landedAt(), 2.0f);
    // A copy, taken before the next advance, to measure how far the head moves in two more
    // seconds.
    const vec3 lying = fall.point(FallPoint::Head);
    fall.advanceTo(6.0f);
    EXPECT_LT(glm::length(fall.point(FallPoint::Head) - lying), 0.01f) << "it stays down";
}

TEST(Fall, TheSameBlowFallsTheSameWayAndAHarderOneThrowsFarther) {
    auto headAfter = [](float distance, float t) {
        FallSettings s;
        s.distance = distance;
        FallSolver f(s);
        f.advanceTo(t);
        return f.point(FallPoint::Head);
    };
    // Compared exactly, without a tolerance: the fall must hold no randomness.
    EXPECT_EQ(headAfter(5.0f, 2.0f), headAfter(5.0f, 2.0f));
    // Backwards is -z, so the farther throw has the smaller z; it must beat the weaker one by at
    // least 0.3.
    EXPECT_LT(headAfter(12.0f, 3.0f).z, headAfter(2.0f, 3.0f).z - 0.3f);
    // Stepped in one go or a frame at a time, the fall is the same.
    FallSolver bit(FallSettings{});
    // Sums of 1/60 don't land exactly on 2, so the call after the loop brings both falls to the
    // same time. The default settings must match a distance of 5 for the comparison to hold.
    for (float t = 0.0f; t < 2.0f; t += 1.0f / 60.0f) bit.advanceTo(t);
    bit.advanceTo(2.0f);
    EXPECT_EQ(bit.point(FallPoint::Head), headAfter(5.0f, 2.0f));
}

// The ropes' second coordinate bounds z. At -0.6 they stand well inside the reach of a blow of 12,
// while the default fall carries the head beyond -1.
TEST(Fall, TheRopesStopTheBody) {
    FallSettings s;
    s.distance = 12.0f;
    s.ropesMin = {-2.0f, -0.6f};
    s.ropesMax = {2.0f, 2.0f};
    FallSolver fall(s);
    fall.advanceTo(4.0f);
    for (FallPoint p : kAll) EXPECT_GE(fall.point(p).z, -0.6f - 1e-4f) << "beyond the ropes";
    EXPECT_LT(fall.point(FallPoint::Head).y, 1.2f) << "slumped against them";
}

class RagdollTimes : public testing_support::WorldTest {};

// The state is set directly, and the ragdoll notes the change during the next frame, so the times
// are compared with the world's clock after that frame. Until the body first goes down, downSince
// is negative.
TEST_F(RagdollTimes, TheRagdollNotesWhenItsBodyWentDownAndCameUp) {
    auto* r = world->createObject("Fighter")->addComponent<engine::RagdollBehaviour>();
    frames(2);
    EXPECT_LT(r->downSince, 0.0);
    r->state = engine::RagdollBehaviour::State::Dead;
    frames(1);
    const double down = world->time().time;
    EXPECT_NEAR(r->downSince, down, 1e-9);
    // The body stays down for a further second, and the time must remain that of the change
    // instead of following the clock.
    seconds(1.0);
    EXPECT_NEAR(r->downSince, down, 1e-9) << "once, when it changed";
    r->state = engine::RagdollBehaviour::State::Alive;
    frames(1);
    EXPECT_NEAR(r->upSince, world->time().time, 1e-9);
    EXPECT_GT(r->upSince, r->downSince);
}

}  // namespace
