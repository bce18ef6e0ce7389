#pragma once
// Timed removal: Disabler deactivates its object `time` seconds (scaled) after it starts;
// SelfDestruct destroys its object `selfdestruct_in` seconds (scaled) after it starts, or never
// with 0.
#include "engine/core/object.h"

namespace game {

class Disabler : public engine::Component {
public:
    float time = 1.11f;

    void start() override;
    const engine::OpTable& operations() const override;

    void Disabl();
};

class SelfDestruct : public engine::Component {
public:
    float selfdestruct_in = 4.0f;

    void start() override;
};

}  // namespace game
