#pragma once
#include "engine/core/object.h"
#include "engine/sim/physics.h"

namespace game {

// A zone of the ring (the scene puts it in front of the ring edge): tells the combo controller which
// side is inside it; with both inside no combo starts.
class InsideManager : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

}  // namespace game
