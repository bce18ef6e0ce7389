// The UI: rect layout, touch routing to the top-most widget, the widgets' behaviour, and the walk a
// renderer takes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/ui.h"
#include "tests/support/world_fixture.h"

using engine::Button;
using engine::Canvas;
using engine::Component;
using engine::GameObject;
using engine::Image;
using engine::PointerPhase;
using engine::Rect;
using engine::RectTransform;
using engine::Slider;
using engine::Text;
using engine::Toggle;
using engine::UiDrawItem;
using engine::UiSystem;
using engine::vec2;
using engine::vec3;
using engine::vec4;
using testing_support::WorldTest;

namespace {

// Builders create canvases and widgets in the world supplied by WorldTest, and the input helpers
// feed it touches and keys. A root canvas covers (0,0) to (1280,720), so for a box directly under
// a canvas the `min` it is given is also the place to tap.
class UiTest : public WorldTest {
protected:
    // The canvas gets no RectTransform of its own; its children still resolve their rects against
    // the full reference canvas.
    GameObject* canvas(const char* name, int sortingOrder = 0, engine::RenderMode mode = engine::RenderMode::Overlay) {
        GameObject* o = world->createObject(name);
        auto* c = o->addComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        c->renderMode = mode;
        return o;
    }
    // A widget whose rect has its bottom-left corner `min` away from its parent's bottom-left corner.
    GameObject* box(const char* name, GameObject* parent, vec2 min, vec2 size) {
        GameObject* o = world->createObject(name, parent);
        // Both anchors and the pivot sit at the bottom-left corner, so `min` is a plain offset and
        // `size` is the real size. Nested boxes add up: (10,10) inside a parent at (400,100) lands
        // at (410,110).
        o->addComponent<RectTransform>()->place(vec2(0.0f), min, size, vec2(0.0f));
        return o;
    }
    Image* image(const char* name, GameObject* parent, vec2 min, vec2 size) {
        return box(name, parent, min, size)->addComponent<Image>();
    }
    // A button with its image, counting its clicks into `clicks` under its name.
    Button* button(const char* name, GameObject* parent, vec2 min, vec2 size = {100, 50}) {
        GameObject* o = box(name, parent, min, size);
        // The image is the graphic that touches hit and that covers widgets below it; the routing
        // tests rely on it staying in the way even when the Button component is off.
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        // The lambda keeps the pointer, not a copy of the characters, and runs in a later frame,
        // so `name` has to outlive the button. The tests pass string literals.
        b->clicked.add([this, name] { clicks.push_back(name); });
        return b;
    }
    // Only queues the event. Nothing reacts until `frames` runs, and events queued before the same
    // frame are handled in the order they were queued.
    void pointer(PointerPhase phase, vec2 at, int finger = 0) { world->input().queuePointer(phase, at, finger); }
    // Press and release arrive in the same frame, so this also depends on the input not losing a
    // press that ends in the frame it began.
    void tap(vec2 at) {
        pointer(PointerPhase::Down, at);
        pointer(PointerPhase::Up, at);
        frames(1);
    }
    // Key down and key up are queued together and handled in one frame, so each call types at most
    // one character.
    void key(const std::string& name) {
        world->input().queueKey(name, true);
        world->input().queueKey(name, false);
        frames(1);
    }

