// What playing a run again rests on in the engine: the digest of the world's state, the digest of
// the random numbers, and the input queue telling an observer what came from outside the frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/core/state_hash.h"
#include "tests/support/world_fixture.h"

using engine::vec3;
using testing_support::WorldTest;

namespace {

// Checks that a digest of the world, the random generator or the saved keys is equal for equal
// state and differs when something that matters differs, and that the input queue reports outside
// events only. The world tests build the small scene below, take its digest, then compare it with
// that of a fresh world built and stepped alike. The generator and store tests compare bare
// objects side by side. The input test steps frames and reads what the observer noted.
class StateHashTest : public WorldTest {
protected:
    // A small scene: a ring with a fighter on it and a hidden prop, some frames in, a key saved.
    void buildScene() {
        engine::GameObject* ring = world->createObject("Ring");
        engine::GameObject* fighter = world->createObject("Player0", ring);
        fighter->transform().setLocalPosition({1.0f, 0.0f, 2.0f});
        engine::GameObject* prop = world->createObject("Chair");
        // Hidden, so the case that shows it again has to look it up with findIncludingInactive.
        prop->setActive(false);
        world->prefs().setInt("Coins", 300);
        frames(3);
    }
};

TEST_F(StateHashTest, TheSameWorldAfterTheSameFramesGivesTheSameDigest) {
    buildScene();
    const std::uint64_t first = engine::worldStateHash(*world);
    // Hashing twice with no frame between would give two values if taking the digest altered the
    // state it covers.
    EXPECT_EQ(engine::worldStateHash(*world), first) << "taking the digest changes nothing";
    EXPECT_EQ(engine::hashText(first).size(), 16u);

    // A second world built and stepped the same way.
    freshWorld();
    buildScene();
    EXPECT_EQ(engine::worldStateHash(*world), first);
}

TEST_F(StateHashTest, EachThingThatMattersChangesTheDigest) {
    struct Change {
        const char* what;
        std::function<void(engine::World&)> make;
    };
    const Change changes[] = {
        {"a position moved by the last bit of a float",
         [](engine::World& w) {
             engine::Transform& t = w.find("Player0")->transform();
             vec3 p = t.localPosition();
             // The smallest step a float can make: from 1.0 it goes to about 1.00000012. A digest
             // that rounded positions would miss it.
             p.x = std::nextafter(p.x, 2.0f);
             t.setLocalPosition(p);
         }},
        {"a rotation", [](engine::World& w) { w.find("Player0")->transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f}); }},
        {"a scale", [](engine::World& w) { w.find("Ring")->transform().setLocalScale({2.0f, 1.0f, 1.0f}); }},
        {"an object shown", [](engine::World& w) { w.findIncludingInactive("Chair")->setActive(true); }},
        {"an object renamed", [](engine::World& w) { w.find("Ring")->setName("Ring2"); }},
        {"an object made", [](engine::World& w) { w.createObject("Table"); }},
        {"an object destroyed", [](engine::World& w) { w.destroy(w.find("Ring")); }},
        {"a saved key written", [](engine::World& w) { w.prefs().setInt("Coins", 301); }},
        {"a saved key turned from a number to text", [](engine::World& w) { w.prefs().setString("Coins", "300"); }},
        {"a random number drawn", [](engine::World& w) { (void)w.random().range(0, 10); }},
        {"a draw scripted", [](engine::World& w) { w.random().script({1.0}); }},
        {"the time scale", [](engine::World& w) { w.time().timeScale = 0.5f; }},
        {"one frame more", [](engine::World& w) { w.runFrames(1); }},
    };
    buildScene();
    const std::uint64_t before = engine::worldStateHash(*world);
    // Starts with the unchanged digest, so a change that has no effect also fails the insert
    // below.
    std::set<std::uint64_t> seen{before};
    for (const Change& c : changes) {
        // Every change gets its own fresh scene; otherwise their effects would add up and a change
        // that does nothing could hide behind an earlier one.
        freshWorld();
        buildScene();
        // An ASSERT, since a difference found after the change proves nothing if the rebuilt scene
        // already differed before it.
        ASSERT_EQ(engine::worldStateHash(*world), before) << "the scene is rebuilt the same before " << c.what;
        c.make(*world);
        const std::uint64_t after = engine::worldStateHash(*world);
        EXPECT_NE(after, before) << c.what;
        // insert returns false in second when the digest is already in the set, which means two
        // different changes cannot be told apart.
        EXPECT_TRUE(seen.insert(after).second) << c.what << " gives the digest of another change";
    }
}

