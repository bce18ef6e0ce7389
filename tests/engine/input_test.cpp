// Keys, pointer routing to the top-most widget, and clicks by object name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/world_fixture.h"

using engine::Component;
using engine::PointerEvent;
using engine::vec2;
using testing_support::WorldTest;

namespace {

// A rectangle on the canvas that records what the pointer did to it.
class Pad : public Component, public engine::PointerTarget {
public:
    vec2 min{0.0f}, max{0.0f};
    int depth = 0;
    std::vector<std::string> events;

    bool hitTest(vec2 p) const override { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    vec2 pointerCenter() const override { return (min + max) * 0.5f; }
    int pointerDepth() const override { return depth; }
    void onPointerDown(const PointerEvent&) override { events.push_back("down"); }
    void onPointerDrag(const PointerEvent& e) override {
        events.push_back("drag " + std::to_string(static_cast<int>(e.delta.x)));
    }
    void onPointerUp(const PointerEvent&) override { events.push_back("up"); }
    void onPointerClick(const PointerEvent&) override { events.push_back("click"); }
};

class InputTest : public WorldTest {
protected:
    Pad* pad(const char* name, vec2 min, vec2 max, int depth = 0) {
        auto* p = world->createObject(name)->addComponent<Pad>();
        p->min = min;
        p->max = max;
        p->depth = depth;
        return p;
    }
};

TEST_F(InputTest, ClickByNameGoesThroughThePointerToTheTopMostWidget) {
    Pad* button = pad("playButton", {100, 100}, {200, 150});
    Pad* free = pad("settingsButton", {400, 100}, {500, 150});
    EXPECT_EQ(world->click("playButton"), "");
    EXPECT_TRUE(button->events.empty()) << "clicks are applied in the next frame's input phase";
    frames(1);
    EXPECT_THAT(button->events, testing::ElementsAre("down", "up", "click"));

    // A panel drawn over the button takes the touch instead, as it would for a finger.
    Pad* panel = pad("pausePanel", {0, 0}, {1280, 720}, 5);
    world->click("playButton");
    frames(1);
    EXPECT_THAT(panel->events, testing::ElementsAre("down", "up", "click"));
    EXPECT_EQ(button->events.size(), 3u);
    EXPECT_TRUE(free->events.empty());
}

// A pad that, when pressed, presses another place in turn (as the desktop keys press buttons).
class RelayPad : public Pad {
public:
    vec2 relayTo{0.0f};
    void onPointerDown(const PointerEvent& e) override {
        Pad::onPointerDown(e);
        world().input().queuePointer(engine::PointerPhase::Down, relayTo, 7);
        world().input().queuePointer(engine::PointerPhase::Up, relayTo, 7);
    }
};

TEST_F(InputTest, EventsQueuedWhileAFrameHandlesItsOwnArriveOnceInTheNextFrame) {
    auto* relay = world->createObject("relay")->addComponent<RelayPad>();
    relay->min = {0, 0};
    relay->max = {100, 100};
    relay->relayTo = {550, 550};
    Pad* target = pad("target", {500, 500}, {600, 600});
    std::vector<std::size_t> seenFromOutside;
    world->input().setOutsideObserver(
        [&](const std::vector<engine::Input::Queued>& events) { seenFromOutside.push_back(events.size()); });
    const struct {
        std::vector<std::string> relay, target;
    } frames_[] = {
        {{"down", "up", "click"}, {}},
        {{"down", "up", "click"}, {"down", "up", "click"}},
        {{"down", "up", "click"}, {"down", "up", "click"}},
    };
    world->click("relay");
    for (const auto& f : frames_) {
        SCOPED_TRACE(testing::PrintToString(f.target));
        frames(1);
        EXPECT_EQ(relay->events, f.relay);
        EXPECT_EQ(target->events, f.target);
    }
    EXPECT_THAT(seenFromOutside, testing::ElementsAre(2u)) << "only the outside click is told, once";
    world->input().setOutsideObserver({});
}

TEST_F(InputTest, ClickOnAMissingInactiveOrDeafObjectIsRefusedWithAReason) {
    pad("hidden", {0, 0}, {10, 10})->gameObject().setActive(false);
    world->createObject("label");
    EXPECT_EQ(world->click("nothing"), "no active object is named \"nothing\"");
    EXPECT_EQ(world->click("hidden"), "no active object is named \"hidden\"");
    EXPECT_EQ(world->click("label"), "\"label\" has no widget that takes clicks");
}

TEST_F(InputTest, DragGoesToThePressedWidgetAndReleaseElsewhereIsNoClick) {
    Pad* stick = pad("joystick", {0, 0}, {200, 200});
    world->input().queuePointer(engine::PointerPhase::Down, {100, 100});
    world->input().queuePointer(engine::PointerPhase::Drag, {150, 100});
    world->input().queuePointer(engine::PointerPhase::Drag, {600, 100});
    world->input().queuePointer(engine::PointerPhase::Up, {600, 100});
    frames(1);
    EXPECT_THAT(stick->events, testing::ElementsAre("down", "drag 50", "drag 500", "up"));
    EXPECT_FALSE(world->input().pointerHeld());
}

TEST_F(InputTest, KeyEdgesLastOneFrameAndTheHeldStateUntilRelease) {
    world->input().queueKey("space", true);
    frames(1);
    EXPECT_TRUE(world->input().getKeyDown("space"));
    EXPECT_TRUE(world->input().getKey("space"));
    frames(1);
    EXPECT_FALSE(world->input().getKeyDown("space"));
    EXPECT_TRUE(world->input().getKey("space"));
    world->input().queueKey("space", false);
    frames(1);
    EXPECT_TRUE(world->input().getKeyUp("space"));
    EXPECT_FALSE(world->input().getKey("space"));
}

// Records what the physics steps and the frames read of one key.
class KeyWatcher : public Component {
public:
    std::vector<std::string> steps, updates;
    void fixedUpdate() override { steps.push_back(read()); }
    void update() override { updates.push_back(read()); }

private:
    std::string read() const {
        const auto& in = world().input();
        return std::string(in.getKeyDown("j") ? "down" : "-") + (in.getKey("j") ? " held" : "");
    }
};

// At 60 frames a second and a 0.02 s step, one frame in six runs no step: a tap that falls in it
// must still reach the next step, once, and the frames' own reads stay per frame.
TEST_F(InputTest, APressBetweenTwoPhysicsStepsIsLatchedUntilAStepSawIt) {
    const struct {
        const char* name;
        std::vector<std::pair<int, bool>> events;  // (frame, down) queued before that frame
        std::vector<std::string> steps;
        std::vector<std::string> updates;
    } cases[] = {
        // Frame 0 runs no step: down and up both land in it.
        {"TapInsideAStepLessFrame", {{0, true}, {0, false}}, {"down held", "-", "-"}, {"down", "-", "-", "-"}},
        // Down in the step-less frame, up before the next frame's step.
        {"TapAcrossTwoFrames", {{0, true}, {1, false}}, {"down held", "-", "-"}, {"down held", "-", "-", "-"}},
        // Held on: the latch adds nothing.
        {"Held", {{0, true}}, {"down held", "- held", "- held"}, {"down held", "- held", "- held", "- held"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        auto* w = world->createObject("watcher")->addComponent<KeyWatcher>();
        frames(6);  // 0.1 s: five steps, so the accumulator is back where it started
        w->steps.clear();
        w->updates.clear();
        for (int f = 0; f < 4; ++f) {
            for (const auto& [frame, down] : c.events)
                if (frame == f) world->input().queueKey("j", down);
            frames(1);
        }
        EXPECT_EQ(w->steps, c.steps);
        EXPECT_EQ(w->updates, c.updates);
        world->input().queueKey("j", false);
        frames(1);
    }
}

TEST_F(InputTest, AxesAndButtonsReadOnlyWhatTheGamesMapNames) {
    world->input().queueKey("x", true);
    world->input().queueKey("left", true);
    frames(1);
    EXPECT_FALSE(world->input().getButton("Fire")) << "no map yet";
    EXPECT_EQ(world->input().getAxisRaw("Turn"), 0.0f);
    world->input().setMap({{{"Turn", {"left"}, {"right"}}}, {{"Fire", "x"}}});
    EXPECT_TRUE(world->input().getButton("Fire"));
    EXPECT_TRUE(world->input().getButtonDown("Fire")) << "still the frame it went down";
    EXPECT_EQ(world->input().getAxisRaw("Turn"), -1.0f);
    EXPECT_FALSE(world->input().getButton("x")) << "a key is not a button";
}

}  // namespace
