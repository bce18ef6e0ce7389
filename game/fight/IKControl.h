#pragma once
// A fighter's hand and look targets: the reach weight eases in while active and drops out fast
// when not; the pose pass reads the targets and weights.
#include "engine/core/object.h"
#include "game/common/scene_types.h"

namespace game {

class IKControl : public engine::Component {
public:
    float WeightValue = 0.0f;
    bool ikActive = false;
    ObjRef rightHandObj, leftHandObj, lookObj;

    void update() override;

    // What the pose pass applies this frame; a weight is 0 when its target is not set.
    float lookWeight() const { return lookObj ? 0.3f * WeightValue : 0.0f; }
    float rightHandWeight() const { return rightHandObj ? WeightValue : 0.0f; }
    float leftHandWeight() const { return leftHandObj ? WeightValue : 0.0f; }
};

}  // namespace game