    // Shared by all buttons made through `button`, in click order, so one list shows both which
    // widget won a touch and how often. Tests with several stages clear it in between.
    std::vector<std::string> clicks;
};

// Compares the edges with a small tolerance because they come from float products of anchors,
// pivots and scales. EXPECT rather than ASSERT lets one run report every edge that is off.
void expectRect(const Rect& r, vec2 min, vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// ---------------------------------------------------------------- layout

struct Placement {
    // The table fills these by position, so their order is part of its format: anchorMin,
    // anchorMax, pivot, position, size.
    vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.0f}, size{100.0f};
    // `sizeDelta` is added to the span between the anchors. With both anchors on one point it is
    // the size itself; with anchors stretched over 1280x720, a size of (-40,-40) gives 1240x680,
    // an inset of 20 on each side.
    void applyTo(RectTransform& rt) const {
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.pivot = pivot;
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
    }
};

// One row of the layout table: how a panel and its child are placed, and where both must end up.
// Like the placements, it is filled by position.
struct LayoutCase {
    const char* name;
    Placement panel;
    Placement child;
    vec3 panelScale{1.0f};
    bool plainObjectBetween = false;  // a grouping object without a RectTransform under the panel
    // Both expected rects are in canvas coordinates, not relative to the parent.
    Rect panelRect;
    Rect childRect;
};

class RectLayoutTest : public UiTest, public testing::WithParamInterface<LayoutCase> {};

// No frame is run between setting the fields and reading the rects, so `rect()` has to reflect the
// current values of both levels by itself.
TEST_P(RectLayoutTest, ChildRectFollowsAnchorsPivotsAndScaleOfBothLevels) {
    const LayoutCase& c = GetParam();
    GameObject* root = canvas("hud");
    GameObject* panel = world->createObject("panel", root);
    c.panel.applyTo(*panel->addComponent<RectTransform>());
    // Scale works about the panel's pivot and carries to the child. At 0.5 the 400x200 panel
    // shrinks to 200x100 around (640,360), so its top-right corner is (740,410); the 100x50 child
    // pinned there becomes 50x25 and starts at (690,385).
    panel->transform().setLocalScale(c.panelScale);
    // The plain group has no rect to anchor to, so the child must look past it to the panel. In
    // that row the panel is the left half, 640x720, and a stretched child with -20 in both
    // directions spans (10,10) to (630,710).
    GameObject* holder = c.plainObjectBetween ? world->createObject("group", panel) : panel;
    GameObject* child = world->createObject("child", holder);
    auto* rt = child->addComponent<RectTransform>();
    c.child.applyTo(*rt);

    expectRect(panel->getComponent<RectTransform>()->rect(), c.panelRect.min, c.panelRect.max);
    expectRect(rt->rect(), c.childRect.min, c.childRect.max);
    EXPECT_NEAR(rt->center().x, c.childRect.center().x, 1e-3f);
    EXPECT_NEAR(rt->center().y, c.childRect.center().y, 1e-3f);
    // The edges belong to the rect: both corners are inside, while half a unit past the right edge
    // or below the bottom edge is outside.
    EXPECT_TRUE(rt->contains(c.childRect.min));
    EXPECT_TRUE(rt->contains(c.childRect.max));
    EXPECT_FALSE(rt->contains(c.childRect.max + vec2(0.5f, 0.0f)));
    EXPECT_FALSE(rt->contains(c.childRect.min - vec2(0.0f, 0.5f)));
}

// In the first row the panel's anchor is the canvas centre (640,360), so 400x200 starts at
// (440,260). The child's anchor is that same centre; adding (10,20) puts its pivot at (650,380),
// and half of 100x50 back from there is (600,355). In the pivot row the child's anchor is a
// quarter along the panel's top edge, (690,460); adding (5,-5) gives (695,455), and the top-left
// pivot makes the rect hang down from there to y 445.
INSTANTIATE_TEST_SUITE_P(
    Table, RectLayoutTest,
    testing::Values(
        LayoutCase{"CentredChildOffsetInCentredPanel",
                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}},
                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}},
                   vec3(1.0f), false,
                   {{440, 260}, {840, 460}},
                   {{600, 355}, {700, 405}}},
        LayoutCase{"TopRightCornerOfInsetStretchedPanel",
                   {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}},
                   {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}},
                   vec3(1.0f), false,
                   {{20, 20}, {1260, 700}},
                   {{1150, 650}, {1250, 690}}},
        LayoutCase{"ChildStretchedAcrossBottomLeftPanel",
                   {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {300, 200}},
                   {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-20, 30}},
                   vec3(1.0f), false,
                   {{100, 50}, {400, 250}},
                   {{110, 135}, {390, 165}}},
        LayoutCase{"PivotsAtCornersShiftTheRects",
                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}},
                   {{0.25f, 1}, {0.25f, 1}, {0, 1}, {5, -5}, {20, 10}},
                   vec3(1.0f), false,
                   {{640, 360}, {840, 460}},
                   {{695, 445}, {715, 455}}},
        LayoutCase{"ScaledPanelScalesItsChildAboutThePanelPivot",
                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}},
                   {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50}},
                   vec3(0.5f, 0.5f, 1.0f), false,
                   {{540, 310}, {740, 410}},
                   {{690, 385}, {740, 410}}},
        LayoutCase{"GroupWithoutRectPassesThePanelRectThrough",
                   {{0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                   {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}},
                   vec3(1.0f), true,
                   {{0, 0}, {640, 720}},
                   {{10, 10}, {630, 710}}}),
    [](const testing::TestParamInfo<LayoutCase>& p) { return p.param.name; });

TEST_F(UiTest, RootCanvasCoversTheReferenceCanvasWhateverItsOwnRect) {
    GameObject* root = canvas("hud");
    auto* own = root->addComponent<RectTransform>();
    // A 10x10 rect at (50,50) that must have no effect, since the object is a root canvas.
    own->place(vec2(0.0f), {50, 50}, {10, 10});
    expectRect(own->rect(), {0, 0}, {1280, 720});
    GameObject* child = world->createObject("full", root);
    auto* rt = child->addComponent<RectTransform>();
    // Stretched over its parent, the child shows which rect children see: the full canvas, not the
    // 10x10 one.
    rt->stretch();
    expectRect(rt->rect(), {0, 0}, {1280, 720});
}

// ---------------------------------------------------------------- routing

