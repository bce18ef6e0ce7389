/*
 * Registers the match's first effect registry and plays shared effects at a given pose.
 */
#include "game/fight/VFXManagerScript.h"

#include "engine/sim/particles.h"

namespace game {

void VFXManagerScript::start() {
    if (!vfx_Instance) vfx_Instance = this;
}

void playEffectAt(engine::GameObject* effect, engine::vec3 position, engine::quat rotation) {
    if (!effect) return;
    effect->transform().setPosition(position);
    effect->transform().setRotation(rotation);
    // Activated after the move, so the effect does not show at its former place.
    effect->setActive(true);
    if (auto* particles = effect->getComponent<engine::ParticleSystem>()) particles->play();
}

}  // namespace game
