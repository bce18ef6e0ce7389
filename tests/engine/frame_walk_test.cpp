// The frame visits only the live components that have a hook, in creation order, and copes with
// components that come alive, stop or are made while it walks; world placements kept between
// moves always equal the ones worked out afresh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tests/support/world_fixture.h"

using engine::Component;
using engine::GameObject;
using testing::ElementsAre;
using testing_support::WorldTest;

namespace {

using Journal = std::vector<std::string>;

// Notes its start only: it has no frame hook of its own.
class Starter : public Component {
public:
    Journal* journal = nullptr;
    void start() override { journal->push_back(name() + ".start"); }
};

// Notes each update, and runs `onUpdate` in it when one is given.
class Updater : public Component {
public:
    Journal* journal = nullptr;
    std::function<void()> onUpdate;
    void update() override {
        journal->push_back(name() + ".update");
        if (onUpdate) onUpdate();
    }
};

// Its update comes from its base class.
class CountingBase : public Component {
public:
    int updates = 0;
    void update() override { ++updates; }
};
class InheritsItsUpdate final : public CountingBase {};

class FrameWalk : public WorldTest {
protected:
    FrameWalk() { world->time().fixedDeltaTime = 1000.0f; }  // no fixed step: starts land in update

    template <class C>
    C* make(const std::string& name, bool active = true) {
        GameObject* o = world->createObject(name);
        o->setActive(active);
        C* c = o->addComponent<C>();
        c->journal = &journal;
        return c;
    }
    // The journal of one more frame.
    Journal frame() {
        journal.clear();
        world->runFrames(1);
        return journal;
    }
    Journal journal;
};

TEST_F(FrameWalk, ComponentsThatComeAliveDuringTheWalkAreVisitedOnlyWhereItHasNotPassed) {
    // Made in this order: the walk goes A, S, Z, Y, B.
    auto* a = make<Updater>("A");
    auto* s = make<Starter>("S", false);
    auto* z = make<Starter>("Z", false);
    auto* y = make<Updater>("Y");
    auto* b = make<Updater>("B", false);
    world->runFrames(1);

    // A wakes B, further along: B starts and updates in this very walk.
    a->onUpdate = [&] { b->gameObject().setActive(true); };
    EXPECT_THAT(frame(), ElementsAre("A.update", "Y.update", "B.update"));
    a->onUpdate = nullptr;

    // Y wakes S, which the walk has passed: S starts in the next walk, at its place.
    y->onUpdate = [&] { s->gameObject().setActive(true); };
    EXPECT_THAT(frame(), ElementsAre("A.update", "Y.update", "B.update"));
    // Past S's start, Y wakes Z, which sits between S and Y: passed too, so it waits as well.
    y->onUpdate = [&] { z->gameObject().setActive(true); };
    EXPECT_THAT(frame(), ElementsAre("A.update", "S.start", "Y.update", "B.update"));
    y->onUpdate = nullptr;
    EXPECT_THAT(frame(), ElementsAre("A.update", "Z.start", "Y.update", "B.update"));
    EXPECT_THAT(frame(), ElementsAre("A.update", "Y.update", "B.update"));
}

TEST_F(FrameWalk, StoppedMadeAndDestroyedComponentsDuringTheWalk) {
    auto* a = make<Updater>("A");
    auto* b = make<Updater>("B");
    auto* c = make<Updater>("C");
    world->runFrames(1);

    // Stopping one further along skips it at once; one made during the walk waits for the next.
    Updater* late = nullptr;
    a->onUpdate = [&] {
        b->setEnabled(false);
        if (!late) late = make<Updater>("Late");
    };
    EXPECT_THAT(frame(), ElementsAre("A.update", "C.update"));
    a->onUpdate = nullptr;
    EXPECT_THAT(frame(), ElementsAre("A.update", "C.update", "Late.update"));

    // Stopped and started again within one walk, it keeps its place and is visited once.
    a->onUpdate = [&] {
        b->setEnabled(true);
        c->setEnabled(false);
        c->setEnabled(true);
    };
    EXPECT_THAT(frame(), ElementsAre("A.update", "B.update", "C.update", "Late.update"));
    a->onUpdate = nullptr;

    // Asked to go during the walk, it gets no more hooks; gone, the walk carries on without it.
    a->onUpdate = [&] { world->destroy(&c->gameObject()); };
    EXPECT_THAT(frame(), ElementsAre("A.update", "B.update", "Late.update"));
    a->onUpdate = nullptr;
    EXPECT_THAT(frame(), ElementsAre("A.update", "B.update", "Late.update"));
}

TEST_F(FrameWalk, AnUpdateInheritedFromABaseClassRuns) {
    auto* c = world->createObject("Fighter")->addComponent<InheritsItsUpdate>();
    world->runFrames(3);
    EXPECT_EQ(c->updates, 3);
}

// Twenty classes on one object, every other one a CountingBase: more classes than any small
// memory of "is it one?" holds.
template <int N>
class Numbered : public std::conditional_t<N % 2 == 0, CountingBase, Component> {};

template <int... N>
void addNumbered(GameObject& o, std::integer_sequence<int, N...>) {
    (o.addComponent<Numbered<N>>(), ...);
}

TEST_F(WorldTest, GetComponentTellsManyClassesApartByWhatTheyDeriveFrom) {
    GameObject* o = world->createObject("Crowd");
    addNumbered(*o, std::make_integer_sequence<int, 20>{});
    o->addComponent<InheritsItsUpdate>();
    // Asked twice: the second answer comes from what the first one learnt.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(o->getComponents<CountingBase>().size(), 11u);
        EXPECT_EQ(o->getComponent<CountingBase>(), static_cast<CountingBase*>(o->getComponent<Numbered<0>>()));
        EXPECT_EQ(o->getComponents<Component>().size(), 21u);
        EXPECT_EQ(o->getComponent<Numbered<13>>(), o->getComponents<Component>()[13]);
        EXPECT_EQ(o->getComponent<Updater>(), nullptr);
    }
    world->runFrames(2);
    for (CountingBase* c : o->getComponents<CountingBase>()) EXPECT_EQ(c->updates, 2);
}