TEST_F(UiTest, TouchGoesToTheTopMostWidgetByCanvasOrderThenHierarchy) {
    // Created first but sorted higher: the HUD draws over the menu.
    GameObject* hud = canvas("hud", 5);
    GameObject* menu = canvas("menu", 0);
    // Its order of 50 is the highest here, yet it must lose to both overlay canvases: the render
    // mode is compared before the sorting order.
    GameObject* world3d = canvas("worldLabels", 50, engine::RenderMode::Camera);
    button("hudButton", hud, {100, 100});
    button("menuButton", menu, {100, 100});
    button("labelButton", world3d, {100, 100});
    // `first` spans x 400 to 500 and `second` x 420 to 520, both y 100 to 150; `inner` spans
    // (410,110) to (430,130). The taps below pick points in the different overlaps.
    Button* first = button("first", menu, {400, 100});
    button("second", menu, {420, 100});  // a later sibling overlapping the first
    button("inner", &first->gameObject(), {10, 10}, {20, 20});  // a child of the first, at (410, 110)

    // This point lies on hudButton, menuButton and labelButton at once, so only the canvas order
    // decides.
    tap({150, 125});
    tap({410, 140});  // only the first
    tap({440, 140});  // first and second: second is the later sibling
    tap({415, 115});  // first and its child: the child is drawn over its parent
    tap({425, 115});  // all three: second comes after the whole of the first
    EXPECT_THAT(clicks, testing::ElementsAre("hudButton", "first", "second", "inner", "second"));

    clicks.clear();
    // With the HUD out of the way, the menu button and the camera canvas's label button still
    // compete for the same point.
    hud->setActive(false);
    tap({150, 125});
    EXPECT_THAT(clicks, testing::ElementsAre("menuButton")) << "an overlay canvas is over any camera canvas";
}

TEST_F(UiTest, LabelsAndIconsOnAButtonPassTheirTouchesToIt) {
    GameObject* hud = canvas("hud");
    Button* b = button("punchButton", hud, {100, 100}, {200, 100});
    // The label covers the whole button and is drawn over it, so it is the first thing a touch
    // finds. Having no behaviour for touches, it hands them up the hierarchy to the button.
    Text* label = box("label", &b->gameObject(), {0, 0}, {200, 100})->addComponent<Text>();
    label->text = "PUNCH";
    image("icon", &b->gameObject(), {20, 20}, {40, 40});
    tap({130, 130});  // on the icon
    tap({250, 150});  // on the label only
    EXPECT_THAT(clicks, testing::ElementsAre("punchButton", "punchButton"));
}

TEST_F(UiTest, TouchOnADisabledWidgetGoesToTheWidgetAroundIt) {
    GameObject* hud = canvas("hud");
    Button* row = button("levelRow", hud, {100, 100}, {400, 100});
    // In canvas coordinates this is (400,120) to (460,180), so the tap at (420,150) is on it and
    // on the row around it.
    Button* info = button("infoButton", &row->gameObject(), {300, 20}, {60, 60});
    tap({420, 150});
    // Only the Button component goes off; its image is still hit, and the search for a widget to
    // press then climbs to the row.
    info->setEnabled(false);
    tap({420, 150});
    EXPECT_THAT(clicks, testing::ElementsAre("infoButton", "levelRow"));
}

TEST_F(UiTest, PanelImageOnTopBlocksTheButtonsUnderIt) {
    GameObject* hud = canvas("hud");
    button("playerComboButton", hud, {100, 100});
    Image* panel = image("pausePanel", hud, {0, 0}, {1280, 720});
    panel->color = vec4(0.0f, 0.0f, 0.0f, 0.0f);  // invisible, and still in the way
    tap({150, 125});
    EXPECT_TRUE(clicks.empty());

    // Three separate ways to take the panel out of the way: not a touch target, object inactive,
    // image disabled. Each is undone before the next, so each of the three clicks proves one of
    // them alone.
    panel->raycastTarget = false;
    tap({150, 125});
    panel->raycastTarget = true;
    panel->gameObject().setActive(false);
    tap({150, 125});
    panel->gameObject().setActive(true);
    panel->setEnabled(false);
    tap({150, 125});
    EXPECT_THAT(clicks, testing::ElementsAre("playerComboButton", "playerComboButton", "playerComboButton"));
}

TEST_F(UiTest, InactiveButtonLetsTouchesThroughAndNonInteractableOneSwallowsThem) {
    GameObject* hud = canvas("hud");
    Button* below = button("below", hud, {100, 100});
    Button* above = button("above", hud, {100, 100});
    above->gameObject().setActive(false);
    tap({150, 125});
    EXPECT_THAT(clicks, testing::ElementsAre("below"));

    clicks.clear();
    above->gameObject().setActive(true);
    above->interactable = false;
    // `clickable()` looks at more than the button's own state: `below` is interactable, but a
    // touch on it would not reach it.
    EXPECT_FALSE(above->clickable());
    EXPECT_FALSE(below->clickable()) << "covered by the locked button's image";
    tap({150, 125});
    // An empty result does not mean that a click happened, only that no error is reported. The
    // `clicks` list is what shows that the locked button did nothing.
    EXPECT_EQ(world->click("above"), "");
    frames(1);
    EXPECT_TRUE(clicks.empty());

    // With only the Button component off, its image still blocks and nothing is clicked.
    above->interactable = true;
    // Unlike the info button inside its row, this one has no button among its parents, so the
    // touch climbs to nobody. It does not fall through to the sibling below.
    above->setEnabled(false);
    tap({150, 125});
    EXPECT_TRUE(clicks.empty());
    above->setEnabled(true);
    EXPECT_TRUE(above->clickable());
    tap({150, 125});
    EXPECT_THAT(clicks, testing::ElementsAre("above"));
}

