// The order in which a component's hooks run, across activation, enabling and destruction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/world_fixture.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing_support::HookRecorder;
using testing_support::WorldTest;

namespace {

// Destroys its target during its own update.
class Destroyer : public Component {
public:
    // Not owned. Null means there is nothing to kill; update clears it after one use, so the
    // victim, gone by the end of that frame, is not reached through a dead pointer in the next.
    GameObject* target = nullptr;
    void update() override {
        if (target) world().destroy(target);
        target = nullptr;
    }
};

// Throws in every frame it is updated, so a test can see what the frame does with an exception
// that leaves a hook.
class Thrower : public Component {
public:
    void update() override { throw std::runtime_error("boom"); }
};

// One row of the table. While it drives the world, run also pushes markers that begin with "--"
// into the journal, so the expected list shows which step brought on which hook.
struct LifecycleCase {
    const char* name;
    // Builds the objects, then runs the test's frames; returns nothing, writes the journal.
    std::function<void(engine::World&, std::vector<std::string>&)> run;
    // The whole journal in exact order, markers included, but without fixedUpdate entries, which
    // are filtered out before the comparison.
    std::vector<std::string> expected;
};

// Call this inside a world build. There awake waits until the build ends, so journal and label are
// set before the first hook runs; outside a build awake would run within addComponent, before
// there is a journal to write to.
HookRecorder* recorder(GameObject* o, std::vector<std::string>& journal, std::string label) {
    auto* r = o->addComponent<HookRecorder>();
    r->journal = &journal;
    r->label = std::move(label);
    return r;
}

// Leaves out fixed-step entries, so the expected lists need not say how many fixed steps a frame
// took. The match is anywhere in the entry, so a label holding that word would be dropped too.
std::vector<std::string> withoutFixed(const std::vector<std::string>& j) {
    std::vector<std::string> out;
    for (const auto& e : j)
        if (e.find("fixedUpdate") == std::string::npos) out.push_back(e);
    return out;
}

class LifecycleOrder : public WorldTest, public testing::WithParamInterface<LifecycleCase> {};

// Each row runs as a test of its own, with a new fixture and so its own world, journal and log.
TEST_P(LifecycleOrder, HooksRunInTheEngineOrder) {
    GetParam().run(*world, journal);
    EXPECT_THAT(withoutFixed(journal), ElementsAreArray(GetParam().expected));
    // A hook that throws is logged as an error and the frame goes on, so the order alone could
    // look right; this check catches that.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// The last argument makes each row's name part of the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, LifecycleOrder,
    testing::Values(
        LifecycleCase{"CreatedActive",
                      [](engine::World& w, std::vector<std::string>& j) {
                          // awake and onEnable come before "--frame" because they run as the build
                          // ends; start waits for the first frame and comes just ahead of the
                          // first update.
                          w.build([&] { recorder(w.createObject("a"), j, "a"); });
                          j.push_back("--frame");
                          w.runFrames(1);
                      },
                      {"a.awake", "a.onEnable", "--frame", "a.start", "a.update", "a.lateUpdate"}},
        LifecycleCase{"CreatedInactive",
                      [](engine::World& w, std::vector<std::string>& j) {
                          w.build([&] {
                              auto* o = w.createObject("a");
                              recorder(o, j, "a");
                              // Switched off before the build ends, so the object is never active
                              // when its awake would be due. Three frames later the journal is
                              // still empty.
                              o->setActive(false);
                          });
                          w.runFrames(3);
                      },
                      {}},
        LifecycleCase{"ActivatedLater",
                      [](engine::World& w, std::vector<std::string>& j) {
                          GameObject* o = nullptr;
                          w.build([&] {
                              o = w.createObject("a");
                              recorder(o, j, "a");
                              o->setActive(false);
                          });
                          w.runFrames(2);
                          j.push_back("--activate");
                          // The first activation brings the awake that was held back, then
                          // onEnable; start follows in the next frame, as for an object created
                          // active.
                          o->setActive(true);
                          w.runFrames(1);
                          j.push_back("--deactivate");
                          o->setActive(false);
                          w.runFrames(1);
                          j.push_back("--again");
                          // awake and start run once in a component's life, so the second
                          // activation gives onEnable and then goes straight to update.
                          o->setActive(true);
                          w.runFrames(1);
                      },
                      {"--activate", "a.awake", "a.onEnable", "a.start", "a.update", "a.lateUpdate", "--deactivate",
                       "a.onDisable", "--again", "a.onEnable", "a.update", "a.lateUpdate"}},
        LifecycleCase{"DisabledComponent",
                      [](engine::World& w, std::vector<std::string>& j) {
                          HookRecorder* r = nullptr;
                          w.build([&] {
                              r = recorder(w.createObject("a"), j, "a");
                              // awake depends on the object being active, not on the component
                              // being enabled, so "a.awake" still comes. onEnable and start wait
                              // for the switch below.
                              r->setEnabled(false);
                          });
                          w.runFrames(2);
                          j.push_back("--enable");
                          r->setEnabled(true);
                          w.runFrames(1);
                      },
                      {"a.awake", "--enable", "a.onEnable", "a.start", "a.update", "a.lateUpdate"}},
        LifecycleCase{"ChildOfInactiveParent",
                      [](engine::World& w, std::vector<std::string>& j) {
                          GameObject* parent = nullptr;
                          w.build([&] {
                              parent = w.createObject("p");
                              parent->setActive(false);
                              // The child is not switched off itself; its parent's state alone
                              // holds back its hooks.
                              recorder(w.createObject("c", parent), j, "c");
                          });
                          w.runFrames(1);
                          j.push_back("--parent on");
                          // No frame runs after this, so the awake and onEnable expected must
                          // happen inside setActive itself, and start is not in the list.
                          parent->setActive(true);
                      },
                      {"--parent on", "c.awake", "c.onEnable"}},
        LifecycleCase{"DestroyedMidFrame",
                      [](engine::World& w, std::vector<std::string>& j) {
                          Destroyer* d = nullptr;
                          GameObject* victim = nullptr;
                          w.build([&] {
                              // The killer is made before the victim. In the frame of the kill the
                              // victim gets no update, only onDisable and onDestroy, so an object
                              // marked for destruction misses the updates still to come.
                              d = w.createObject("killer")->addComponent<Destroyer>();
                              victim = w.createObject("victim");
                              recorder(victim, j, "v");
                          });
                          w.runFrames(1);
                          j.push_back("--kill");
                          d->target = victim;
                          // The second frame shows that nothing more reaches the victim and that
                          // its closing hooks are not run twice.
                          w.runFrames(2);
                      },
                      {"v.awake", "v.onEnable", "v.start", "v.update", "v.lateUpdate", "--kill", "v.onDisable",
                       "v.onDestroy"}}),
    [](const testing::TestParamInfo<LifecycleCase>& p) { return p.param.name; });

TEST_F(WorldTest, AddComponentOutsideABuildWakesAtOnceAndInsideABuildAfterFieldsAreSet) {
    struct Reader : Component {
        int field = 0;
        // -1 means awake has not run. It differs from both values field can have, 0 and 5, so the
        // three outcomes can be told apart.
        int seenAtAwake = -1;
        void awake() override { seenAtAwake = field; }
    };
    // awake runs before addComponent returns, so it sees the field's initial 0, and the 5 set on
    // the next line comes too late.
    auto* outside = world->createObject("o")->addComponent<Reader>();
    outside->field = 5;
    EXPECT_EQ(outside->seenAtAwake, 0);

    Reader* inside = nullptr;
    world->build([&] {
        inside = world->createObject("i")->addComponent<Reader>();
        inside->field = 5;
        EXPECT_EQ(inside->seenAtAwake, -1);
    });
    // awake ran when the build ended, after the field was set, so it saw 5.
    EXPECT_EQ(inside->seenAtAwake, 5);
}

TEST_F(WorldTest, DestroyedObjectAndItsChildrenGoAtTheEndOfTheFrame) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    world->build([&] {
        parent = world->createObject("p");
        child = world->createObject("c", parent);
        // Only the child records, so the hooks in the journal show that destroying the parent
        // reaches down to it.
        recorder(child, journal, "c");
    });
    // A Ref turns false once its object is gone, while the raw pointers would dangle after the
    // frame and must not be used then.
    Ref<GameObject> parentRef(parent), childRef(child);
    world->destroy(parent);
    EXPECT_TRUE(parentRef) << "still there until the frame ends";
    EXPECT_EQ(world->find("p"), nullptr) << "but no longer found";
    frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    // Destroyed before its first full frame, the child has no start or update, yet onDisable and
    // onDestroy still pair with onEnable and awake.
    EXPECT_THAT(journal, ElementsAre("c.awake", "c.onEnable", "c.onDisable", "c.onDestroy"));
    EXPECT_EQ(world->objectCount(), 0u);
}

