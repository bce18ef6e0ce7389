#include "game/common/keyboard.h"

namespace game {

engine::InputMap keyboardScheme() {
    return {
        {{"Horizontal", {"a", "left"}, {"d", "right"}}, {"Vertical", {"s", "down"}, {"w", "up"}}},
        {{"Punch", "j"}, {"Kick", "k"}, {"Block", "l"}, {"Dodge", "space"}},
    };
}

}  // namespace game