TEST_F(UiTest, ButtonThatHidesItselfWhenClickedIsClickedOnce) {
    GameObject* hud = canvas("hud");
    button("under", hud, {100, 100});
    Button* b = button("rewardButton", hud, {100, 100});
    // Hides the button from inside its own click notification. The same press must then neither
    // click again nor reach `under`, which is uncovered at that moment.
    b->clicked.add([b] { b->gameObject().setActive(false); });
    EXPECT_EQ(world->click("rewardButton"), "");
    frames(1);
    EXPECT_THAT(clicks, testing::ElementsAre("rewardButton"));
    EXPECT_FALSE(b->gameObject().activeSelf());
    // An inactive object is not found by name, so the click is refused with a message. The two
    // further frames show that nothing was left queued.
    EXPECT_EQ(world->click("rewardButton"), "no active object is named \"rewardButton\"");
    frames(2);
    EXPECT_THAT(clicks, testing::ElementsAre("rewardButton"));
}

TEST_F(UiTest, PressThatLeavesTheButtonBeforeReleaseIsNoClick) {
    GameObject* hud = canvas("hud");
    Button* b = button("kickButton", hud, {100, 100});
    pointer(PointerPhase::Down, {150, 125});
    frames(1);
    EXPECT_TRUE(b->isPressed());
    // The press stays with the button while the finger moves away; where the finger lifts decides
    // whether it counts as a click.
    pointer(PointerPhase::Drag, {600, 400});
    pointer(PointerPhase::Up, {600, 400});
    frames(1);
    EXPECT_FALSE(b->isPressed());
    EXPECT_TRUE(clicks.empty());
}

// Records the operations its buttons' press and release lists call.
class HoldLog : public Component {
public:
    std::vector<std::string> calls;
    void Hold(int value) { calls.push_back("Hold " + std::to_string(value)); }
    const engine::OpTable& operations() const override {
        // One table shared by all instances, built on the first call. It pairs the name with the
        // member function, which lets the press and release lists find `Hold` by text.
        static const engine::OpTable table{engine::op("Hold", &HoldLog::Hold)};
        return table;
    }
};

TEST_F(UiTest, HeldButtonRunsItsPressListOnDownAndItsReleaseListWhenThePressEnds) {
    GameObject* hud = canvas("hud");
    auto* holds = world->createObject("log")->addComponent<HoldLog>();
    Button* b = button("PunchButton", hud, {100, 100});
    // The arguments 1 and 0 tell the two lists apart in one log, so a missing or doubled release
    // shows up directly.
    b->onPress.add(&holds->gameObject(), "", "Hold", 1);
    b->onRelease.add(&holds->gameObject(), "", "Hold", 0);

    pointer(PointerPhase::Down, {150, 125});
    frames(1);
    EXPECT_THAT(holds->calls, testing::ElementsAre("Hold 1"));
    frames(30);
    EXPECT_THAT(holds->calls, testing::ElementsAre("Hold 1")) << "holding calls nothing more";
    pointer(PointerPhase::Up, {150, 125});
    frames(1);
    EXPECT_THAT(holds->calls, testing::ElementsAre("Hold 1", "Hold 0"));
    EXPECT_THAT(clicks, testing::ElementsAre("PunchButton")) << "a hold released on the button is also a click";

    // A held press can end in several ways, and each must give exactly one release so that
    // whatever the press started is also stopped.
    struct Case {
        const char* label;
        std::function<void()> end;  // how the held press ends
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"released off the button",
         [&] {
             pointer(PointerPhase::Drag, {600, 400});
             pointer(PointerPhase::Up, {600, 400});
         },
         {"Hold 1", "Hold 0"}},
        {"button hidden while held", [&] { b->gameObject().setActive(false); }, {"Hold 1", "Hold 0"}},
        {"locked while held: the release still comes",
         [&] {
             b->interactable = false;
             pointer(PointerPhase::Up, {150, 125});
         },
         {"Hold 1", "Hold 0"}},
    };
    for (const Case& c : cases) {
        holds->calls.clear();
        // Undoes what the previous case left behind; on a hidden or locked button the next press
        // would not run the press list.
        b->gameObject().setActive(true);
        b->interactable = true;
        pointer(PointerPhase::Down, {150, 125});
        frames(1);
        c.end();
        frames(1);
        EXPECT_EQ(holds->calls, c.calls) << c.label;
        EXPECT_FALSE(b->isPressed()) << c.label;
        // After the hidden case the finger is still down as far as the input knows, so this also
        // lifts it before the next round presses again.
        pointer(PointerPhase::Up, {150, 125});  // a no-op after the hidden case
        frames(1);
        EXPECT_EQ(holds->calls, c.calls) << c.label << ": one release per press";
    }

    holds->calls.clear();
    b->gameObject().setActive(true);
    b->interactable = false;
    tap({150, 125});
    EXPECT_TRUE(holds->calls.empty()) << "a locked button takes the press and runs neither list";

    b->interactable = true;
    pointer(PointerPhase::Down, {150, 125});
    frames(1);
    // The log sits on another object and survives, so it can still record the release. The later
    // finger lift must add no second one.
    world->destroy(&b->gameObject());
    frames(1);
    pointer(PointerPhase::Up, {150, 125});
    frames(1);
    EXPECT_THAT(holds->calls, testing::ElementsAre("Hold 1", "Hold 0")) << "a button destroyed while held lets go";
}