TEST_F(FrameWalk, ARefToAGoneComponentStaysEmptyWhenNewComponentsTakeItsRoom) {
    Updater* doomed = make<Updater>("Doomed");
    const engine::Ref<Updater> ref(doomed);
    const engine::Ref<Component> asBase(ref);
    EXPECT_EQ(asBase.get(), doomed);
    world->destroy(&doomed->gameObject());
    world->runFrames(1);
    std::vector<Updater*> made;
    for (int i = 0; i < 64; ++i) made.push_back(make<Updater>("New" + std::to_string(i)));
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(asBase.get(), nullptr);
    EXPECT_EQ(engine::Ref<Component>(ref).get(), nullptr);
    // The new ones are whole and distinct, and all of them run.
    EXPECT_EQ(frame().size(), 64u);
    EXPECT_EQ(std::set<Updater*>(made.begin(), made.end()).size(), 64u);
}

// A long list is walked in two stretches (the items far from its end fetch ahead, the last few do
// not): a change made by a hook in either stretch, to a component in either, is seen as in a short
// list. Each case runs in a fresh world of forty updaters; the hook of one of them makes the change
// in one frame, and that frame and the next visit what the rules say.
TEST_F(FrameWalk, ChangesDuringAWalkOfALongListAreSeenAsInAShortOne) {
    constexpr int kCount = 40;  // the last sixteen are the stretch that fetches nothing
    enum class Change { Disable, Enable, Destroy, Make, OffAndOn };
    struct Case {
        const char* name;
        int actor;   // whose hook makes the change
        int target;  // the component it changes (Make: none)
        Change change;
    };
    const Case cases[] = {
        {"disable ahead, both early", 2, 9, Change::Disable},
        {"disable ahead, from early into the last stretch", 5, 33, Change::Disable},
        {"disable ahead, both late", 30, 36, Change::Disable},
        {"enable ahead, early", 3, 12, Change::Enable},
        {"enable ahead, late", 28, 38, Change::Enable},
        {"enable behind, from the last stretch", 35, 4, Change::Enable},
        {"enable behind, early", 10, 1, Change::Enable},
        {"destroy ahead, early", 0, 20, Change::Destroy},
        {"destroy ahead, late", 26, 39, Change::Destroy},
        {"make one, early", 1, -1, Change::Make},
        {"make one, late", 37, -1, Change::Make},
        {"off and on again ahead, early", 4, 6, Change::OffAndOn},
        {"off and on again ahead, late", 31, 34, Change::OffAndOn},
    };
    const auto nameOf = [](int i) { return fmt::format("U{:02}", i); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        world->time().fixedDeltaTime = 1000.0f;
        std::vector<Updater*> all;
        for (int i = 0; i < kCount; ++i) all.push_back(make<Updater>(nameOf(i)));
        if (c.change == Change::Enable) all[c.target]->setEnabled(false);
        world->runFrames(1);

        Journal thisFrame, nextFrame;
        for (int i = 0; i < kCount; ++i) {
            const bool target = i == c.target;
            const bool ahead = c.target > c.actor;
            if (!target || c.change == Change::OffAndOn || (c.change == Change::Enable && ahead))
                thisFrame.push_back(nameOf(i) + ".update");
            if (!target || c.change == Change::Enable || c.change == Change::OffAndOn)
                nextFrame.push_back(nameOf(i) + ".update");
        }
        if (c.change == Change::Make) nextFrame.push_back("Late.update");

        Updater* target = c.target >= 0 ? all[c.target] : nullptr;
        all[c.actor]->onUpdate = [&, target] {
            switch (c.change) {
                case Change::Disable: target->setEnabled(false); break;
                case Change::Enable: target->setEnabled(true); break;
                case Change::Destroy: world->destroy(&target->gameObject()); break;
                case Change::Make: make<Updater>("Late"); break;
                case Change::OffAndOn:
                    target->setEnabled(false);
                    target->setEnabled(true);
                    break;
            }
            all[c.actor]->onUpdate = nullptr;
        };
        EXPECT_EQ(frame(), thisFrame);
        EXPECT_EQ(frame(), nextFrame);
    }
}

