#pragma once
// The main menu's panel of the desktop settings: volumes, the screen and the keys.
#include "engine/core/world.h"

namespace game::scenes {

// Builds the panel "desktopSettingsPanel" under `canvas`, hidden; its BACK button hides it again.
// Returns the panel.
engine::GameObject* buildDesktopSettings(engine::World& world, engine::GameObject* canvas, engine::GameObject* clickSound);

}  // namespace game::scenes
