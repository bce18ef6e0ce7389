// Timed calls, routines and the time scale.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/world_fixture.h"

using engine::Component;
using engine::GameObject;
using engine::Routine;
using testing_support::WorldTest;

namespace {

// Checks how timed calls, coroutine routines and fixed steps follow scaled time, real time and the
// life of their component. Counter offers one operation that can be called by name and several
// routines, each leaving a flag or count behind when it gets past a wait. A test makes a
// component, starts a call or routine on it, steps the world's clock and reads those marks. Waits
// are checked a little before and after they are due, since time moves in whole frames. Later
// tests cover the clamped clock, the reuse of routine frames and work posted from another thread.
class Counter : public Component {
public:
    int ticks = 0;
    int steps = 0;
    int fixedSteps = 0;
    bool scaledDone = false, realDone = false, childDone = false, parentDone = false;

    void Tick() { ++ticks; }
    void fixedUpdate() override { ++fixedSteps; }

    Routine EverySecond() {
        // Never returns by itself, so it ends only when the world stops it, which the deactivation
        // test relies on.
        for (;;) {
            co_await engine::seconds(1.0f);
            ++steps;
        }
    }
    Routine ScaledWait(float s) {
        co_await engine::seconds(s);
        scaledDone = true;
    }
    Routine RealWait(float s) {
        co_await engine::realtimeSeconds(s);
        realDone = true;
    }
    Routine Child() {
        co_await engine::seconds(0.5f);
        childDone = true;
    }
    Routine Parent() {
        co_await Child();
        // Copies the child's flag rather than setting true, so parentDone also proves that the
        // child had finished before the parent went on.
        parentDone = childDone;
    }
    Routine Throws() {
        co_await engine::nextFrame();
        // Comes after a wait, so the exception is raised when a frame resumes the routine and not
        // while the test is starting it.
        throw std::runtime_error("bad step");
    }

    const engine::OpTable& operations() const override {
        // Calls by name are looked up here. "Tock" is not listed, which is why invoking it is
        // refused and logged.
        static const engine::OpTable table{engine::op("Tick", &Counter::Tick)};
        return table;
    }
};

class TimingTest : public WorldTest {
protected:
    Counter* make(const char* name = "c") { return world->createObject(name)->addComponent<Counter>(); }
};

TEST_F(TimingTest, TimedCallFiresOnceAfterItsDelayEvenOnAnInactiveObject) {
    Counter* c = make();
    c->invoke("Tick", 0.5f);
    c->gameObject().setActive(false);
    EXPECT_TRUE(c->isInvoking("Tick"));
    seconds(0.45);
    EXPECT_EQ(c->ticks, 0);
    // Brings the total to 0.55 s, just past the 0.5 s delay.
    seconds(0.1);
    EXPECT_EQ(c->ticks, 1);
    EXPECT_FALSE(c->isInvoking());
    seconds(1.0);
    EXPECT_EQ(c->ticks, 1);
}

TEST_F(TimingTest, RepeatingCallKeepsItsRateUntilCancelled) {
    Counter* c = make();
    c->invokeRepeating("Tick", 0.0f, 0.25f);
    seconds(1.0);
    EXPECT_EQ(c->ticks, 5);  // at 0, 0.25, 0.5, 0.75 and 1.0
    c->cancelInvoke("Tick");
    seconds(1.0);
    EXPECT_EQ(c->ticks, 5);
}

TEST_F(TimingTest, TimedCallDiesWithItsComponentAndAnUnknownNameIsLogged) {
    Counter* c = make();
    c->invoke("Tick", 0.1f);
    world->destroy(c);
    frames(1);
    seconds(0.5);
    // Only the component was destroyed: its object is still found, and the pending call has gone
    // without an exception.
    EXPECT_EQ(world->find("c")->getComponent<Counter>(), nullptr);
    EXPECT_FALSE(log.contains("Exception"));

    Counter* d = make("d");
    d->invoke("Tock", 0.1f);
    EXPECT_FALSE(d->isInvoking());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "cannot invoke \"Tock\""));
}

TEST_F(TimingTest, RoutineIsStoppedByDeactivationAndNotResumedByReactivation) {
    Counter* c = make();
    c->startCoroutine(c->EverySecond());
    // Steps fall at 1 s and 2 s; the extra 0.05 s keeps the second one clear of frame rounding.
    seconds(2.05);
    EXPECT_EQ(c->steps, 2);
    c->gameObject().setActive(false);
    // Active again before any frame runs, so the routine must have been stopped by the
    // deactivation itself and not by a later check.
    c->gameObject().setActive(true);
    seconds(3.0);
    EXPECT_EQ(c->steps, 2);
    EXPECT_EQ(world->routines().runningCount(c), 0);
}

