/*
 * Steps one shared weight by a fixed amount per update, not per second, then derives the hand and
 * look weights from it: a full ease-in takes about 50 updates, a full drop 3.
 */
#include "game/fight/IKControl.h"

#include "engine/sim/look.h"

namespace game {

void IKControl::update() {
    if (ikActive) {
        WeightValue += 0.02f;
        if (WeightValue >= 1.0f) WeightValue = 1.0f;
    } else {
        WeightValue -= 0.4f;
        if (WeightValue <= 0.0f) WeightValue = 0.0f;
    }
    applyToFigure();
}

void IKControl::applyToFigure() {
    auto* look = look_.of(&gameObject());
    if (!look) return;
    engine::Reach& r = look->reach;
    r.leftHandWeight = leftHandWeight();
    r.rightHandWeight = rightHandWeight();
    r.lookWeight = lookWeight();
    // An unset target leaves the figure's last position as it was, which does not show because its
    // weight has just been written as 0.
    if (leftHandObj) r.leftHand = leftHandObj->transform().position();
    if (rightHandObj) r.rightHand = rightHandObj->transform().position();
    if (lookObj) r.lookAt = lookObj->transform().position();
}

}  // namespace game
