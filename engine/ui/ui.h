#pragma once
// The UI. A canvas object is the root of a tree of widgets placed by RectTransforms on the
// 1280 x 720 reference canvas (origin bottom left). Graphics (images, texts) are what is drawn and
// what a touch lands on; a touch on a graphic goes to the nearest widget up the hierarchy that
// handles that kind of event, so a press on a button's label or icon reaches the button.
//
// Draw order and touch order are the same: camera-mode canvases below overlay ones, then by
// sorting order (ties: the canvas created first is drawn first); within a canvas, hierarchy order,
// so later siblings and children are drawn over earlier ones. A canvas inside another canvas is
// part of its parent's tree.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/ops.h"
#include "engine/core/world.h"

namespace engine {

class Graphic;
class Selectable;

// An axis-aligned rectangle in canvas coordinates; the edges belong to it.
struct Rect {
    vec2 min{0.0f};
    vec2 max{0.0f};

    vec2 size() const { return max - min; }
    vec2 center() const { return (min + max) * 0.5f; }
    bool contains(vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    // The overlap of two rects; empty (size zero) when they do not overlap.
    Rect intersect(const Rect& other) const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class RenderMode {
    Camera,   // drawn by a camera, under the overlay canvases
    Overlay,  // drawn over everything
};

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::Overlay;
    int sortingOrder = 0;
    Ref<GameObject> worldCamera;  // for a camera-mode canvas; the main camera when empty
    float planeDistance = 100.0f;  // how far in front of its camera a camera-mode canvas sits
    // Canvas units along the top kept clear (under an ad banner's strip): a root canvas lays its
    // widgets out, draws and takes touches in what is below.
    float clearTop = 0.0f;

    // The whole reference canvas: a root canvas covers it, whatever its own RectTransform says.
    static Rect rect() { return {vec2(0.0f), kCanvasSize}; }
    // True when no canvas is above this one: it is drawn and sorted on its own.
    bool isRoot() const;
};

// Places a widget inside its parent's rect (the nearest ancestor with a RectTransform, or the
// canvas). The anchors are fractions of the parent rect; the pivot is a fraction of this rect.
class RectTransform : public Component {
public:
    vec2 anchorMin{0.5f};
    vec2 anchorMax{0.5f};
    vec2 pivot{0.5f};
    vec2 anchoredPosition{0.0f};  // the pivot, from the point the anchors give for it
    vec2 sizeDelta{100.0f};       // the size, beyond the distance between the anchors

    // Anchored at one point of the parent rect, with the pivot `position` away from it.
    void place(vec2 anchor, vec2 position, vec2 size, vec2 pivotAt = vec2(0.5f));
    // Stretched over the parent rect, `inset` in from each edge.
    void stretch(float inset = 0.0f);

    // In canvas coordinates. The local scale (x, y) of this object and of each ancestor with a
    // RectTransform under the canvas scales it about their pivots; rotation does not change it.
    Rect rect() const;
    bool contains(vec2 canvasPoint) const { return rect().contains(canvasPoint); }
    vec2 center() const { return rect().center(); }

    // What this rect's layout and clip are made of, as last gathered for the hierarchy's version:
    // which objects above hold a canvas, a RectTransform or a RectMask changes only with it, so a
    // look walks these instead of every ancestor's components (their values are read at every look).
    struct Chain {
        std::uint64_t version = ~std::uint64_t{0};
        const Canvas* top = nullptr;              // the top-most canvas above or on this object
        std::vector<const RectTransform*> rects;  // top-down, from below that canvas to this one
        std::vector<const RectTransform*> masks;  // bottom-up: the RectMasks' rects up to that canvas
    };
    const Chain& chain() const;

private:
    mutable Chain chain_;
};

// Graphics under this object draw and take touches only inside its rect (a scroll view's window).
class RectMask : public Component {};

// What a widget does with the touches that reach it through the graphics of its object and of its
// descendants. Each kind of event goes to the nearest live handler of that kind, from the touched
// graphic's object upwards. Down, up and click go to the handler that took the press; a drag goes
// to the nearest drag handler, and once it has moved the pointer more than kClickSlop away from the
// press on behalf of another handler, the press is no click (a drag in a scroll list does not
// press the button it started on).
class UiPointerHandler {
public:
    enum Event : unsigned { Down = 1u, Drag = 2u, Up = 4u, Click = 8u, Scroll = 16u };
    static constexpr float kClickSlop = 10.0f;