TEST_F(UiTest, EachFingerPressesAWidgetOfItsOwn) {
    // One thumb on a slider (as on the joystick) while the other holds and taps the buttons.
    GameObject* hud = canvas("hud");
    auto* holds = world->createObject("log")->addComponent<HoldLog>();
    GameObject* bar = box("Stick", hud, {100, 100}, {200, 20});
    bar->addComponent<Image>();
    auto* stick = bar->addComponent<Slider>();
    // The bar spans x 100 to 300, so the value is (x - 100) / 200 * 10: x 200 gives 5, x 250 gives
    // 7.5 and x 300 gives 10.
    stick->setMaxValue(10.0f);
    Button* punch = button("PunchButton", hud, {1000, 100});
    punch->onPress.add(&holds->gameObject(), "", "Hold", 1);
    punch->onRelease.add(&holds->gameObject(), "", "Hold", 0);
    button("KickButton", hud, {800, 100});

    pointer(PointerPhase::Down, {150, 110}, 1);
    pointer(PointerPhase::Drag, {200, 110}, 1);
    frames(1);
    EXPECT_FLOAT_EQ(stick->value(), 5.0f);
    EXPECT_TRUE(world->input().pointerHeld());

    pointer(PointerPhase::Down, {1050, 125}, 2);
    // Two fingers' events are mixed in one frame. Each must go to the widget its own finger
    // pressed, not to the latest press.
    pointer(PointerPhase::Drag, {250, 110}, 1);  // the first finger keeps steering
    frames(1);
    EXPECT_FLOAT_EQ(stick->value(), 7.5f);
    EXPECT_THAT(holds->calls, testing::ElementsAre("Hold 1"));
    EXPECT_TRUE(punch->isPressed());

    pointer(PointerPhase::Up, {1050, 125}, 2);
    // A whole tap by a third finger within one frame, while the first is still holding the slider.
    pointer(PointerPhase::Down, {850, 125}, 3);
    pointer(PointerPhase::Up, {850, 125}, 3);
    frames(1);
    EXPECT_THAT(holds->calls, testing::ElementsAre("Hold 1", "Hold 0"));
    EXPECT_THAT(clicks, testing::ElementsAre("PunchButton", "KickButton"));
    // `pointerHeld()` is about whether some finger is down, so the lifts of fingers 2 and 3 must
    // not clear it.
    EXPECT_TRUE(world->input().pointerHeld()) << "the first finger is still down";

    pointer(PointerPhase::Drag, {300, 110}, 1);
    frames(1);
    EXPECT_FLOAT_EQ(stick->value(), 10.0f) << "other fingers lifting does not end the first one's press";

    struct Stray {
        const char* label;
        PointerPhase phase;
        int finger;
    };
    for (const Stray& s : {Stray{"a lift of a finger never down", PointerPhase::Up, 7},
                           Stray{"a drag of a finger never down", PointerPhase::Drag, 8}}) {
        // The position is on PunchButton, so a stray event wrongly taken for a press or a release
        // would show up there.
        pointer(s.phase, {1050, 125}, s.finger);
        frames(1);
        EXPECT_THAT(clicks, testing::ElementsAre("PunchButton", "KickButton")) << s.label;
        EXPECT_FALSE(punch->isPressed()) << s.label;
    }
    pointer(PointerPhase::Up, {300, 110}, 1);
    frames(1);
    EXPECT_FALSE(world->input().pointerHeld());
    // x 100 is the bar's left end, so a drag that still counted would pull the value down to 0.
    pointer(PointerPhase::Drag, {100, 110}, 1);
    frames(1);
    EXPECT_FLOAT_EQ(stick->value(), 10.0f) << "a lifted finger steers nothing";
}

class ComboManager : public Component {
public:
    std::vector<std::string> calls;
    void OnComboClick(const std::string& side) { calls.push_back("OnComboClick " + side); }
    const engine::OpTable& operations() const override {
        static const engine::OpTable table{engine::op("OnComboClick", &ComboManager::OnComboClick)};
        return table;
    }
};

TEST_F(UiTest, ClickByNameRunsTheButtonsBoundOperationUnlessCovered) {
    GameObject* hud = canvas("hud");
    auto* manager = world->createObject("GameManager")->addComponent<ComboManager>();
    Button* b = button("playerComboButton", hud, {1000, 80}, {160, 160});
    // The argument is stored with the binding and handed to `OnComboClick` when the button is
    // clicked, which is why the log reads "OnComboClick Player".
    b->onClick.add(&manager->gameObject(), "ComboManager", "OnComboClick", std::string("Player"));

    EXPECT_EQ(world->click("playerComboButton"), "");
    frames(1);
    EXPECT_THAT(manager->calls, testing::ElementsAre("OnComboClick Player"));

    EXPECT_TRUE(b->clickable());
    // Added later under the same canvas, the panel lies over the button and takes its touches.
    image("pausePanel", hud, {0, 0}, {1280, 720});
    EXPECT_FALSE(b->clickable());
    // Clicking by name goes through the same routing as a finger, so a covered button does not
    // fire, though no error is returned.
    EXPECT_EQ(world->click("playerComboButton"), "");
    frames(1);
    EXPECT_EQ(manager->calls.size(), 1u);
}

