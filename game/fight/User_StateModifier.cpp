/*
 * Each frame, carries the fighter's Attacking parameter and Alive flag over to its ragdoll,
 * through references looked up once in start().
 */
#include "game/fight/User_StateModifier.h"

#include "engine/sim/animator.h"
#include "game/fight/User_Stats.h"

namespace game {

void User_StateModifier::start() {
    anim = getComponent<engine::Animator>();
    stats = getComponent<User_Stats>();
    ragdoll = getComponent<engine::RagdollBehaviour>();
}

void User_StateModifier::update() {
    engine::RagdollBehaviour* r = ragdoll.get();
    if (!r) return;
    // Without an animator the fighter counts as not attacking, so the knock-out distance is 5
    // rather than 15.
    const float attacking = anim ? anim->getFloat(attacking_) : 0.0f;
    r->normalMode = engine::RagdollBehaviour::Mode::Kinematic;
    r->activateOnStaticCollisions = attacking != 0.0f;
    r->knockOutDistance = attacking == 0.0f ? 5.0f : 15.0f;
    if (User_Stats* s = stats.get())
        r->state = s->Alive ? engine::RagdollBehaviour::State::Alive : engine::RagdollBehaviour::State::Dead;
}

}  // namespace game
