#include "game/fight/IKControl.h"

namespace game {

void IKControl::update() {
    if (ikActive) {
        WeightValue += 0.02f;
        if (WeightValue >= 1.0f) WeightValue = 1.0f;
    } else {
        WeightValue -= 0.4f;
        if (WeightValue <= 0.0f) WeightValue = 0.0f;
    }
}

}  // namespace game
