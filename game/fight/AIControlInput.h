#pragma once
// The opponent's brain: writes its free fighter's input fields every frame from the distance to
// the player, both fighters' health and stamina and what the player is doing, at the level's
// attack rhythm.
#include "engine/core/object.h"
#include "engine/core/ops.h"
#include "game/common/scene_types.h"

namespace engine {
class Animator;
}

namespace game {

class User_Stats;

class AIControlInput : public engine::Component {
public:
    float DistanceToKeep = 2.5f;
    // Raised each time the brain regains its attack: the scene binds the weapon and hammer
    // decisions to it.
    engine::EventList onAttackDecision;

    void start() override;
    void update() override;

    void RegainAttack();

    const engine::OpTable& operations() const override;

    bool punched() const { return punched_; }

private:
    void engage();
    void attack();

    ObjRef Target;
    bool punched_ = false;
    int DirDecision = 0;
    float Stamina = 1.0f;
    engine::Ref<User_Stats> AS_Scripts;
    engine::Ref<engine::Animator> Anim;
};

}  // namespace game
