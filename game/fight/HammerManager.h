#pragma once
// On every combo fighter: the strikes of the hammer exchange. The hammer clips raise its
// operations: the pick-up, the light and heavy strikes with their effects and damage, the receiver
// going down, and the end of the exchange.
#include "engine/core/object.h"
#include "game/common/scene_types.h"

namespace game {

class HammerManager : public engine::Component {
public:
    ObjRef hammer;    // the hammer in the fighter's hand; shown while it swings
    ObjRef vfxPoint;  // where the strike effects appear: moved to where the hammer's head meets the receiver's

    void start() override;
    // While the hammer is shown it goes with the swing: the right hand holds its handle and the
    // figure reaches to where the swing has the hand, so the head lands on the receiver's head.
    void lateUpdate() override;

    void HammerPicking();
    void ReactionOnHammerHit();
    void HammerPicked();
    void SmallHitVFX();
    void LargeHitVFX();
    void WaitForHeavyAttack();
    void IdleStateAfterReaction();
    void GettingDownOnHammer();
    void OnHammerAttackHappend();
    void DelayForHammerRegain();
    // The clips show and hide the hammer in the hand.
    void ShowHammer(bool shown);

    const engine::OpTable& operations() const override;

    bool lowerReaction() const { return isLowerReaction; }

private:
    // The other combo fighter, who takes the hammer; null without a combo manager.
    engine::GameObject* receiver() const;
    // The hammer in the right hand where the clip has the swing, and the figure's hand reaching there.
    void hold();
    // Moves vfxPoint to where the hammer's head meets the receiver's head at this moment.
    void placeStrikeEffect();

    bool isLowerReaction = false;
    bool reaching_ = false;  // this hammer set its figure's right-hand reach
};

}  // namespace game