// A component with a large body of its own, every byte of it set from its number, so one that
// shares memory with another shows as a changed byte.
class Bulky final : public Component {
public:
    void fill(std::uint32_t number) {
        own = number;
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<unsigned char>(number * 31u + i);
    }
    bool whole() const {
        for (std::size_t i = 0; i < body.size(); ++i)
            if (body[i] != static_cast<unsigned char>(own * 31u + i)) return false;
        return true;
    }
    void update() override { ++updates; }
    std::uint32_t own = 0;
    int updates = 0;
    std::array<unsigned char, 1000> body{};
};

// Thousands of components of one size take their places from many blocks, in this run from more
// than one large region: each stays whole, none overlaps another, and each runs once a frame, also
// after half of them went and new ones took their places.
TEST_F(FrameWalk, ThousandsOfComponentsOfOneSizeStayWholeAndEachRunsOnceAFrame) {
    constexpr std::uint32_t kMany = 3000;
    std::vector<Bulky*> all;
    const auto makeMore = [&](std::uint32_t count) {
        world->build([&] {
            for (std::uint32_t i = 0; i < count; ++i) {
                Bulky* b = world->createObject("Bulky")->addComponent<Bulky>();
                b->fill(static_cast<std::uint32_t>(all.size()));
                all.push_back(b);
            }
        });
    };
    const auto expectWholeAndApart = [&](const std::vector<Bulky*>& live) {
        std::vector<const char*> starts;
        for (const Bulky* b : live) {
            ASSERT_TRUE(b->whole()) << "component " << b->own;
            starts.push_back(reinterpret_cast<const char*>(b));
        }
        std::sort(starts.begin(), starts.end());
        for (std::size_t i = 1; i < starts.size(); ++i)
            ASSERT_GE(starts[i] - starts[i - 1], static_cast<std::ptrdiff_t>(sizeof(Bulky)));
    };
    makeMore(kMany);
    world->runFrames(2);
    expectWholeAndApart(all);
    for (const Bulky* b : all) ASSERT_EQ(b->updates, 2) << "component " << b->own;

    // Every other one goes; as many new ones come, in the places freed and beyond.
    std::vector<Bulky*> kept;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i % 2 == 0)
            world->destroy(&all[i]->gameObject());
        else
            kept.push_back(all[i]);
    }
    world->runFrames(1);
    all = kept;
    makeMore(kMany);
    world->runFrames(1);
    expectWholeAndApart(all);
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i]->updates, i < kept.size() ? 4 : 1) << "component " << all[i]->own;
}