TEST_F(StateHashTest, TheRandomDigestFollowsTheGeneratorAndLeavesItAsItWas) {
    engine::Random a(7), b(7), c(8);
    EXPECT_EQ(a.stateDigest(), b.stateDigest());
    EXPECT_NE(a.stateDigest(), c.stateDigest());
    // Reading the digest draws nothing: the two generators go on drawing the same numbers.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
    (void)a.range(0, 1000);
    // Here a has made six draws and b five; the sixth draw of b below brings them level again.
    EXPECT_NE(a.stateDigest(), b.stateDigest()) << "one more draw";
    (void)b.range(0, 1000);
    EXPECT_EQ(a.stateDigest(), b.stateDigest());
    b.script({3.0});
    EXPECT_NE(a.stateDigest(), b.stateDigest()) << "a scripted draw still waiting";
    // The scripted 3 is returned in place of a generated number. The digests agree again
    // afterwards although a drew nothing, so a scripted draw does not move the generator on.
    EXPECT_EQ(b.range(0, 10), 3);
    EXPECT_EQ(a.stateDigest(), b.stateDigest()) << "the scripted draw is used up";
}

TEST_F(StateHashTest, TheStoreDigestTellsStoresApartByKeyValueAndKind) {
    // The filled stores differ in one respect at a time: text has the key of one but holds "1" as
    // a string, and other has its number under a shorter key.
    engine::MemoryPrefs empty, one, same, text, other;
    one.setInt("Coins", 1);
    same.setInt("Coins", 1);
    text.setString("Coins", "1");
    other.setInt("Coin", 1);
    EXPECT_EQ(engine::prefsHash(one), engine::prefsHash(same));
    const std::set<std::uint64_t> digests{engine::prefsHash(empty), engine::prefsHash(one), engine::prefsHash(text),
                                          engine::prefsHash(other)};
    EXPECT_EQ(digests.size(), 4u);
}

// A widget that, like the desktop's keys, queues input of its own during the frame.
class PressesBack : public engine::Component {
public:
    void update() override {
        // Runs in the frame where the key goes down, so this press is queued while a frame is
        // under way and waits for the next one.
        if (world().input().getKeyDown("j")) world().input().queuePointer(engine::PointerPhase::Down, {10.0f, 20.0f}, 7);
    }
};

TEST_F(StateHashTest, TheInputObserverHearsOnlyWhatCameFromOutsideTheFrames) {
    world->createObject("Keys")->addComponent<PressesBack>();
    std::vector<std::string> told;
    world->input().setOutsideObserver([&](const std::vector<engine::Input::Queued>& events) {
        for (const auto& e : events)
            told.push_back(e.isKey ? "key " + e.key + (e.down ? " down" : " up")
                                   : "pointer " + std::to_string(e.pointer) + (e.isScroll ? " scroll" : ""));
    });
    world->input().queueKey("j", true);
    world->input().queueScroll({5.0f, 5.0f}, {0.0f, 60.0f});
    frames(1);
    // The component has queued its press for pointer 7 by now, but only the two events queued
    // before the frame are told.
    EXPECT_THAT(told, testing::ElementsAre("key j down", "pointer 0 scroll"));
    told.clear();
    // The press the component queued in that frame applies in this one, and is not told.
    frames(1);
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(world->input().pointerHeld()) << "the component's own press still reached the world";
    // Same pointer as the component's press, but queued by the test between frames: it ends the
    // hold and is told.
    world->input().queuePointer(engine::PointerPhase::Up, {10.0f, 20.0f}, 7);
    frames(1);
    EXPECT_THAT(told, testing::ElementsAre("pointer 7"));
    EXPECT_FALSE(world->input().pointerHeld());

    // An empty function takes the observer away; the key release queued next then has nobody to
    // report to.
    world->input().setOutsideObserver({});
    told.clear();
    world->input().queueKey("j", false);
    frames(1);
    EXPECT_TRUE(told.empty()) << "a cleared observer hears nothing";
}

}  // namespace
