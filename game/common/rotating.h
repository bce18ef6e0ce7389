#pragma once
// Turns its object by the same angles every frame (whatever the frame's length), about its own axes
// when `is_self` is set and the world's otherwise.
#include "engine/core/object.h"

namespace game {

class rotating : public engine::Component {
public:
    float xAngle = 0.0f;
    float yAngle = 0.0f;
    float zAngle = 0.0f;
    bool is_self = true;

    void update() override;
};

}  // namespace game