// ---------------------------------------------------------------- widgets

TEST_F(UiTest, SliderFollowsThePressAndDragWithinItsRange) {
    GameObject* hud = canvas("hud");
    GameObject* o = box("StaminaBar", hud, {100, 100}, {200, 20});
    o->addComponent<Image>();
    // The fill has zero width of its own; its width comes from the anchor span, which the slider
    // sets. At 0.8 of a 200 wide bar it is 160 wide.
    GameObject* fill = box("Fill", o, {0, 0}, {0, 20});
    auto* slider = o->addComponent<Slider>();
    slider->fillRect = fill->getComponent<RectTransform>();
    slider->setMaxValue(10.0f);
    std::vector<float> heard;
    slider->valueChanged.add([&](float v) { heard.push_back(v); });

    pointer(PointerPhase::Down, {150, 110});
    frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    // Only x counts: (260 - 100) / 200 * 10 = 8, whatever the height of the finger.
    pointer(PointerPhase::Drag, {260, 300});  // off the bar: the pressed slider keeps following
    frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 8.0f);
    EXPECT_FLOAT_EQ(fill->getComponent<RectTransform>()->anchorMax.x, 0.8f);
    // All four events fall in one frame but are handled one by one, so the 10 in the middle is
    // heard. The repeated drag and the lift change nothing and stay silent, and x -50 is held at
    // the lower end, 0.
    pointer(PointerPhase::Drag, {900, 110});
    pointer(PointerPhase::Drag, {900, 110});
    pointer(PointerPhase::Drag, {-50, 110});
    pointer(PointerPhase::Up, {-50, 110});
    frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    EXPECT_THAT(heard, testing::ElementsAre(2.5f, 8.0f, 10.0f, 0.0f)) << "heard once per change";

    // Unlocked, a tap at x 250 would have set 7.5.
    slider->interactable = false;
    tap({250, 110});
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

TEST_F(UiTest, SliderValueIsClampedAndRoundedWhenSetInCode) {
    GameObject* hud = canvas("hud");
    auto* slider = box("HealthBar", hud, {100, 100}, {200, 20})->addComponent<Slider>();
    slider->setMaxValue(100.0f);
    slider->setValue(140.0f);
    EXPECT_FLOAT_EQ(slider->value(), 100.0f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1.0f);
    slider->setValue(-3.0f);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    slider->setWholeNumbers(true);
    slider->setValue(42.6f);
    EXPECT_FLOAT_EQ(slider->value(), 43.0f);
    int heard = 0;
    // Added only now, so the count leaves out the changes above.
    slider->valueChanged.add([&](float) { ++heard; });
    // The value was 43, so lowering the maximum to 20 changes it to 20, and that counts as the one
    // change heard.
    slider->setMaxValue(20.0f);
    EXPECT_FLOAT_EQ(slider->value(), 20.0f) << "a smaller range pulls the value in";
    // Goes from 20 to 5 silently, so the count stays at 1 and the next line starts from a known
    // value.
    slider->setValueWithoutNotify(5.0f);
    slider->setValue(5.2f);  // rounds to the value it already has
    EXPECT_EQ(heard, 1);
    // Minimum and maximum are now both 20. The normalized value would be a division by zero, so an
    // empty range has to give 0.
    slider->setMinValue(20.0f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.0f) << "an empty range";
}

TEST_F(UiTest, ToggleFlipsOnClickAndShowsItsCheckMark) {
    GameObject* hud = canvas("hud");
    GameObject* o = box("musicToggle", hud, {100, 100}, {60, 60});
    image("Background", o, {0, 0}, {60, 60});
    Image* mark = image("Checkmark", o, {10, 10}, {40, 40});
    auto* toggle = o->addComponent<Toggle>();
    toggle->graphic = mark;
    // Sets the starting state without a notification, so `heard` holds only the flips made by
    // clicks.
    toggle->setIsOnWithoutNotify(true);
    std::vector<bool> heard;
    toggle->valueChanged.add([&](bool on) { heard.push_back(on); });

    world->click("musicToggle");
    frames(1);
    EXPECT_FALSE(toggle->isOn());
    // The check mark is shown and hidden through its enabled flag, which follows `isOn`.
    EXPECT_FALSE(mark->enabled());
    // The toggle object has no image of its own; the touch hits the Background child and climbs to
    // the toggle. The mark only begins at (110,110).
    tap({105, 105});  // on the background, outside the mark
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(mark->enabled());
    toggle->interactable = false;
    tap({105, 105});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_THAT(heard, testing::ElementsAre(false, true));
}

