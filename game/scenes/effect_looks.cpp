/*
 * Sets the particle look, size and excitement of the effects held in the match's registry, passing
 * each slot through one helper that changes nothing else on the effect.
 */
#include "game/scenes/effect_looks.h"

#include "engine/sim/particles.h"
#include "game/fight/VFXManagerScript.h"

namespace game::scenes {
namespace {

// An empty slot, or an effect without a particle system, is skipped silently, so the slots must be
// filled beforehand.
void dress(const ObjRef& slot, engine::ParticleLook look, float size, float excitement) {
    engine::GameObject* effect = slot.get();
    if (!effect) return;
    if (auto* p = effect->getComponent<engine::ParticleSystem>()) {
        p->look = look;
        p->size = size;
        p->excitement = excitement;
    }
}

}  // namespace

void dressEffects(const VFXManagerScript& r) {
    using L = engine::ParticleLook;
    dress(r.punch_VFX, L::Sparks, 0.8f, 0.0f);
    dress(r.kick_VFX, L::Impact, 1.0f, 0.0f);
    dress(r.combo1_VFX, L::Trail, 1.2f, 0.5f);
    dress(r.combo2_VFX, L::Trail, 1.2f, 0.5f);
    dress(r.combo3_VFX, L::Trail, 1.2f, 0.5f);
    dress(r.c_Attack, L::Sweat, 1.0f, 0.4f);
    dress(r.combo, L::Flash, 1.6f, 1.0f);
    dress(r.playerChange, L::Impact, 1.4f, 0.6f);
}

}  // namespace game::scenes
