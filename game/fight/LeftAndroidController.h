#pragma once
// The on-screen joystick of the match HUD: a pad and a knob that follow the touch; its output
// FinalDirection is the knob's offset from the touch-down point over MaxStickDistance (length at
// most 1, x right, y up) and zero while untouched.
#include "engine/input.h"
#include "engine/object.h"
#include "game/common/scene_types.h"

namespace game {

class LeftAndroidController : public engine::Component, public engine::PointerTarget {
public:
    ObjRef JoyStickBackground, JoyStick;  // the visible pad and knob
    ObjRef JoyStickB, joys;               // rest marks of pad and knob
    float MaxStickDistance = 100.0f;
    float JoyStickBackgroundScaleFactor = 1.0f;
    float JoyStickScaleFactor = 1.0f;
    engine::vec3 PointerDownPosition{0.0f};
    engine::vec3 PointerDragPosition{0.0f};
    engine::vec3 FinalDirection{0.0f};

    static inline engine::Ref<LeftAndroidController> LeftController;

    // True while no joystick exists or it is not being pushed.
    static bool idle() {
        const LeftAndroidController* c = LeftController.get();
        if (!c) return true;
        const engine::vec3 d = c->FinalDirection;
        return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
    }

    void awake() override;
    void start() override;
    void onDestroy() override;

    void JoyStickEnabler(bool enable);

    // Touches (the object's rectangle takes them).
    bool hitTest(engine::vec2 canvasPoint) const override;
    engine::vec2 pointerCenter() const override;
    int pointerDepth() const override;
    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerDrag(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;

    const engine::OpTable& operations() const override;
};

}  // namespace game
