#pragma once
// The on-screen joystick of the match HUD: a pad and a knob that follow the touch; its output
// FinalDirection is the knob's offset from the touch-down point over MaxStickDistance (length at
// most 1, x right, y up) and zero while untouched.
//
// It sits on a touch area: its own object needs a RectTransform and a graphic that is a raycast
// target (an Image, transparent or not). Touches reach it through that graphic like they reach a
// button, so a panel drawn over the area blocks it. The pad, the knob and the two rest marks are
// UI objects with RectTransforms; positions here are canvas points (x, y, 0) of their centres.
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "engine/ui/ui.h"
#include "game/common/scene_types.h"

namespace game {

class LeftAndroidController : public engine::Component,
                              public engine::PointerTarget,
                              public engine::UiPointerHandler {
public:
    ObjRef JoyStickBackground, JoyStick;  // the visible pad and knob
    ObjRef JoyStickB, joys;               // rest marks of pad and knob
    float MaxStickDistance = 100.0f;
    float JoyStickBackgroundScaleFactor = 1.0f;
    float JoyStickScaleFactor = 1.0f;
    engine::vec3 PointerDownPosition{0.0f};
    engine::vec3 PointerDragPosition{0.0f};
    engine::vec3 FinalDirection{0.0f};

    static inline engine::WorldLocal<engine::Ref<LeftAndroidController>> LeftController;

    // True while no joystick exists or it is not being pushed.
    static bool idle() {
        const LeftAndroidController* c = LeftController.get();
        if (!c) return true;
        const engine::vec3 d = c->FinalDirection;
        return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
    }

    // Becomes the joystick the fight reads.
    void awake() override;
    // Without a touch area on its object it logs a warning naming the object and disables itself;
    // otherwise the rest marks take the pad's and the knob's places and the scales are set.
    void start() override;
    // The touch ends with it: the output drops to zero.
    void onDisable() override;
    void onDestroy() override;

    // Shows or hides the pad and the knob.
    void JoyStickEnabler(bool enable);

    // True when its object has what it takes to be touched (see the file comment).
    bool hasTouchArea() const;

    // Touches arrive through its graphic; a click by name lands in the middle of its area.
    bool hitTest(engine::vec2) const override { return false; }
    engine::vec2 pointerCenter() const override;
    unsigned handledEvents() const override { return Down | Drag | Up; }
    void uiPointerDown(const engine::PointerEvent& e) override;
    // Ignored while the two free fighters stand within 0.4 of each other.
    void uiDrag(const engine::PointerEvent& e) override;
    void uiPointerUp(const engine::PointerEvent& e) override;

    const engine::OpTable& operations() const override;
};

// The centre of a UI object's rect as a canvas point (x, y, 0); its transform's position when it
// has no RectTransform.
engine::vec3 canvasPositionOf(const engine::GameObject& o);
// Moves a UI object so that the centre of its rect is at `point` (x, y), whatever the scales above
// it; an object without a RectTransform takes x and y as its position and keeps its z.
void moveCanvasPositionTo(engine::GameObject& o, engine::vec3 point);

}  // namespace game