    virtual ~UiPointerHandler() = default;
    // The events this widget handles, whatever its state (a button that is not interactable still
    // takes its presses, and ignores them).
    virtual unsigned handledEvents() const = 0;
    virtual void uiPointerDown(const PointerEvent&) {}
    virtual void uiPointerUp(const PointerEvent&) {}
    virtual void uiPointerClick(const PointerEvent&) {}
    virtual void uiBeginDrag(const PointerEvent&) {}
    virtual void uiDrag(const PointerEvent&) {}
    virtual void uiEndDrag(const PointerEvent&) {}
    // The wheel turned over it: the event's delta is the wheel's travel.
    virtual void uiScroll(const PointerEvent&) {}
};

// Something drawn on a canvas. A graphic with `raycastTarget` takes the touches that land on it,
// whether or not some widget handles them, so a full-screen panel blocks the buttons under it.
class Graphic : public Component, public PointerTarget {
public:
    vec4 color{1.0f};
    bool raycastTarget = true;

    // Its RectTransform's rect; an empty rect at (-1, -1), off the canvas, when it has none.
    Rect rect() const;
    // The root canvas it is drawn on, or null when it is on none.
    Canvas* canvas() const;
    // True while it is drawn: live, and its root canvas live.
    bool visible() const;
    // The nearest live handler of any of `events` (UiPointerHandler::Event bits) from this object
    // upwards, within its canvas; null if none.
    UiPointerHandler* handlerFor(unsigned events) const;

    // A touch lands on it when it is visible, a raycast target, and the point is inside its rect
    // and inside the rect of every RectMask above it.
    bool hitTest(vec2 canvasPoint) const override;
    vec2 pointerCenter() const override { return rect().center(); }
    int pointerDepth() const override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
    // Goes to the nearest handler of Scroll from this object upwards.
    void onPointerScroll(const PointerEvent& e) override;

private:
    // Its object's RectTransform, as last looked up for the hierarchy's version.
    const RectTransform* keptRect() const;
    mutable const RectTransform* rect_ = nullptr;
    mutable std::uint64_t rectVersion_ = ~std::uint64_t{0};
    std::weak_ptr<Component> press_, drag_;  // this press's handlers
    bool dragging_ = false;
    bool clickCancelled_ = false;
};

enum class FillMethod {
    None,        // the whole image
    Horizontal,  // from the left (from the right when reversed)
    Vertical,    // from the bottom (from the top when reversed)
    Radial,      // clockwise from the top (counter-clockwise when reversed)
};

class Image : public Graphic {
public:
    std::string sprite;  // the picture's name; a plain coloured rect when empty
    FillMethod fillMethod = FillMethod::None;
    bool fillReversed = false;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Kept within 0..1.
    void setFillAmount(float amount);

private:
    float fillAmount_ = 1.0f;
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                       LowerCenter, LowerRight };

// Text is not a raycast target unless told to be: a label does not steal its button's touches.
class Text : public Graphic {
public:
    static constexpr vec4 kDefaultColor{0.196f, 0.196f, 0.196f, 1.0f};  // a dark grey
    Text();
    std::string text;
    int fontSize = 14;
    TextAlign alignment = TextAlign::UpperLeft;
};

// A widget the player operates. It takes touches only while it is live and interactable; its
// target graphic is tinted by its state for the renderer. It is a PointerTarget so that a click by
// object name finds its centre, but the world never hands it a touch directly: touches reach it
// through the graphics drawn for it.
class Selectable : public Component, public PointerTarget, public UiPointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // the graphic on this object when left empty
    vec4 normalColor{1.0f};
    vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    Rect rect() const;
    // The target graphic, or the graphic on this object when none is set.
    Graphic* target() const;
    // Live and interactable.
    bool takesTouches() const { return isActiveAndEnabled() && interactable; }
    bool isPressed() const { return pressed_; }
    // The colour its target graphic is multiplied by.
    vec4 tint() const;
    // Whether a click at its centre would reach it now: it takes touches and the top-most thing
    // under its centre hands the press to it. Lets a bot see a button that is covered.
    bool clickable() const;

