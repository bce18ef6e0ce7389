#pragma once
// A fighter's hand and look targets: the reach weight eases in while active and drops out fast
// when not. Every frame the targets and weights go to the fighter's figure, which reaches and
// looks by them on top of its clip's pose.
#include "engine/core/object.h"
#include "game/common/scene_types.h"
#include "game/match/kept_component.h"

namespace engine {
class Look;
}

namespace game {

class IKControl : public engine::Component {
public:
    float WeightValue = 0.0f;
    bool ikActive = false;
    ObjRef rightHandObj, leftHandObj, lookObj;

    void update() override;
    // Hands this frame's targets and weights to the figure on the same object (if it has one).
    void applyToFigure();

    // What the pose pass applies this frame; a weight is 0 when its target is not set.
    float lookWeight() const { return lookObj ? 0.3f * WeightValue : 0.0f; }
    float rightHandWeight() const { return rightHandObj ? WeightValue : 0.0f; }
    float leftHandWeight() const { return leftHandObj ? WeightValue : 0.0f; }

private:
    KeptComponents<engine::Look, 1> look_;  // the figure on the same object
};

}  // namespace game
