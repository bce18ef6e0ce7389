#pragma once
// A press bounce: Go() squeezes the widget to `factor` of its size, and every physics step grows it
// by `speed` until it is back to the size it was made with.
#include "engine/core/object.h"

namespace game {

class ButtonAnimation : public engine::Component {
public:
    float initial_size_x = 1.0f;
    float initial_size_y = 1.0f;
    float factor = 0.85f;
    float speed = 1.03f;
    bool GO = false;

    void awake() override;
    void fixedUpdate() override;
    const engine::OpTable& operations() const override;

    void Go();
};

}  // namespace game
