#pragma once
// The ring-side weapons: which one stands within reach of each wrestler, and the throw of the
// ground-weapon exchange. `InitializingObject` (an event at the release moment of the pick-up
// clips) takes the attacker's nearest weapon in the order chair, stairs, table, hides the standing
// one and sends a thrown copy at the receiver; on impact the moment slows, the receiver goes
// down and takes the chair damage, and a chair or table breaks into pieces.
#include "engine/core/object.h"
#include "engine/sim/audio.h"
#include "game/common/scene_types.h"

namespace game {

class ChairTableAttackManager : public engine::Component {
public:
    ObjRef Chair2, Stair2, Table2;  // the standing weapons
    engine::Prefab throwingObjChairPrefab, throwingObjStairPrefab, throwingObjTablePrefab;
    engine::Prefab brokerChair, iRonStandBrokable;  // what a smashed chair and table leave
    float reach = 2.2f;  // a weapon this close (on the floor plan) to a wrestler is near
    ObjRef attackButton;  // the HUD's weapon button: shown while a weapon is near the player

    void update() override;

    void InitializingObject();
    void NormalTime();

    const engine::OpTable& operations() const override;

private:
    void updateNearFlags();
};

// A weapon in flight at a combo fighter's `chairTarget`: it turns to its target every frame and
// is pushed forward; at 0.4 from the target it strikes.
class ThrowingObject : public engine::Component {
public:
    ObjRef target;           // the receiver's landing point
    ObjRef receiver;         // the receiver's combo fighter
    ObjRef receiverFighter;  // the receiver's free fighter, who takes the damage
    engine::Prefab broken;   // what it breaks into, if anything
    engine::Ref<ChairTableAttackManager> manager;
    bool isMoving = false;
    float push = 35.0f;  // forward acceleration, m/s²
    float floorY = 0.0f;

    void update() override;

    bool struck() const { return struck_; }

private:
    void strike();
    float speed_ = 0.0f;
    float fall_ = 0.0f;
    bool struck_ = false;
};

}  // namespace game
