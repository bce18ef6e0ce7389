// The on-screen joystick: the pad and knob following the touch, the clamped output, the rest
// places, the clinch rule, and a joystick without a touch area.
#include <gmock/gmock.h>

#include <functional>

#include "engine/ui/ui.h"
#include "game/fight/LeftAndroidController.h"
#include "tests/support/match_fixture.h"

namespace {

using engine::GameObject;
using engine::PointerPhase;
using engine::vec2;
using engine::vec3;
using game::LeftAndroidController;
using testing_support::MatchTest;
using testing_support::WorldTest;

// The joystick of the match's HUD, as the scene builds it, set up for the test before the first
// frame: its controls group scaled by `groupScale` about its bottom-left corner, the pad and the
// knob scaled by 1.2 and 0.8 on a touch, and the rest marks moved away from the pad and the knob
// for start to bring them back.
class JoystickTest : public MatchTest {
protected:
    JoystickTest() { opponentFights = false; }  // nobody but the test moves the fighters
    // The lambda's edits go in while the match is loading, so the controller's start already sees
    // the changed marks and scale factors. Each call refills the six pointers below, which is why
    // a test that asks for a fresh world must call this again before touching any of them.
    void build(float groupScale = 1.0f) {
        loadMatch([&] {
            stick = LeftAndroidController::LeftController.get();
            touchArea = &stick->gameObject();
            pad = stick->JoyStickBackground.get();
            knob = stick->JoyStick.get();
            GameObject* controls = world->find("MobileControlOBJ");
            controls->getComponent<engine::RectTransform>()->pivot = vec2(0.0f);
            controls->transform().setLocalScale(vec3(groupScale));
            stick->JoyStickB->getComponent<engine::RectTransform>()->anchoredPosition = {20, 20};
            stick->joys->getComponent<engine::RectTransform>()->anchoredPosition = {40, 20};
            stick->JoyStickBackgroundScaleFactor = 1.2f;
            stick->JoyStickScaleFactor = 0.8f;
        });
        player = cm().freePlayer();
        enemy = cm().freeEnemy();
    }
    static vec2 xy(vec3 v) { return {v.x, v.y}; }
    vec2 centreOf(const GameObject* o) const { return xy(game::canvasPositionOf(*o)); }