TEST_F(UiTest, InputFieldTypesWhileFocusedWithinItsLimit) {
    GameObject* hud = canvas("hud");
    GameObject* o = box("InputField", hud, {100, 300}, {300, 60});
    o->addComponent<Image>();
    Text* shown = box("Text", o, {0, 0}, {300, 60})->addComponent<Text>();
    Text* hint = box("Placeholder", o, {0, 0}, {300, 60})->addComponent<Text>();
    auto* field = o->addComponent<engine::InputField>();
    field->textComponent = shown;
    field->placeholder = hint;
    // "Jo e" fills the four places, so the "y" is dropped and backspace removes the "e", not the
    // "y".
    field->characterLimit = 4;
    std::vector<std::string> ended;
    field->endEdited.add([&](const std::string& t) { ended.push_back(t); });
    button("ContinueBtn", hud, {100, 100});

    key("a");  // not focused yet
    EXPECT_EQ(field->text(), "");
    world->click("InputField");
    frames(1);
    EXPECT_TRUE(field->isFocused());
    key("J");
    key("o");
    // Keys arrive by name, so "space" has to be turned into a blank character; it also uses up one
    // place of the limit.
    key("space");
    key("e");
    key("y");  // over the limit
    EXPECT_EQ(field->text(), "Jo e");
    key("backspace");
    EXPECT_EQ(shown->text, "Jo ");
    EXPECT_FALSE(hint->enabled());
    // Return ends the edit and drops the focus, so the "x" typed next is ignored.
    key("return");
    EXPECT_FALSE(field->isFocused());
    key("x");
    EXPECT_EQ(field->text(), "Jo ");

    world->click("InputField");
    frames(1);
    world->click("ContinueBtn");  // pressing elsewhere ends the edit
    frames(1);
    EXPECT_FALSE(field->isFocused());
    // Ending an edit is reported each time, by return and by pressing elsewhere, even though the
    // second edit changed no text.
    EXPECT_THAT(ended, testing::ElementsAre("Jo ", "Jo "));
    field->setText("");
    EXPECT_TRUE(hint->enabled());
}

TEST_F(UiTest, ScrollViewDragsItsContentWithinLimitsAndClipsWhatIsOutside) {
    GameObject* hud = canvas("hud");
    GameObject* view = box("LevelList", hud, {100, 400}, {200, 200});  // the window: y 400..600
    view->addComponent<Image>();
    // Limits touches as well as drawing: parts of the content outside the window cannot be
    // pressed.
    view->addComponent<engine::RectMask>();
    auto* scroll = view->addComponent<engine::ScrollRect>();
    GameObject* content = world->createObject("Content", view);
    auto* crt = content->addComponent<RectTransform>();
    crt->place({0.5f, 1.0f}, {0, 0}, {200, 600}, {0.5f, 1.0f});  // hangs from the window's top, 600 tall
    scroll->content = crt;
    scroll->horizontal = false;
    // The content's image lies over the whole window; left out of routing, it lets touches between
    // the buttons reach the view's own image.
    content->addComponent<Image>()->raycastTarget = false;
    // Level 1 at the top of the window, level 4 below it, out of sight.
    auto level = [&](const char* name, float fromTop) {
        GameObject* o = world->createObject(name, content);
        o->addComponent<RectTransform>()->place({0.5f, 1.0f}, {0, -fromTop}, {180, 80});
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        b->clicked.add([this, name] { clicks.push_back(name); });
        return b;
    };
    Button* level1 = level("Level1", 50);
    Button* level4 = level("Level4", 350);
    // The content's top is at y 600, so Level4's centre is at 600 - 350 = 250 and its 80 height
    // spans 210 to 290, entirely below the window's lower edge at 400.
    expectRect(level4->rect(), {110, 210}, {290, 290});
    tap({200, 250});  // on Level4, outside the window
    EXPECT_FALSE(level4->clickable());
    EXPECT_TRUE(clicks.empty());

    // A drag that starts on a button scrolls the list and is no click, even released on it.
    pointer(PointerPhase::Down, {200, 550});
    pointer(PointerPhase::Drag, {200, 570});
    pointer(PointerPhase::Up, {200, 570});
    frames(1);
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 20.0f);
    EXPECT_TRUE(clicks.empty());
    pointer(PointerPhase::Down, {200, 500});
    // Dragging up by 280 adds to the 20 already scrolled, giving 300. Level4 is then centred at
    // 550 inside the window, and Level1 at 850 is out of sight.
    pointer(PointerPhase::Drag, {200, 780});
    pointer(PointerPhase::Up, {200, 780});
    frames(1);
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 300.0f);
    EXPECT_TRUE(level4->clickable());
    EXPECT_FALSE(level1->clickable());

    // Dragged far past either end, the content stops covering the window.
    pointer(PointerPhase::Down, {200, 450});
    // The offset runs from 0 to the content height minus the window height, 600 - 200 = 400, so a
    // huge drag stops at 400 and the one back stops at 0.
    pointer(PointerPhase::Drag, {200, 5000});
    pointer(PointerPhase::Up, {200, 5000});
    frames(1);
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 400.0f);
    pointer(PointerPhase::Down, {200, 450});
    pointer(PointerPhase::Drag, {200, -5000});
    pointer(PointerPhase::Up, {200, -5000});
    frames(1);
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 0.0f);
    // Back at the top, Level1 is under this point again, and a tap without a drag is a click as
    // usual.
    tap({200, 550});
    EXPECT_THAT(clicks, testing::ElementsAre("Level1"));

    // The wheel over a button in the list scrolls the list (turned down: further down it), held
    // at the same ends; over anything else it moves nothing, and it presses no button.
    const auto wheel = [&](engine::vec2 at, float notch) {
        world->input().queueScroll(at, {0.0f, notch});
        frames(1);
    };
    // The offset moves by the negated wheel amount: -120 gives 120, then +50 gives 70, and -5000
    // stops at the end, 400.
    wheel({200, 550}, -120.0f);
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 120.0f);
    wheel({200, 550}, 50.0f);
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 70.0f);
    wheel({200, 550}, -5000.0f);
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 400.0f);
    // Had it been applied, this would have brought the offset down to 100.
    wheel({600, 550}, 300.0f);  // outside the window
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 400.0f);
    EXPECT_THAT(clicks, testing::ElementsAre("Level1"));
}