// Runs `onLate` in its lateUpdate, when one is given.
class LateHand : public Component {
public:
    Journal* journal = nullptr;
    std::function<void()> onLate;
    void lateUpdate() override {
        if (onLate) onLate();
    }
};

// A component switched off during a frame and on again, at various moments, keeps its place in the
// order of every later walk, whichever way it was switched (its own flag or its object's).
TEST_F(FrameWalk, SwitchedOffAndOnAgainItKeepsItsPlace) {
    enum class When { InTheSameHook, InALaterUpdate, InLateUpdate, NextFrameBeforeTheWalk };
    struct Case {
        const char* name;
        bool byObject;
        When when;
        Journal thisFrame;  // the frame in which it was switched off
    };
    const std::vector<Case> cases{
        {"flag, same hook", false, When::InTheSameHook, {"A.update", "B.update", "C.update", "D.update"}},
        {"object, same hook", true, When::InTheSameHook, {"A.update", "B.update", "C.update", "D.update"}},
        {"flag, later update", false, When::InALaterUpdate, {"A.update", "C.update", "D.update"}},
        {"object, later update", true, When::InALaterUpdate, {"A.update", "C.update", "D.update"}},
        {"flag, late update", false, When::InLateUpdate, {"A.update", "C.update", "D.update"}},
        {"object, late update", true, When::InLateUpdate, {"A.update", "C.update", "D.update"}},
        {"flag, next frame", false, When::NextFrameBeforeTheWalk, {"A.update", "C.update", "D.update"}},
        {"object, next frame", true, When::NextFrameBeforeTheWalk, {"A.update", "C.update", "D.update"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a world emptied of the last one's objects.
        for (GameObject* o : {world->find("A"), world->find("B"), world->find("C"), world->find("D"), world->find("Hand")})
            if (o) world->destroy(o);
        world->runFrames(1);
        auto* a = make<Updater>("A");
        auto* b = make<Updater>("B");
        auto* c = make<Updater>("C");
        make<Updater>("D");
        auto* hand = world->createObject("Hand")->addComponent<LateHand>();
        world->runFrames(1);
        const auto set = [&](bool on) {
            if (k.byObject)
                b->gameObject().setActive(on);
            else
                b->setEnabled(on);
        };
        a->onUpdate = [&] {
            set(false);
            if (k.when == When::InTheSameHook) set(true);
        };
        // Switched on again once the walk has passed its place, it waits for the next frame.
        if (k.when == When::InALaterUpdate) c->onUpdate = [&] { set(true); };
        if (k.when == When::InLateUpdate) hand->onLate = [&] { set(true); };
        EXPECT_EQ(frame(), k.thisFrame);
        a->onUpdate = nullptr;
        c->onUpdate = nullptr;
        hand->onLate = nullptr;
        if (k.when == When::NextFrameBeforeTheWalk) set(true);
        EXPECT_THAT(frame(), ElementsAre("A.update", "B.update", "C.update", "D.update"));
        EXPECT_THAT(frame(), ElementsAre("A.update", "B.update", "C.update", "D.update"));
    }
}

// ---- world placements

// The world matrix of `t` worked out from the local values up the chain, as from scratch.
glm::mat4 freshWorldMatrix(const engine::Transform& t) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                            glm::scale(glm::mat4(1.0f), t.localScale());
    return t.parent() ? freshWorldMatrix(*t.parent()) * local : local;
}
engine::quat freshRotation(const engine::Transform& t) {
    return t.parent() ? freshRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
engine::vec3 freshPosition(const engine::Transform& t) {
    return t.parent() ? engine::vec3(freshWorldMatrix(*t.parent()) * engine::vec4(t.localPosition(), 1.0f))
                      : t.localPosition();
}
engine::vec3 freshScale(const engine::Transform& t) {
    return t.parent() ? freshScale(*t.parent()) * t.localScale() : t.localScale();
}

TEST_F(WorldTest, KeptWorldPlacementsAlwaysEqualFreshOnesWhateverMoves) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 6; ++i) objects.push_back(world->createObject("Node" + std::to_string(i)));
    std::mt19937 rng(20);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::uniform_int_distribution<std::size_t> pick(0, objects.size() - 1);
    std::uniform_int_distribution<int> what(0, 8);
    const auto vec = [&] { return engine::vec3(value(rng), value(rng), value(rng)); };
    for (int step = 0; step < 400; ++step) {
        engine::Transform& t = objects[pick(rng)]->transform();
        switch (what(rng)) {
            case 0: t.setLocalPosition(vec()); break;
            case 1: t.setLocalEulerAngles(vec() * 90.0f); break;
            case 2: t.setLocalScale(glm::abs(vec()) + 0.5f); break;
            case 3: t.setPosition(vec()); break;
            case 4: t.setRotation(engine::quatFromEuler(vec() * 90.0f)); break;
            case 5: t.translate(vec(), step % 2 ? engine::Space::Self : engine::Space::World); break;
            case 6: t.rotate(vec() * 30.0f, step % 2 ? engine::Space::Self : engine::Space::World); break;
            case 7: t.setParent(&objects[pick(rng)]->transform(), step % 3 != 0); break;  // own subtree refused
            default: t.setParent(nullptr); break;
        }
        // Read some placements between the moves, so that some are kept and some go stale.
        if (step % 3 == 0) (void)objects[pick(rng)]->transform().position();
        if (step % 5 == 0) continue;
        for (GameObject* o : objects) {
            const engine::Transform& x = o->transform();
            ASSERT_EQ(x.localToWorldMatrix(), freshWorldMatrix(x)) << "step " << step << ", " << o->name();
            ASSERT_EQ(x.rotation(), freshRotation(x)) << "step " << step << ", " << o->name();
            ASSERT_EQ(x.lossyScale(), freshScale(x)) << "step " << step << ", " << o->name();
            ASSERT_EQ(x.position(), freshPosition(x)) << "step " << step << ", " << o->name();
        }
    }
    for (const auto& r : log.records())
        if (r.level != engine::LogLevel::Info) {
            EXPECT_THAT(r.message, testing::HasSubstr("under its own descendant"));
        }
}

