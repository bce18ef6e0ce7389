// Tweens (position, rotation, scale, field of view) and the waypoint path follower.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/sim/camera.h"
#include "engine/sim/tween.h"
#include "tests/support/world_fixture.h"

using engine::Ease;
using engine::GameObject;
using engine::PathFollower;
using engine::TweenLoop;
using engine::TweenPosition;
using engine::vec3;
using testing_support::WorldTest;
using testing_support::expectNear;

namespace {

// Records the waypoint and finish operations it is sent, with the scaled time.
class Director : public engine::Component {
public:
    std::vector<std::string> marks;
    std::vector<double> times;
    int finishes = 0;
    void Mark(const std::string& what) {
        marks.push_back(what);
        // Read as the operation arrives, so it is the time of the frame in which the waypoint was
        // reached.
        times.push_back(time().time);
    }
    void Done() { ++finishes; }
    const engine::OpTable& operations() const override {
        // Listeners name these operations by text. Mark takes a string, which is bound when the
        // listener is added; Done takes nothing.
        static const engine::OpTable table{engine::op("Mark", &Director::Mark), engine::op("Done", &Director::Done)};
        return table;
    }
};

class TweenTest : public WorldTest {
protected:
    // Leaves the duration at its default, which the expected values below take to be 1 s.
    TweenPosition* slide(Ease ease, TweenLoop loop) {
        auto* t = world->createObject("_Camera")->addComponent<TweenPosition>();
        t->from = vec3(0.0f);
        t->to = vec3(10.0f, 0.0f, 0.0f);
        t->ease = ease;
        t->loop = loop;
        return t;
    }
    // Can use world in its initializer because the WorldTest base is constructed before this
    // member.
    Director* director = world->createObject("director")->addComponent<Director>();
};

// ---------------------------------------------------------------- tweens

struct EaseCase {
    const char* name;
    Ease ease;
    TweenLoop loop;
    float at[4];  // x at 0.25, 0.5, 1.25 and 1.75 s of a 1 s tween from 0 to 10
};

class TweenEaseTest : public TweenTest, public testing::WithParamInterface<EaseCase> {};

TEST_P(TweenEaseTest, ValueFollowsTheEasingAndLoopMode) {
    const EaseCase& c = GetParam();
    TweenPosition* t = slide(c.ease, c.loop);
    const double checkpoints[4] = {0.25, 0.5, 1.25, 1.75};
    double now = 0.0;
    for (int i = 0; i < 4; ++i) {
        // Steps only the time still missing to the next checkpoint: 0.25, 0.25, 0.75 and then 0.5
        // s.
        seconds(checkpoints[i] - now);
        now = checkpoints[i];
        EXPECT_NEAR(t->transform().localPosition().x, c.at[i], 1e-3f) << "at " << now << " s";
    }
    // Two seconds' worth of checkpoints would have ended a 1 s tween, so only the Once cases
    // should be off by now; the looping ones stay enabled.
    EXPECT_EQ(t->enabled(), c.loop != TweenLoop::Once) << "a finished tween disables itself";
}

// The easings are quadratic: at a quarter of the way EaseIn gives 10 * 0.25² = 0.625, EaseOut 10 *
// (1 - 0.75²) = 4.375 and EaseInOut 10 * 2 * 0.25² = 1.25. At 1.25 s Loop is back at a quarter,
// while PingPong is on its way back at three quarters, so EaseIn gives 10 * 0.75² = 5.625 there.
INSTANTIATE_TEST_SUITE_P(
    Table, TweenEaseTest,
    testing::Values(EaseCase{"LinearOnce", Ease::Linear, TweenLoop::Once, {2.5f, 5.0f, 10.0f, 10.0f}},
                    EaseCase{"EaseInOnce", Ease::EaseIn, TweenLoop::Once, {0.625f, 2.5f, 10.0f, 10.0f}},
                    EaseCase{"EaseOutOnce", Ease::EaseOut, TweenLoop::Once, {4.375f, 7.5f, 10.0f, 10.0f}},
                    EaseCase{"EaseInOutOnce", Ease::EaseInOut, TweenLoop::Once, {1.25f, 5.0f, 10.0f, 10.0f}},
                    EaseCase{"LinearLoop", Ease::Linear, TweenLoop::Loop, {2.5f, 5.0f, 2.5f, 7.5f}},
                    EaseCase{"LinearPingPong", Ease::Linear, TweenLoop::PingPong, {2.5f, 5.0f, 7.5f, 2.5f}},
                    EaseCase{"EaseInPingPong", Ease::EaseIn, TweenLoop::PingPong, {0.625f, 2.5f, 5.625f, 0.625f}}),
    [](const testing::TestParamInfo<EaseCase>& p) { return p.param.name; });

TEST_F(TweenTest, EachKindReachesItsEndValueAtTheDuration) {
    GameObject* rig = world->createObject("rig");
    // Away from the origin, so world and local positions differ: the camera ends at world x 100
    // but local x 0, which shows that worldSpace was obeyed.
    rig->transform().setPosition({100.0f, 0.0f, 0.0f});
    GameObject* cam = world->createObject("_Camera", rig);
    auto* camera = cam->addComponent<engine::Camera>();
    world->build([&] {
        auto* pos = cam->addComponent<TweenPosition>();
        pos->worldSpace = true;
        pos->from = {100.0f, 1.0f, -4.0f};
        pos->to = {100.0f, 2.0f, -2.0f};
        auto* rot = cam->addComponent<engine::TweenRotation>();
        // Only the end is set. Halfway values of 10 and 45 degrees below show that the turn starts
        // from zero angles.
        rot->to = {20.0f, 90.0f, 0.0f};
        auto* scale = cam->addComponent<engine::TweenScale>();
        scale->to = {2.0f, 2.0f, 2.0f};
        auto* fov = cam->addComponent<engine::TweenFieldOfView>();
        fov->from = 60.0f;
        fov->to = 44.0f;
        // Reaches all four tweens through their common base, so they share one duration and end
        // together.
        for (auto* t : cam->getComponents<engine::Tweener>()) t->duration = 0.5f;
    });
    // Half of the 0.5 s duration, so values are midway: y from 1 to 2 reads 1.5 and the field of
    // view from 60 to 44 reads 52.
    seconds(0.25);
    expectNear(cam->transform().position(), {100.0f, 1.5f, -3.0f});
    expectNear(cam->transform().localEulerAngles(), {10.0f, 45.0f, 0.0f});
    EXPECT_NEAR(camera->fieldOfView, 52.0f, 1e-3f);
    seconds(0.25);
    expectNear(cam->transform().position(), {100.0f, 2.0f, -2.0f});
    expectNear(cam->transform().localPosition(), {0.0f, 2.0f, -2.0f});
    expectNear(cam->transform().localEulerAngles(), {20.0f, 90.0f, 0.0f});
    expectNear(cam->transform().localScale(), {2.0f, 2.0f, 2.0f});
    EXPECT_NEAR(camera->fieldOfView, 44.0f, 1e-3f);
    for (auto* t : cam->getComponents<engine::Tweener>()) EXPECT_TRUE(t->isFinished()) << t->typeName();
}

TEST_F(TweenTest, IgnoringTheTimeScaleKeepsAPausedGameMoving) {
    TweenPosition* scaled = slide(Ease::Linear, TweenLoop::Once);
    auto* unscaled = world->createObject("hint")->addComponent<TweenPosition>();
    unscaled->to = {0.0f, 5.0f, 0.0f};
    unscaled->ignoreTimeScale = true;
    // From here the scaled tween gets no time at all, while the other one runs its full second on
    // real time.
    world->time().timeScale = 0.0f;
    seconds(1.0);
    EXPECT_FLOAT_EQ(scaled->transform().localPosition().x, 0.0f);
    expectNear(unscaled->transform().localPosition(), {0.0f, 5.0f, 0.0f});
    EXPECT_TRUE(unscaled->isFinished());
    EXPECT_FALSE(scaled->isFinished());
}

TEST_F(TweenTest, OnFinishedFiresOnceAPlayAndReplayingStartsFromTheBeginning) {
    TweenPosition* t = slide(Ease::Linear, TweenLoop::Once);
    // Two ways of hearing the end are checked together: an operation called by name on a
    // component, and a plain function added to finished.
    t->onFinished.add(&director->gameObject(), "Director", "Done");
    int heard = 0;
    t->finished.add([&] { ++heard; });
    // Far longer than the tween, so a listener called on every frame after the end would be
    // counted more than once.
    seconds(3.0);
    EXPECT_EQ(director->finishes, 1);
    EXPECT_EQ(heard, 1);

    // The game enables the finished tween again with a new end value.
    t->setEnabled(true);
    t->to = {-10.0f, 0.0f, 0.0f};
    seconds(0.5);
    // Halfway from 0 to -10. Going on from 10, where the first play ended, would give 0 instead.
    EXPECT_NEAR(t->transform().localPosition().x, -5.0f, 1e-3f);
    seconds(2.0);
    EXPECT_EQ(director->finishes, 2);
    EXPECT_EQ(heard, 2);

    // Looping tweens never finish.
    t->loop = TweenLoop::PingPong;
    // Needed because the finished tween has switched itself off; changing the loop mode alone
    // would not start it.
    t->replay();
    seconds(5.0);
    EXPECT_EQ(heard, 2);
}

TEST_F(TweenTest, DelayWaitsAndStartFromCurrentTakesTheValueAtEnable) {
    GameObject* o = world->createObject("p2Player");
    o->transform().setLocalScale({1.5f, 1.5f, 1.5f});
    // Added at run time, then set up, as a camera shot adds its tweens.
    auto* t = o->addComponent<engine::TweenScale>();
    EXPECT_EQ(t->from, vec3(1.0f)) << "the fields are read at the first step, not at enable";
    t->to = {2.5f, 2.5f, 2.5f};
    t->delay = 0.5f;
    t->startFromCurrent = true;
    // Starts the play over now that the fields are set, so startFromCurrent picks up the object's
    // 1.5 and not the default 1.
    t->replay();
    seconds(0.25);
    expectNear(o->transform().localScale(), {1.5f, 1.5f, 1.5f});
    // One second in all: 0.5 s of delay and then half of the tween, so the scale is midway between
    // 1.5 and 2.5.
    seconds(0.75);
    expectNear(o->transform().localScale(), {2.0f, 2.0f, 2.0f});
}

// A turn taken from where the object stands goes the short way: across 0 degrees, and from a
// rotation whose angles read past straight down (the same rotation as the other triple).
TEST_F(TweenTest, ATurnFromTheCurrentRotationTakesTheShortWay) {
    // Blending the plain numbers 350 and 10 would pass through 180 halfway; the short way passes
    // through 0.
    const struct {
        vec3 start, to, halfway;
    } cases[] = {
        {{0.0f, 350.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 10.0f, 0.0f}, {0.0f, 350.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        // Pitched 160 degrees with yaw and roll 180: the same as pitch 20, yaw 0, roll 0.
        {{160.0f, 180.0f, 180.0f}, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        GameObject* o = world->createObject("_Camera");
        o->transform().setLocalEulerAngles(c.start);
        auto* t = o->addComponent<engine::TweenRotation>();
        t->to = c.to;
        t->duration = 1.0f;
        t->startFromCurrent = true;
        t->replay();
        seconds(0.5);
        const engine::quat want = engine::quatFromEuler(c.halfway), got = o->transform().localRotation();
        // A quaternion and its negative are the same rotation, hence the absolute value. A dot
        // product of 0.9999 allows about 1.6 degrees of difference.
        EXPECT_GT(std::abs(glm::dot(want, got)), 0.9999f) << "halfway from " << c.start.x << "," << c.start.y;
        // Takes the total to 1.1 s, past the end of the 1 s turn.
        seconds(0.6);
        EXPECT_GT(std::abs(glm::dot(engine::quatFromEuler(c.to), o->transform().localRotation())), 0.9999f);
        world->destroy(o);
        // Runs some frames so that the destroyed object is gone before the next case makes its
        // own.
        seconds(0.1);
    }
}

// ---------------------------------------------------------------- path follower

class PathTest : public TweenTest {
protected:
    PathFollower* path(std::vector<vec3> points, float speed) {
        PathFollower* follower = nullptr;
        world->build([&] {
            GameObject* car = world->createObject("car");
            // Far from the waypoints used in these tests, so a car that jumps to the first one can
            // be told from a car that drives there.
            car->transform().setPosition({50.0f, 0.0f, 50.0f});
            follower = car->addComponent<PathFollower>();
            follower->speed = speed;
            for (std::size_t i = 0; i < points.size(); ++i) {
                GameObject* w = world->createObject("Waypoint " + std::to_string(i));
                w->transform().setPosition(points[i]);
                follower->waypoints.emplace_back(w);
                // Each waypoint passes its own letter to Mark, 0 giving "A" and 1 giving "B", so
                // marks spells out the order of the visits.
                follower->eventsAt(static_cast<int>(i)).add(&director->gameObject(), "Director", "Mark",
                                                           std::string(1, static_cast<char>('A' + i)));
            }
            follower->onFinished.add(&director->gameObject(), "Director", "Done");
        });
        // Set by the function given to build, which has run by the time build returns.
        return follower;
    }
};

TEST_F(PathTest, FollowerVisitsTheWaypointsInOrderAndCallsTheirOperations) {
    PathFollower* car = path({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}}, 2.0f);
    car->faceMotion = true;
    std::vector<int> reached;
    car->reachedWaypoint.add([&](int i) { reached.push_back(i); });
    frames(1);
    // One frame both puts the car on the first waypoint and moves it on: 2 units a second for 1/60
    // s is 1/30.
    expectNear(car->transform().position(), {1.0f / 30.0f, 0.0f, 0.0f});
    EXPECT_THAT(director->marks, testing::ElementsAre("A")) << "it starts at the first waypoint";

    // Together with the first frame this makes 1.5 s, or 3 units: 2 along x to the corner and 1
    // along z.
    seconds(1.5 - 1.0 / 60.0);
    expectNear(car->transform().position(), {2.0f, 0.0f, 1.0f});
    expectNear(car->transform().forward(), {0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(car->isMoving());
    EXPECT_EQ(car->targetWaypoint(), 2);
    seconds(1.0);
    expectNear(car->transform().position(), {2.0f, 0.0f, 2.0f});
    EXPECT_THAT(director->marks, testing::ElementsAre("A", "B", "C"));
    EXPECT_THAT(reached, testing::ElementsAre(0, 1, 2));
    ASSERT_EQ(director->times.size(), 3u);
    // The corner is 2 units away at speed 2, so it is due at 1 s and the end at 2 s; an arrival
    // can show up to one frame off.
    EXPECT_NEAR(director->times[1], 1.0, 1.0 / 60.0 + 1e-9);
    EXPECT_NEAR(director->times[2], 2.0, 1.0 / 60.0 + 1e-9);
    EXPECT_TRUE(car->isFinished());
    EXPECT_FALSE(car->isMoving());
    seconds(1.0);
    EXPECT_EQ(director->finishes, 1);
}

TEST_F(PathTest, FastFollowerPassesSeveralWaypointsInOneStepStillInOrder) {
    // 6000 units a second is 100 a frame. The car needs about 70.7 to reach the first waypoint
    // from (50, 0, 50) and 3 more for the rest, so one step covers it all.
    PathFollower* car = path({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 6000.0f);
    // Set after the component was made but before its first step, which is soon enough to count.
    car->startAtFirstWaypoint = false;  // drives from where it stands to the first one
    frames(1);
    EXPECT_THAT(director->marks, testing::ElementsAre("A", "B", "C", "D"));
    expectNear(car->transform().position(), {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(director->finishes, 1);
}

TEST_F(PathTest, StoppingHoldsItResumingGoesOnAndReEnablingStartsOver) {
    PathFollower* car = path({{0, 0, 0}, {4, 0, 0}}, 1.0f);
    seconds(1.0);
    car->stopMove();
    seconds(1.0);
    // The tolerance of 0.02 leaves room for one frame of travel, 1/60 of a unit at this speed.
    expectNear(car->transform().position(), {1.0f, 0.0f, 0.0f}, 2e-2f);
    car->resumeMove();
    seconds(1.0);
    // At 2 and not 3: the second spent stopped is not caught up.
    expectNear(car->transform().position(), {2.0f, 0.0f, 0.0f}, 2e-2f);

    car->setEnabled(false);
    seconds(1.0);
    expectNear(car->transform().position(), {2.0f, 0.0f, 0.0f}, 2e-2f);
    car->setEnabled(true);
    frames(1);
    // The second "A" comes from re-enabling, which puts the car back on the first waypoint;
    // resumeMove added no mark.
    EXPECT_THAT(director->marks, testing::ElementsAre("A", "A"));
    EXPECT_LT(car->transform().position().x, 0.1f);

    // A waypoint that has gone is skipped.
    world->destroy(car->waypoints[1].get());
    // With its only remaining target gone the follower finishes at once instead of driving on, and
    // no "B" is marked.
    frames(2);
    EXPECT_TRUE(car->isFinished());
    EXPECT_THAT(director->marks, testing::ElementsAre("A", "A"));
}

}  // namespace
