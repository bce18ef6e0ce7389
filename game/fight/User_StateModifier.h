#pragma once
// Keeps a free fighter's ragdoll settings in step with what it is doing: stiffer against the ring
// while it attacks, and dead once it is out of the bout.
#include "engine/core/object.h"
#include "engine/sim/animator.h"
#include "engine/sim/ragdoll.h"

namespace game {

class User_Stats;

class User_StateModifier : public engine::Component {
public:
    void start() override;
    void update() override;

private:
    engine::Ref<engine::Animator> anim;
    engine::Animator::Param attacking_{"Attacking"};  // read every frame
    engine::Ref<User_Stats> stats;
    engine::Ref<engine::RagdollBehaviour> ragdoll;
};

}  // namespace game
