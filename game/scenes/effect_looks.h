#pragma once
// How each effect slot of the match's effect registry looks when it plays.
namespace game {
class VFXManagerScript;
}

namespace game::scenes {

// Gives every effect the registry holds its own look: sparks for a punch, an impact ring for a
// kick, trails for the combo moves, sweat for a combo's attack, the flash for its finish, and a
// ring for the change of wrestlers. The effects keep their colours and lengths.
void dressEffects(const VFXManagerScript& registry);

}  // namespace game::scenes