    bool hitTest(vec2) const override { return false; }
    vec2 pointerCenter() const override { return rect().center(); }

protected:
    void onDisable() override;
    void uiPointerDown(const PointerEvent&) override;
    void uiPointerUp(const PointerEvent&) override;

private:
    bool pressed_ = false;
};

// A click (press and release on it) runs onClick. A button can also be held: onPress runs when
// a press that it takes starts, and onRelease when that press ends, wherever the pointer is let
// go, or when the button stops being live while held, so a held action never sticks.
class Button : public Selectable {
public:
    EventList onClick;
    Delegate<> clicked;
    EventList onPress;
    EventList onRelease;

    unsigned handledEvents() const override { return Down | Up | Click; }
    void uiPointerDown(const PointerEvent& e) override;
    void uiPointerUp(const PointerEvent& e) override;
    void uiPointerClick(const PointerEvent&) override;

protected:
    void onDisable() override;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between a minimum and a maximum, set by pressing and dragging along the slider's rect.
class Slider : public Selectable {
public:
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // anchored at the value
    EventList onValueChanged;
    Delegate<float> valueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    // These keep the value inside the range (and whole), telling the listeners when it changes.
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool whole);

    float value() const { return value_; }
    // Clamped to the range, rounded when whole numbers; the listeners hear of it when it changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0 at the minimum, 1 at the maximum; 0 for an empty range.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    unsigned handledEvents() const override { return Down | Drag | Up; }
    void uiPointerDown(const PointerEvent& e) override;
    void uiDrag(const PointerEvent& e) override;

protected:
    void awake() override;

private:
    void set(float v, bool notify);
    void follow(vec2 canvasPoint);
    void updateVisuals();
    float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
    bool whole_ = false;
};

class Toggle : public Selectable {
public:
    Ref<Graphic> graphic;  // the check mark: enabled exactly while the toggle is on
    EventList onValueChanged;
    Delegate<bool> valueChanged;

    bool isOn() const { return on_; }
    // The listeners hear of it when it changes.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    unsigned handledEvents() const override { return Down | Up | Click; }
    void uiPointerClick(const PointerEvent&) override;

protected:
    void awake() override;

private:
    void set(bool on, bool notify);
    bool on_ = false;
};

// A line of text the player types. A click focuses it; while focused, a key whose name is one
// printable character types it, "space" a space, "backspace" deletes the last character, and
// "return" or "enter" ends the edit, as does a press on another widget. Losing the object or the
// component ends the edit without telling anyone.
class InputField : public Selectable {
public:
    int characterLimit = 0;  // 0: no limit
    Ref<Text> textComponent;  // shows the text
    Ref<Graphic> placeholder;  // enabled exactly while the text is empty
    EventList onValueChanged;
    Delegate<const std::string&> valueChanged;
    EventList onEndEdit;
    Delegate<const std::string&> endEdited;

    const std::string& text() const { return text_; }
    // Cut to the character limit; the listeners hear of it when it changes.
    void setText(std::string text);
    bool isFocused() const { return focused_; }
    // Ignored unless the field takes touches.
    void focus();
    // Adds to the text, as far as the limit allows; ignored while not focused.
    void typeText(std::string_view typed);
    // Ends a focused edit and tells the onEndEdit listeners; nothing when not focused.
    void endEdit();