TEST_F(TimingTest, DisablingTheComponentLeavesItsRoutinesRunning) {
    Counter* c = make();
    c->startCoroutine(c->EverySecond());
    c->setEnabled(false);
    seconds(1.05);
    EXPECT_EQ(c->steps, 1);
}

TEST_F(TimingTest, InactiveObjectCannotStartARoutine) {
    Counter* c = make();
    c->gameObject().setActive(false);
    // 0 is the id returned when no routine was started.
    EXPECT_EQ(c->startCoroutine(c->EverySecond()), 0u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "cannot start a routine"));
}

TEST_F(TimingTest, TimeScaleZeroStopsScaledWaitsTimersAndPhysicsButNotRealTimeWaits) {
    Counter* c = make();
    frames(1);
    world->time().timeScale = 0.0f;
    // Frames already run may have made fixed steps, so the check below compares with this count
    // and not with zero.
    const int fixedBefore = c->fixedSteps;
    c->startCoroutine(c->ScaledWait(0.2f));
    c->startCoroutine(c->RealWait(0.2f));
    c->invoke("Tick", 0.2f);
    // Real time still passes at scale zero: five seconds here end the real-time wait of 0.2 s and
    // add nothing to the scaled ones.
    seconds(5.0);
    EXPECT_FALSE(c->scaledDone);
    EXPECT_TRUE(c->realDone);
    EXPECT_EQ(c->ticks, 0);
    EXPECT_EQ(c->fixedSteps, fixedBefore);
    EXPECT_DOUBLE_EQ(world->time().deltaTime, 0.0);

    world->time().timeScale = 1.0f;
    // The scaled wait and the call still have their full 0.2 s to go, since the pause used up none
    // of it.
    seconds(0.25);
    EXPECT_TRUE(c->scaledDone);
    EXPECT_EQ(c->ticks, 1);
}

TEST_F(TimingTest, SlowMotionHalvesScaledTimeAndPhysicsSteps) {
    Counter* c = make();
    world->time().timeScale = 0.5f;
    c->startCoroutine(c->ScaledWait(1.0f));
    // 1.9 s at half speed is 0.95 scaled seconds, short of the 1 s wait; the next 0.15 s brings it
    // to 1.025.
    seconds(1.9);
    EXPECT_FALSE(c->scaledDone);
    seconds(0.15);
    EXPECT_TRUE(c->scaledDone);
    // 1.025 scaled seconds at 50 steps each is 51.25, so 51 steps, give or take one at the edges.
    EXPECT_NEAR(c->fixedSteps, 51, 1);  // 50 steps a scaled second
}

TEST_F(TimingTest, AwaitedRoutineRunsToItsEndFirst) {
    Counter* c = make();
    c->startCoroutine(c->Parent());
    // The child waits 0.5 s: at 0.4 s neither is done, at 0.6 s both are.
    seconds(0.4);
    EXPECT_FALSE(c->parentDone);
    seconds(0.2);
    EXPECT_TRUE(c->childDone);
    EXPECT_TRUE(c->parentDone);
}

TEST_F(TimingTest, RoutineOfADestroyedComponentIsNeverResumed) {
    Counter* c = make();
    c->startCoroutine(c->ScaledWait(0.1f));
    world->destroy(&c->gameObject());
    frames(1);
    seconds(0.5);
    // The routine is removed from the store altogether, not just left unresumed.
    EXPECT_EQ(world->routines().size(), 0u);
}

TEST_F(TimingTest, ExceptionInARoutineIsLoggedAndEndsIt) {
    Counter* c = make();
    c->startCoroutine(c->Throws());
    frames(2);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Exception in a routine of Counter on \"c\": bad step"));
    EXPECT_EQ(world->routines().size(), 0u);
}

TEST_F(TimingTest, RealTimeIsTheInjectedClockClampedPerFrame) {
    auto clock = std::make_unique<engine::VirtualClock>();
    // Taken before the move below. Moving the unique_ptr leaves the clock at the same address, so
    // the test can go on advancing it while the world owns it.
    engine::VirtualClock* raw = clock.get();
    engine::World w(engine::WorldOptions{std::move(clock), nullptr, 1});
    raw->advance(0.05);
    w.step();
    EXPECT_FLOAT_EQ(w.time().unscaledDeltaTime, 0.05f);
    raw->advance(3.0);  // a stall: counts as the longest frame allowed
    w.step();
    EXPECT_FLOAT_EQ(w.time().unscaledDeltaTime, 0.1f);
    // 0.05 plus the clamped 0.1 gives 0.15, not 3.05: the running total adds the clamped frames,
    // so a stall does not make it jump.
    EXPECT_NEAR(w.time().realtimeSinceStartup, 0.15, 1e-9);
}

