// Values that belong to a world: each world holds its own, a component's hooks, timed calls and
// routines reach the values of their own world, and the values go with the world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/world_local.h"

using engine::Component;
using engine::Ref;
using engine::World;
using engine::WorldLocal;
using engine::WorldScope;

namespace {

// The tests keep values in variables declared once and shared by the whole program, then read them
// while different worlds are current. A WorldScope makes its world current until the scope ends,
// and each read or write goes to the current world's own value. Registrar covers the other way in:
// its hooks, timed call and routine open no scope, so their counts show which world the engine
// made current around them. The declared 5 differs from the numbers the tests write to counter, so
// reading 5 means that nothing written reached that read.
WorldLocal<int> counter{5};
WorldLocal<bool> flag{false};
WorldLocal<std::shared_ptr<int>> held;

// Registers itself as its world's first registrar and counts, in its world, the frames, the timed
// calls and the routine steps it sees.
class Registrar : public Component {
public:
    // Nothing here clears this when its registrar is destroyed; the Ref itself then reads empty,
    // which lets the next awake() in that world take the place.
    static inline WorldLocal<Ref<Registrar>> first;
    static inline WorldLocal<int> updates{0};
    static inline WorldLocal<int> rings{0};
    static inline WorldLocal<int> steps{0};

    int label = 0;

