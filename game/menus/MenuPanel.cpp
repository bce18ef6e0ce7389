/*
 * Gives buttons two named actions on a panel, each of which sets the active flag of the object
 * carrying the component.
 */
#include "game/menus/MenuPanel.h"

namespace game {

const engine::OpTable& MenuPanel::operations() const {
    static const engine::OpTable table{
        engine::op("Show", &MenuPanel::Show),
        engine::op("Hide", &MenuPanel::Hide),
    };
    return table;
}

void MenuPanel::Show() { gameObject().setActive(true); }
void MenuPanel::Hide() { gameObject().setActive(false); }

}  // namespace game
