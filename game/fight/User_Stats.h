#pragma once
// A free fighter's stats and drive: health and stamina, its input fields (movement, punch, kick,
// block, dodge) turned into animation parameters, facing its opponent, the stamina rule and the
// slower animation of a tired fighter.
#include "engine/core/object.h"
#include "engine/sim/animator.h"
#include "game/common/scene_types.h"

namespace game {

class HitReaction;

class User_Stats : public engine::Component {
public:
    bool SetInput = false;  // keyboard scheme: read the keyboard axes and buttons
    bool SetStamina = true;
    bool InvertedControl = false;
    ObjRef Target;  // the opponent's active free fighter
    ObjRef UserCam, CameraTracker, CineTracker;
    float DistanceToStay = 0.8f;
    float Speed = 0.0f;  // sideways, -1 to 1
    float Dir = 0.0f;    // forwards, -1 to 1; 1 walks towards the target
    bool Dodge = false;
    bool Block = false;
    bool Punch = false;
    bool Kick = false;
    float Health = 100.0f;
    float Stamina = 100.0f;
    bool Alive = true;

    void onEnable() override;
    void update() override;
    void fixedUpdate() override;

    // The opponent's active free fighter: a "Player" fighter targets the opponent's, any other the
    // player's. Null when the match has none.
    engine::GameObject* findTarget() const;

    int styleID() const { return styleID_; }
    float staminaReductionValue() const { return staminaReductionValue_; }

private:
    void assignStats();
    void actionCost();
    void keyboardInput();
    void stepBackAndLunge(float dt);
    float attacking() const;

    engine::Ref<engine::Animator> anim;
    // The animator's parameters written and read every frame.
    engine::Animator::Param x_{"X"}, y_{"Y"}, block_{"Block"}, dodge_{"Dodge"}, punch_{"Punch"}, kick_{"Kick"},
        style_{"Style"}, attacking_{"Attacking"};
    engine::Ref<HitReaction> HIT_React;
    int actionID_ = 0;
    int styleID_ = 0;
    float staminaReductionValue_ = 0.0f;
    bool dodgeHeld_ = false;  // the dodge input as last seen, so that a held press steps once
};

}  // namespace game