    unsigned handledEvents() const override { return Down | Up | Click; }
    void uiPointerClick(const PointerEvent&) override;

protected:
    void awake() override;
    void update() override;
    void onDisable() override;

private:
    void changed();
    std::string text_;
    bool focused_ = false;
};

// Moves its content with a drag or the mouse wheel, kept covering the viewport where the content
// is larger than it (and against the top left where it is smaller) unless unrestricted.
class ScrollRect : public Component, public UiPointerHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // this object's RectTransform when empty
    bool horizontal = true;
    bool vertical = true;
    bool unrestricted = false;
    float scrollSensitivity = 1.0f;  // content travel per unit of wheel travel
    Delegate<vec2> scrolled;  // the content's anchored position after each move

    unsigned handledEvents() const override { return Drag | Scroll; }
    void uiBeginDrag(const PointerEvent& e) override;
    void uiDrag(const PointerEvent& e) override;
    // A wheel turned up shows what is above (the content moves down), as a drag downwards would.
    void uiScroll(const PointerEvent& e) override;

private:
    // Sets the content's position (parent units) and holds it inside the viewport.
    void moveTo(RectTransform& c, vec2 position);
    vec2 start_{0.0f};
};

// One graphic to draw, as the renderer and a bot see it.
struct UiDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    const Canvas* canvas = nullptr;
    const Graphic* graphic = nullptr;   // valid until objects are next destroyed
    const Selectable* widget = nullptr;  // the widget whose target graphic this is, if any
    bool focused = false;      // its widget has the keyboard's or the game controller's focus
    std::string objectName;
    Rect rect;
    std::optional<Rect> clip;  // the RectMasks above it, intersected
    float rotation = 0.0f;     // degrees about the canvas normal
    vec4 color{1.0f};          // tinted by its widget's state
    int depth = 0;             // the same as its pointerDepth
    // Image
    std::string sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    bool fillReversed = false;
    bool preserveAspect = false;
    // Text
    std::string text;
    int fontSize = 0;
    TextAlign alignment = TextAlign::UpperLeft;
};

// The world's UI state, and the walks a renderer or a bot takes over the canvases.
class UiSystem : public WorldSystem {
public:
    // The live root canvases, in draw order (bottom first).
    static std::vector<Canvas*> canvases(const World& world);
    // Every visible graphic of the live root canvases, in draw order.
    static std::vector<UiDrawItem> drawList(const World& world);
    // The pointer target a touch at `point` lands on, by the world's rule; null when none.
    static PointerTarget* targetAt(const World& world, vec2 point);

    // The widget that took the last press through a graphic (null when the press reached none).
    Component* selected() const;
    void select(Component* widget);
    // The widget a menu selects when nothing is (focus recovery); null when none is set or it is gone.
    Component* firstSelected() const;
    void setFirstSelected(Component* widget);
    // The widget the keys and the game controller move between and press (drawn with a ring);
    // null when none has it or it is gone.
    Selectable* focused() const;
    void setFocused(Selectable* widget);
    // False only when no widget was given the focus since it was last cleared (focused() is then
    // null too); a focus on a widget that has since gone still counts.
    bool focusHeld() const { return !focused_.expired(); }

    // Every root canvas, live or not, as last gathered for the world's hierarchy version: the list
    // holds while no object changes parent, gains or loses a component, or goes.
    const std::vector<Canvas*>& rootCanvasesOf(const World& world) const;

    // Where `g` comes among the graphics under `canvas`, counting from 1 in hierarchy order, live
    // or not (0 when it is not under it); kept like the root canvases.
    int graphicIndex(const World& world, const Canvas& canvas, const Graphic& g) const;

private:
    mutable std::vector<Canvas*> roots_;
    mutable std::uint64_t rootsVersion_ = ~std::uint64_t{0};
    mutable std::unordered_map<const Canvas*, std::unordered_map<const Graphic*, int>> graphicIndex_;
    mutable std::uint64_t indexVersion_ = ~std::uint64_t{0};
    std::weak_ptr<Component> selected_;
    std::weak_ptr<Component> focused_;
    std::weak_ptr<Component> firstSelected_;
};

}  // namespace engine