    void awake() override {
        if (!first) first = this;
    }
    void start() override {
        // The text "Ring" is the name that the table in operations() pairs with the method, so the
        // two must stay the same.
        invokeRepeating("Ring", 0.0f, 0.1f);
        startCoroutine(Steps());
    }
    void update() override { updates = updates + 1; }
    void Ring() { rings = rings + 1; }
    // The wait comes before the count, so the pass begun by start() counts nothing: ten frames
    // give nine steps.
    engine::Routine Steps() {
        for (;;) {
            co_await engine::nextFrame();
            steps = steps + 1;
        }
    }
    const engine::OpTable& operations() const override {
        static const engine::OpTable table{engine::op("Ring", &Registrar::Ring)};
        return table;
    }
};

Registrar* registrar(World& w, int label) {
    auto* r = w.createObject("Registrar")->addComponent<Registrar>();
    // awake() has already run inside addComponent, so it can't see the label; only later code can.
    r->label = label;
    return r;
}

TEST(WorldLocal, EachWorldHoldsItsOwnValueStartingFromTheDeclaredOne) {
    World a, b;
    {
        WorldScope in(a);
        EXPECT_EQ(World::current(), &a);
        EXPECT_EQ(counter, 5);
        counter = 1;
        {
            WorldScope inner(b);
            EXPECT_EQ(World::current(), &b);
            EXPECT_EQ(counter, 5) << "b has not written it";
            counter = 2;
        }
        EXPECT_EQ(World::current(), &a) << "the outer scope's world is back";
        EXPECT_EQ(counter, 1);
    }
    // The 2 written under the inner scope is still there, because the value belongs to b and not
    // to the scope that was open when it was written.
    WorldScope in(b);
    EXPECT_EQ(counter, 2);
}

TEST(WorldLocal, HooksTimedCallsAndRoutinesReachTheValuesOfTheirOwnWorld) {
    World a, b;
    WorldScope inA(a);  // as a test of world a holds it between frames
    registrar(a, 1);
    Registrar* mine = registrar(b, 2);  // awoken at once, in b
    registrar(b, 3);
    EXPECT_EQ(Registrar::first->label, 1);
    // World a is still current out here, so a hook that ran without its own world being made
    // current would add to a's counts, which the zeros below rule out.
    b.runFrames(10);
    EXPECT_EQ(Registrar::updates, 0) << "b's frames count in b";
    EXPECT_EQ(Registrar::rings, 0);
    EXPECT_EQ(Registrar::steps, 0);
    {
        WorldScope inB(b);
        EXPECT_EQ(Registrar::first.get(), mine);
        // Two registrars over ten frames: 2 * 10 = 20.
        EXPECT_EQ(Registrar::updates, 20);
        EXPECT_EQ(Registrar::rings, 2 * (1 + 1));  // at 0 and 0.1 s, twice over
        EXPECT_EQ(Registrar::steps, 2 * 9);
    }
    a.runFrames(1);
    EXPECT_EQ(Registrar::updates, 1);
    EXPECT_EQ(Registrar::first->label, 1);
}

TEST(WorldLocal, WithNoCurrentWorldAReadGivesTheDeclaredValueAndAWriteIsDroppedAndLogged) {
    engine::LogCapture log;
    World w;
    {
        WorldScope in(w);
        counter = 9;
        // Gives w a first registrar, so the empty reads below come from having no current world
        // and not from a value that was never set.
        registrar(w, 1);
    }
    ASSERT_EQ(World::current(), nullptr);
    EXPECT_EQ(counter, 5);
    EXPECT_FALSE(Registrar::first);
    EXPECT_EQ(Registrar::first.get(), nullptr);
    // Checked before the write, so the error found later can only come from the write: reading
    // with no current world logs none.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);

    counter = 3;
    EXPECT_EQ(counter, 5);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no current world"));
    WorldScope in(w);
    EXPECT_EQ(counter, 9) << "the world's own value is untouched";
}

TEST(WorldLocal, TheValuesGoWithTheirWorldAndANewWorldStartsAfresh) {
    auto w = std::make_unique<World>();
    std::weak_ptr<int> watch;
    {
        WorldScope in(*w);
        auto value = std::make_shared<int>(4);
        // The weak pointer keeps nothing alive. Once the local shared pointer ends with this
        // block, the world's copy in held is the only owner, so expiry tells exactly when the
        // world lets go of it.
        watch = value;
        held = value;
        counter = 8;
    }
    EXPECT_FALSE(watch.expired());
    w.reset();
    EXPECT_TRUE(watch.expired()) << "the world's value is destroyed with it";
    for (int i = 0; i < 3; ++i) {  // whatever memory the next worlds take
        World next;
        WorldScope in(next);
        EXPECT_EQ(counter, 5);
        EXPECT_FALSE(held);
        // Leaves a changed value behind on each pass, so a later world that picked up an earlier
        // one's values would read 6 instead of 5.
        counter = 6;
    }
}

TEST(WorldLocal, AWorldDestroyedWhileAScopeNamesItIsNoLongerCurrent) {
    World outer;
    WorldScope inOuter(outer);
    counter = 1;
    {
        auto doomed = std::make_unique<World>();
        WorldScope inDoomed(*doomed);
        counter = 2;
        // The scope object outlives the world it names. Until that scope ends there is no current
        // world; it does not fall back to outer early.
        doomed.reset();
        EXPECT_EQ(World::current(), nullptr);
        EXPECT_EQ(counter, 5);
    }
    EXPECT_EQ(World::current(), &outer);
    EXPECT_EQ(counter, 1);

    // A scope that ends while another is open inside it leaves the inner one current.
    World other;
    // The optional allows this scope to be ended by hand before the one opened after it, which
    // plain nested blocks cannot do.
    auto early = std::make_optional<WorldScope>(other);
    {
        WorldScope inside(outer);
        early.reset();
        EXPECT_EQ(World::current(), &outer);
    }
    EXPECT_EQ(World::current(), &outer) << "the test's own scope, with the early one gone";
}

TEST(WorldLocal, ACopyIsAPlainValueOfTheMomentItWasTaken) {
    World w;
    WorldScope in(w);
    flag = true;
    auto readFlag = [] { return flag; };
    // The copy has the same type as flag but is no longer tied to a world, so the writes to flag
    // below don't reach it.
    WorldLocal<bool> snapshot = flag;
    const bool returned = readFlag();
    flag = false;
    EXPECT_TRUE(snapshot);
    EXPECT_TRUE(returned);
    EXPECT_FALSE(readFlag());
    snapshot = false;
    flag = true;
    EXPECT_FALSE(snapshot) << "writing the copy leaves the world's value alone";
    EXPECT_TRUE(flag);
}

TEST(WorldLocal, ARefValueForwardsToItsTargetAndReadsEmptyOnceTheTargetIsGone) {
    World w;
    WorldScope in(w);
    Registrar* r = registrar(w, 7);
    ASSERT_TRUE(Registrar::first);
    EXPECT_EQ(Registrar::first->label, 7);
    EXPECT_EQ(&*Registrar::first, r);
    const Ref<Registrar> copy = Registrar::first;
    EXPECT_EQ(copy.get(), r);

    w.destroy(&r->gameObject());
    w.runFrames(1);
    EXPECT_FALSE(Registrar::first);
    // The reference reads empty by now, so awake() stores the new registrar; had the old one still
    // counted as present, the label would not be 8.
    registrar(w, 8);
    EXPECT_EQ(Registrar::first->label, 8);
    Registrar::first.reset();
    EXPECT_EQ(Registrar::first.get(), nullptr);
}

}  // namespace