TEST_F(WorldTest, DelayedDestroyWaitsForScaledTime) {
    GameObject* o = world->createObject("o");
    Ref<GameObject> ref(o);
    world->destroy(o, 0.5f);
    // 0.45 seconds is short of the 0.5 delay and 0.55 in all is past it. The margin on both sides
    // keeps the test from hanging on the exact frame in which the delay runs out.
    seconds(0.45);
    EXPECT_TRUE(ref);
    seconds(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(WorldTest, ExceptionEscapingAHookIsLoggedAndTheFrameGoesOn) {
    world->build([&] {
        world->createObject("bad")->addComponent<Thrower>();
        recorder(world->createObject("good"), journal, "g");
    });
    frames(2);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Exception in Thrower.update on \"bad\": boom"));
    // Two frames give two updates of the good object, so the exception costs neither the other
    // object's update nor the next frame.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "g.update"), 2);
}

TEST_F(WorldTest, ParentingUnderOwnDescendantIsRefused) {
    GameObject* a = world->createObject("a");
    GameObject* b = world->createObject("b", a);
    // b is already under a, so this would close a loop in which a walk up the parents never ends.
    // The call leaves both links as they were and logs an error.
    a->transform().setParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(b->transform().parent(), &a->transform());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "own descendant"));
}