TEST_F(UiTest, APressIsSeenInTheFrameItBeganEvenWhenItEndedInThatFrame) {
    world->input().queuePointer(PointerPhase::Down, {300, 200});
    world->input().queuePointer(PointerPhase::Up, {300, 200});
    world->input().queuePointer(PointerPhase::Down, {900, 100});  // a second press that frame: the first counts
    world->input().queuePointer(PointerPhase::Up, {900, 100});
    frames(1);
    EXPECT_TRUE(world->input().getPointerDown());
    EXPECT_EQ(world->input().pointerDownPosition(), engine::vec2(300, 200));
    EXPECT_FALSE(world->input().pointerHeld());
    // The flag lasts for one frame, so the next frame with no new press clears it.
    frames(1);
    EXPECT_FALSE(world->input().getPointerDown());
}

// ---------------------------------------------------------------- the renderer's walk

TEST_F(UiTest, DrawListWalksLiveCanvasesAndWidgetsInTouchOrder) {
    GameObject* menu = canvas("menu", 0);
    GameObject* popup = canvas("popup", 3);
    GameObject* hidden = canvas("hidden", 9);
    image("ignored", hidden, {0, 0}, {10, 10});
    // The canvas component is off while its object stays active. That alone must drop the canvas
    // and its image from both lists, even with the highest order.
    hidden->getComponent<Canvas>()->setEnabled(false);

    Image* bg = image("background", menu, {0, 0}, {1280, 720});
    bg->sprite = "menu_bg";
    Button* play = button("playButton", menu, {500, 300}, {200, 80});
    play->interactable = false;
    Text* label = box("playLabel", &play->gameObject(), {0, 0}, {200, 80})->addComponent<Text>();
    label->text = "PLAY";
    label->fontSize = 32;
    label->alignment = engine::TextAlign::MiddleCenter;
    image("offImage", menu, {0, 0}, {5, 5})->gameObject().setActive(false);
    Image* bar = image("fillImage", popup, {100, 50}, {400, 20});
    bar->fillMethod = engine::FillMethod::Horizontal;
    // The amount has to be limited when it is set: 1.7 becomes 1, and 1 - 0.75 is 0.25. If 1.7
    // were kept, the next line would leave 0.95.
    bar->setFillAmount(1.7f);
    bar->setFillAmount(bar->fillAmount() - 0.75f);

    const auto canvases = UiSystem::canvases(*world);
    // ASSERT stops the test here, because the lines below index into the list; the check of the
    // names does the same for `items`.
    ASSERT_EQ(canvases.size(), 2u);
    EXPECT_EQ(canvases[0]->name(), "menu");
    EXPECT_EQ(canvases[1]->name(), "popup");

    const std::vector<UiDrawItem> items = UiSystem::drawList(*world);
    std::vector<std::string> names;
    for (const auto& i : items) names.push_back(i.objectName);
    ASSERT_THAT(names, testing::ElementsAre("background", "playButton", "playLabel", "fillImage"));
    EXPECT_EQ(items[0].sprite, "menu_bg");
    EXPECT_EQ(items[1].widget, play);
    EXPECT_FLOAT_EQ(items[1].color.w, 0.5f) << "a locked button is drawn dimmed";
    EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[2].text, "PLAY");
    EXPECT_EQ(items[2].fontSize, 32);
    EXPECT_EQ(items[3].fillMethod, engine::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(items[3].fillAmount, 0.25f) << "the fill is kept within 0..1";
    // The fill amount is passed along separately and does not shrink the rect, which stays the
    // full 400x20.
    expectRect(items[3].rect, {100, 50}, {500, 70});
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The drawing order and the touch order share one depth. It rises strictly through the
        // list, so what is drawn last is also what a finger meets first.
        EXPECT_EQ(items[i].depth, items[i].graphic->pointerDepth()) << items[i].objectName;
        if (i > 0) {
            EXPECT_GT(items[i].depth, items[i - 1].depth) << items[i].objectName;
        }
    }
}

}  // namespace
