#pragma once
// Scrolls the main texture of its renderer's second material sideways, a step every `time` seconds
// of real time, wrapping back to the start after 50 units.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/sim/renderer.h"

namespace game {

class waterTitlingeffect : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> rend;
    float time = 0.05f;  // seconds of real time between steps
    float speed = 0.2f;

    void start() override;

    float offset() const { return temp; }

private:
    engine::Routine Scroll();
    void step();

    float temp = 0.0f;
    std::shared_ptr<engine::MaterialSlot> mat;
};

}  // namespace game