TEST_F(WorldTest, FindSeesActiveObjectsOnlyAndTagsAndPaths) {
    GameObject* panel = world->createObject("panel");
    GameObject* button = world->createObject("button", panel);
    button->setTag("GameSettings");
    EXPECT_EQ(world->find("panel/button"), button);
    EXPECT_EQ(world->findWithTag("GameSettings"), button);
    // The button's own switch is untouched; it is inactive through its parent, and that is enough
    // to hide it from look-ups by name and by tag.
    panel->setActive(false);
    EXPECT_EQ(world->find("button"), nullptr);
    EXPECT_EQ(world->findWithTag("GameSettings"), nullptr);
    EXPECT_EQ(world->findIncludingInactive("button"), button);
}

TEST_F(WorldTest, FindByNameFollowsRenamesAndTheOrderObjectsWereMadeIn) {
    GameObject* first = world->createObject("Ring");
    GameObject* second = world->createObject("Ring");
    GameObject* third = world->createObject("Rope");
    // Two objects share the name, and the one made first is the answer.
    EXPECT_EQ(world->find("Ring"), first);
    first->setName("Apron");
    EXPECT_EQ(world->find("Ring"), second);
    EXPECT_EQ(world->find("Apron"), first);
    // Back under its old name it is the older one again, whatever order the names came in.
    third->setName("Ring");
    first->setName("Ring");
    EXPECT_EQ(world->find("Ring"), first);
    // A rename must take the old name out of the look-up as well as put the new one in.
    EXPECT_EQ(world->find("Apron"), nullptr);
    EXPECT_EQ(world->find("Rope"), nullptr);
    first->setActive(false);
    // With the oldest inactive, the answer passes to the next oldest, second, not to third, which
    // only took the name later.
    EXPECT_EQ(world->find("Ring"), second);
    EXPECT_EQ(world->findIncludingInactive("Ring"), first);
    world->destroy(second);
    EXPECT_EQ(world->find("Ring"), third) << "asked to go, it is not found any more";
    world->runFrames(1);
    world->destroy(first);
    world->destroy(third);
    world->runFrames(1);
    EXPECT_EQ(world->findIncludingInactive("Ring"), nullptr);
    // Every earlier holder of the name is gone, and what they left behind must not hide a new one.
    GameObject* again = world->createObject("Ring");
    EXPECT_EQ(world->find("Ring"), again);
}

}  // namespace

