#pragma once
// On every combo fighter: applies a combo's damage when the receiver reaches its damage state, and
// takes the events of the combo clips (end of combo, taunt, the thud on the mat).
#include "engine/core/object.h"
#include "game/common/scene_types.h"
#include "game/match/kept_component.h"

namespace engine {
class Animator;
}

namespace game {

class OnComboEnemy : public engine::Component {
public:
    ObjRef comboVFXPoint;

    void start() override;
    void update() override;

    void OnComboComplete();
    void Taunt();
    void PlayerLocate();
    void soundEffects();
    void PainSound();
    void OnAnimationStart(int Number);

    const engine::OpTable& operations() const override;

    bool damageApplied() const { return isStateGet; }

private:
    bool isStateGet = false;
    KeptComponents<engine::Animator, 1> animator_;
};

// The progress value of an animator's current state: its first clip's weight x length x frame
// rate, truncated; not finite or absent reads as -1.
int comboProgressValue(const engine::GameObject& fighter);

}  // namespace game
