#pragma once
// The keyboard scheme of the free fight: the axes and buttons the fighters read.
#include "engine/core/input.h"

namespace game {

// "Horizontal": a / left -1, d / right +1;  "Vertical": s / down -1, w / up +1;
// buttons "Punch" (j), "Kick" (k), "Block" (l), "Dodge" (space).
engine::InputMap keyboardScheme();

}  // namespace game