    // Plain pointers into the current world, which owns the objects. This one is the stick's own
    // object, separate from the pad and knob, so hiding those two leaves it able to take touches.
    GameObject* touchArea = nullptr;
    LeftAndroidController* stick = nullptr;
    GameObject* pad = nullptr;
    GameObject* knob = nullptr;
    GameObject* player = nullptr;
    GameObject* enemy = nullptr;
};

// A joystick on an object that lacks a touch area, made the way `area` says, under a canvas; its
// pad and knob are pictures that take touches, at (190, 170) of the canvas.
class BareJoystickTest : public WorldTest {
protected:
    // `area` runs before the joystick is added, so whatever it puts on the object is already there
    // when the controller first looks for its touch area. The one frame at the end gives the
    // controller time to start.
    void build(const std::function<void(GameObject&)>& area) {
        world->build([&] {
            GameObject* hud = world->createObject("HUD");
            hud->addComponent<engine::Canvas>();
            GameObject* o = world->createObject("LeftController", hud);
            area(*o);
            stick = o->addComponent<LeftAndroidController>();
            stick->JoyStickBackground = picture(o, "JoyStickBackground", 220);
            stick->JoyStick = picture(o, "JoyStick", 100);
        });
        frames(1);
    }
    // The image makes the picture touchable. A press at (200, 200) is 10 and 30 units from its
    // place, inside both the 220 pad and the 100 knob, so the finger does land on something.
    GameObject* picture(GameObject* parent, const char* name, float size) {
        GameObject* o = world->createObject(name, parent);
        o->addComponent<engine::RectTransform>()->place(vec2(0.0f), {190, 170}, vec2(size));
        o->addComponent<engine::Image>();
        return o;
    }
    LeftAndroidController* stick = nullptr;
};

// Within a hundredth of a canvas unit (widget positions) unless told otherwise (outputs).
void expectNear(vec2 got, vec2 want, const std::string& what, float tolerance = 0.01f) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

TEST_F(JoystickTest, StartTakesTheRestPlacesAndSetsTheScales) {
    build();
    EXPECT_TRUE(stick->enabled());
    EXPECT_EQ(LeftAndroidController::LeftController.get(), stick);
    EXPECT_TRUE(LeftAndroidController::idle());
    // Both marks were set to (20, 20) and (40, 20) by the build, so finding them here proves that
    // start moved them.
    expectNear(centreOf(stick->JoyStickB.get()), {190, 170}, "pad rest mark");
    expectNear(centreOf(stick->joys.get()), {190, 170}, "knob rest mark");
    // No touch has been sent yet: the scale factors are on the pictures as soon as the joystick
    // has started.
    EXPECT_EQ(pad->transform().localScale(), vec3(1.2f));
    EXPECT_EQ(knob->transform().localScale(), vec3(0.8f));
}

TEST_F(JoystickTest, KnobFollowsTheDragWithinReachAndTheOutputNeverExceedsOne) {
    struct Case {
        const char* label;
        vec2 drag;
        vec2 knob;
        vec2 output;
    };
    // Away from the rest place at (190, 170), so the pad and knob have to move to end up under the
    // finger.
    const vec2 down{200, 200};
    // The reach is 90 canvas units, and the output is the knob's offset from the down point
    // divided by it. Dragging to (500, 600) is an offset of (300, 400), length 500, direction
    // (0.6, 0.8): the knob stops at 200 + 54 and 200 + 72, and the output is that direction at
    // full length.
    const Case cases[] = {
        {"inside, to the right", {240, 200}, {240, 200}, {40.0f / 90, 0}},
        {"inside, on a diagonal", {230, 240}, {230, 240}, {30.0f / 90, 40.0f / 90}},
        {"beyond reach: held at the rim", {500, 200}, {290, 200}, {1, 0}},
        {"beyond reach on a diagonal", {500, 600}, {254, 272}, {0.6f, 0.8f}},
        {"beyond reach down and left", {100, 100}, {200 - 63.6396f, 200 - 63.6396f}, {-0.70711f, -0.70711f}},
        {"back on the down point", {200, 200}, {200, 200}, {0, 0}},
    };
    // The same on a HUD whose controls group is scaled: the widgets still land under the finger.
    for (const float scale : {1.0f, 2.0f}) {
        freshWorld();
        build(scale);
        // Read before the first touch and once per scale, because scaling the group about its
        // corner shifts where the widgets rest.
        const vec2 padRest = centreOf(pad);
        const vec2 knobRest = centreOf(knob);
        for (const Case& c : cases) {
            const std::string label = std::string(c.label) + " at scale " + std::to_string(scale);
            pointer(PointerPhase::Down, down);
            expectNear(centreOf(pad), down, label + ": pad under the finger");
            expectNear(centreOf(knob), down, label + ": knob under the finger");
            EXPECT_EQ(stick->PointerDownPosition, vec3(down, 0.0f)) << label;
            // The push is measured from the down point and not from the rest place, so pressing
            // alone gives nothing, although the finger is 10 and 30 units off the rest centre.
            EXPECT_EQ(stick->FinalDirection, vec3(0.0f)) << label;

            pointer(PointerPhase::Drag, c.drag);
            expectNear(centreOf(knob), c.knob, label + ": knob");
            expectNear(centreOf(pad), down, label + ": the pad stays");
            expectNear(xy(stick->FinalDirection), c.output, label + ": output", 1e-4f);
            EXPECT_EQ(stick->FinalDirection.z, 0.0f) << label;
            // The small allowance is for float rounding when a long drag is cut to length one.
            EXPECT_LE(glm::length(stick->FinalDirection), 1.0f + 1e-5f) << label;
            // The drag position keeps the raw finger position even where the knob is held at the
            // rim.
            EXPECT_EQ(stick->PointerDragPosition, vec3(c.drag, 0.0f)) << label;

            pointer(PointerPhase::Up, c.drag);
            EXPECT_EQ(stick->FinalDirection, vec3(0.0f)) << label;
            EXPECT_TRUE(LeftAndroidController::idle()) << label;
            expectNear(centreOf(pad), padRest, label + ": pad back at rest");
            expectNear(centreOf(knob), knobRest, label + ": knob back at rest");
            EXPECT_TRUE(pad->activeSelf() && knob->activeSelf()) << label << ": both stay shown";
        }
    }
}

TEST_F(JoystickTest, DraggingInAClinchLeavesTheOutputAsItWas) {
    build();
    pointer(PointerPhase::Down, {200, 200});
    pointer(PointerPhase::Drag, {245, 200});
    // 45 units of the 90 reach. This value, and the knob's place read next, are what the blocked
    // drags below must leave alone.
    ASSERT_NEAR(stick->FinalDirection.x, 0.5f, 1e-5f);
    const vec2 knobBefore = centreOf(knob);

    struct Case {
        float gap;
        bool steers;
    };
    // The limit lies between 0.4 and 0.45 metres of distance between the fighters, with 0.4 itself
    // still blocked. The steering case has to stay last: one press spans the three cases, and once
    // a drag gets through, the earlier output and knob place are gone.
    for (const Case c : {Case{0.3f, false}, Case{0.4f, false}, Case{0.45f, true}}) {
        player->transform().setPosition({0.0f, 0.0f, 0.0f});
        enemy->transform().setPosition({0.0f, 0.0f, c.gap});
        // Straight up by the full reach, so a drag that slipped through would turn the output from
        // (0.5, 0) to (0, 1).
        pointer(PointerPhase::Drag, {200, 290});
        if (c.steers) {
            EXPECT_NEAR(stick->FinalDirection.y, 1.0f, 1e-5f) << c.gap;
            expectNear(centreOf(knob), {200, 290}, "knob");
        } else {
            EXPECT_NEAR(stick->FinalDirection.x, 0.5f, 1e-5f) << c.gap;
            EXPECT_EQ(stick->FinalDirection.y, 0.0f) << c.gap;
            expectNear(centreOf(knob), knobBefore, "knob in a clinch");
            // A blocked drag is not even recorded: the last position is still that of the drag
            // before the clinch.
            EXPECT_EQ(stick->PointerDragPosition, vec3(245, 200, 0)) << c.gap;
        }
    }
    pointer(PointerPhase::Up, {200, 290});
    EXPECT_EQ(stick->FinalDirection, vec3(0.0f)) << "letting go zeroes it, clinch or not";
}

TEST_F(BareJoystickTest, WithoutATouchAreaItSwitchesItselfOffAndNamesItsObject) {
    struct Case {
        const char* label;
        std::function<void(GameObject&)> area;
    };
    const Case cases[] = {
        {"no rect", [](GameObject& o) { o.addComponent<engine::Image>(); }},
        {"no graphic",
         [](GameObject& o) {
             // The rect covers both touches sent below, so a missing graphic is what disqualifies
             // it, not its size.
             o.addComponent<engine::RectTransform>()->place(vec2(0.0f), vec2(0.0f), {520, 400}, vec2(0.0f));
         }},
        {"a graphic that takes no touches",
         [](GameObject& o) {
             o.addComponent<engine::RectTransform>()->place(vec2(0.0f), vec2(0.0f), {520, 400}, vec2(0.0f));
             o.addComponent<engine::Text>();
         }},
    };
    for (const Case& c : cases) {
        freshWorld();
        // Cleared before the build, as the warning is logged while the joystick starts; otherwise
        // an earlier case's warning could satisfy the check.
        log.clear();
        build(c.area);
        EXPECT_FALSE(stick->enabled()) << c.label;
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "\"LeftController\"")) << c.label;
        pointer(PointerPhase::Down, {200, 200});
        // On a working joystick this would give 80 / 90, about 0.89 to the right, so a zero output
        // shows that the touch was ignored.
        pointer(PointerPhase::Drag, {280, 200});
        EXPECT_EQ(stick->FinalDirection, vec3(0.0f)) << c.label;
        EXPECT_TRUE(LeftAndroidController::idle()) << c.label;
    }
}

