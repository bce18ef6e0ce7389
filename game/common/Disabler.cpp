/*
 * Starts a timer for its object in each start method. A selfdestruct_in of exactly 0 schedules
 * nothing, while Disabl is also listed as an operation.
 */
#include "game/common/Disabler.h"

#include "engine/core/world.h"

namespace game {

const engine::OpTable& Disabler::operations() const {
    static const engine::OpTable table{engine::op("Disabl", &Disabler::Disabl)};
    return table;
}

void Disabler::start() { invoke("Disabl", time); }

void Disabler::Disabl() { gameObject().setActive(false); }

void SelfDestruct::start() {
    if (selfdestruct_in != 0.0f) world().destroy(&gameObject(), selfdestruct_in);
}

}  // namespace game