namespace {

TEST_F(WorldTest, InstantiatedTemplateIsBuiltWholeBeforeItsComponentsWake) {
    struct Music : Component {
        int track = -1;
        // Three outcomes can be told apart: -2 if awake never ran, -1 if it ran before the track
        // was set, 3 if it ran after the whole template was built.
        int trackAtAwake = -2;
        void awake() override { trackAtAwake = track; }
    };
    const engine::Prefab musicTemplate{"MenuMusic", [](GameObject& o) {
                                           o.setTag("MainMenuSound");
                                           o.addComponent<Music>()->track = 3;
                                           // The recorder is here only to be found on a child; it
                                           // is given no journal.
                                           o.world().createObject("speaker", &o)->addComponent<HookRecorder>();
                                       }};
    GameObject* a = world->instantiate(musicTemplate);
    GameObject* b = world->instantiate(musicTemplate);
    EXPECT_EQ(a->name(), "MenuMusic(Clone)");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getComponent<Music>()->trackAtAwake, 3);
    // Both copies carry the tag, and the one made first is returned.
    EXPECT_EQ(world->findWithTag("MainMenuSound"), a);
    EXPECT_NE(a->transform().find("speaker"), nullptr);
    EXPECT_NE(a->getComponentInChildren<HookRecorder>(), nullptr);
}

}  // namespace

namespace {

// Switching a parent off and on reaches every child once, in order, however many it has.
class ManyChildren : public WorldTest, public testing::WithParamInterface<int> {};

TEST_P(ManyChildren, SwitchingTheParentReachesEveryChildInOrder) {
    const int count = GetParam();
    GameObject* parent = world->createObject("ring");
    std::vector<std::string> hooks, disabled, enabled;
    std::vector<HookRecorder*> recorders;
    for (int i = 0; i < count; ++i) {
        // Outside a build, awake and onEnable run within addComponent, before the journal is set,
        // so they are not written to hooks.
        auto* r = world->createObject("seat", parent)->addComponent<HookRecorder>();
        r->journal = &hooks;
        r->label = std::to_string(i);
        recorders.push_back(r);
        disabled.push_back(r->label + ".onDisable");
        enabled.push_back(r->label + ".onEnable");
    }
    frames(1);
    // Drops what the frame wrote, start and update among them, so that only the hooks of the
    // switch are compared.
    hooks.clear();
    parent->setActive(false);
    EXPECT_THAT(hooks, ElementsAreArray(disabled));
    hooks.clear();
    parent->setActive(true);
    EXPECT_THAT(hooks, ElementsAreArray(enabled));
    for (HookRecorder* r : recorders) r->journal = nullptr;  // the world goes after this journal
}

// The expected lists are built from the count, so another count can be added here with no other
// change.
INSTANTIATE_TEST_SUITE_P(Counts, ManyChildren, testing::Values(3, 32, 33, 50));

}  // namespace