// Routines that note where their frame lies and hold a value across a wait, to show whether two
// living routines ever share a frame.
struct FrameAt {
    void** out;
    // Must be false, since await_suspend, the one place that is handed the coroutine handle, is
    // skipped when an awaiter is ready.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) noexcept {
        *out = h.address();
        return false;  // carry straight on
    }
    void await_resume() const noexcept {}
};

class Holder : public Component {
public:
    std::vector<void*> frames;
    std::vector<int> held;

    Routine Hold(int value, float wait) {
        void* at = nullptr;
        // Notes the address of this routine's own frame through the handle, before the real wait
        // begins.
        co_await FrameAt{&at};
        frames.push_back(at);
        co_await engine::seconds(wait);
        held.push_back(value);
    }
    // Its frame is larger than any kept size.
    Routine HoldLarge(int value) {
        // 1024 ints, 4096 bytes where an int takes 4. The array is read again after the wait, so
        // it has to live in the coroutine frame.
        std::array<int, 1024> big{};
        big.fill(value);
        co_await engine::nextFrame();
        // -1 shows that another routine wrote over the array during the wait.
        held.push_back(big.front() == value && big.back() == value ? value : -1);
    }
};

TEST_F(TimingTest, RoutineFramesAreKeptForReuseAndNeverSharedByLivingRoutines) {
    auto* h = world->createObject("h")->addComponent<Holder>();

    // One after another: the second routine takes the frame the first one gave back.
    h->startCoroutine(h->Hold(1, 0.1f));
    // Well past the 0.1 s wait, so the first routine has ended and given its frame back before the
    // second starts.
    seconds(0.3);
    const std::uint64_t madeAfterOne = engine::detail::routineFramesMade();
    h->startCoroutine(h->Hold(2, 0.1f));
    seconds(0.3);
    ASSERT_EQ(h->frames.size(), 2u);
    EXPECT_EQ(h->frames[0], h->frames[1]);
    EXPECT_EQ(engine::detail::routineFramesMade(), madeAfterOne);
    EXPECT_EQ(h->held, (std::vector<int>{1, 2}));

    // More living at once than a size keeps: each its own frame and its own value, ending in turn.
    constexpr int many = static_cast<int>(engine::detail::kRoutineFramesKept) + 8;
    auto runMany = [&] {
        h->frames.clear();
        h->held.clear();
        // Waits get shorter as i grows: the first routine waits 0.05 * many seconds and the last
        // 0.05, so they end in reverse order of starting.
        for (int i = 0; i < many; ++i) h->startCoroutine(h->Hold(i, 0.05f * static_cast<float>(many - i)));
        seconds(0.05 * many + 0.2);
        std::vector<void*> distinct = h->frames;
        // std::unique drops only neighbouring duplicates, so the addresses are sorted first; what
        // is left must number one for each routine.
        std::sort(distinct.begin(), distinct.end());
        EXPECT_EQ(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), many);
        std::vector<int> expected;
        for (int i = many - 1; i >= 0; --i) expected.push_back(i);
        EXPECT_EQ(h->held, expected);
    };
    runMany();
    // All of them ended: a size keeps only so many, so a second round takes the rest afresh.
    const std::uint64_t madeBefore = engine::detail::routineFramesMade();
    runMany();
    // The store kept kRoutineFramesKept frames from the first round, so of the many needed now
    // just the 8 above that number are made anew.
    EXPECT_EQ(engine::detail::routineFramesMade() - madeBefore, many - engine::detail::kRoutineFramesKept);

    // A frame larger than every size comes from the heap and is not counted as one of the store's.
    const std::uint64_t madeBeforeLarge = engine::detail::routineFramesMade();
    h->held.clear();
    h->startCoroutine(h->HoldLarge(7));
    h->startCoroutine(h->HoldLarge(8));
    frames(2);
    EXPECT_EQ(h->held, (std::vector<int>{7, 8}));
    EXPECT_EQ(engine::detail::routineFramesMade(), madeBeforeLarge);
}

TEST_F(TimingTest, MainThreadQueueRunsWorkPostedFromAnotherThreadNextFrame) {
    int ran = 0;
    std::thread t([&] { world->mainThread().post([&] { ++ran; }); });
    // After the join the post has surely been made, so ran still being 0 shows that posting does
    // not run the work on the calling thread.
    t.join();
    EXPECT_EQ(ran, 0);
    frames(1);
    EXPECT_EQ(ran, 1);
}

}  // namespace