// A child whose world value was read while nothing of its parent's was kept yet must still see the
// parent's next change: each world value read alone, then each kind of change of the parent.
TEST_F(WorldTest, AChildsKeptPlacementFollowsAParentThatKeptNothing) {
    using Read = std::function<void(const engine::Transform&)>;
    const std::vector<std::pair<const char*, Read>> reads = {
        {"rotation", [](const engine::Transform& t) { (void)t.rotation(); }},
        {"scale", [](const engine::Transform& t) { (void)t.lossyScale(); }},
        {"position", [](const engine::Transform& t) { (void)t.position(); }},
    };
    using Change = std::function<void(engine::Transform&)>;
    const std::vector<std::pair<const char*, Change>> changes = {
        {"turned", [](engine::Transform& t) { t.setLocalEulerAngles(engine::vec3(0.0f, 90.0f, 0.0f)); }},
        {"scaled", [](engine::Transform& t) { t.setLocalScale(engine::vec3(2.0f, 3.0f, 4.0f)); }},
        {"moved", [](engine::Transform& t) { t.setLocalPosition(engine::vec3(1.0f, 2.0f, 3.0f)); }},
    };
    for (const auto& [readName, read] : reads)
        for (const auto& [changeName, change] : changes) {
            GameObject* parent = world->createObject("Parent");
            GameObject* child = world->createObject("Child", parent);
            engine::Transform& c = child->transform();
            c.setLocalPosition(engine::vec3(0.0f, 0.0f, 1.0f));
            c.setLocalScale(engine::vec3(0.5f));
            read(c);
            read(c);
            change(parent->transform());
            EXPECT_EQ(c.rotation(), freshRotation(c)) << readName << " read, parent " << changeName;
            EXPECT_EQ(c.lossyScale(), freshScale(c)) << readName << " read, parent " << changeName;
            EXPECT_EQ(c.position(), freshPosition(c)) << readName << " read, parent " << changeName;
            EXPECT_EQ(c.localToWorldMatrix(), freshWorldMatrix(c)) << readName << " read, parent " << changeName;
        }
}

}  // namespace