TEST_F(JoystickTest, HidingOrLosingTheJoystickEndsItsPush) {
    build();
    // The operation is looked up by its name as text, so the compiler will not catch a rename.
    ASSERT_TRUE(stick->callOperation("JoyStickEnabler", false));
    EXPECT_FALSE(pad->activeSelf());
    EXPECT_FALSE(knob->activeSelf());
    pointer(PointerPhase::Down, {200, 200});
    EXPECT_TRUE(pad->activeSelf() && knob->activeSelf()) << "a touch shows them again";
    pointer(PointerPhase::Drag, {260, 200});
    // There must be a push of 60 / 90 at this point, or the zero checks that follow would prove
    // nothing.
    ASSERT_FALSE(LeftAndroidController::idle());

    // No release is sent: switching the object off has to end the push by itself.
    touchArea->setActive(false);
    EXPECT_EQ(stick->FinalDirection, vec3(0.0f)) << "a hidden joystick pushes nothing";
    EXPECT_TRUE(LeftAndroidController::idle());

    touchArea->setActive(true);
    world->destroy(touchArea);
    // Lets the destruction finish before the shared reference is read. From here `stick` points at
    // a destroyed component, so the checks go through the static members, and idle() has to answer
    // with no joystick present.
    frames(1);
    EXPECT_FALSE(LeftAndroidController::LeftController);
    EXPECT_TRUE(LeftAndroidController::idle());
}

}  // namespace
