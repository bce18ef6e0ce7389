/*
 * Applies the three angles in one rotate call per update, so turning speed follows the frame rate.
 */
#include "game/common/rotating.h"

namespace game {

void rotating::update() {
    transform().rotate({xAngle, yAngle, zAngle}, is_self ? engine::Space::Self : engine::Space::World);
}

}  // namespace game
