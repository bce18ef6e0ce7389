#pragma once
// The match camera's follow rig. Every frame it turns towards a framing chosen from the fight
// state and slides towards the fighters: the walking fight from the player's side, each scripted
// exchange around its two combo bodies, the end of the bout around the winner and the beaten
// wrestler. Its pivot's "Zoom" (1 the fight view, 2 the close view) moves the camera mount in or
// out; a blow's shake jitters the camera holder until the shake runs out.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/sim/animator.h"
#include "game/common/scene_types.h"
#include "game/match/kept_component.h"

namespace engine {
class Animator;
}

namespace game {

class FKManager;
class User_Stats;

class CameraRig : public engine::Component {
public:
    float MoveSpeed = 0.2f;  // per-frame easing factor for the position
    ObjRef PivotPoint;       // the pivot whose animator holds "Zoom"
    float ShakeTimer = -1.0f;
    float ShakeAmount = 0.0f;
    ObjRef GameCamera;     // where the rendering camera sits
    ObjRef MainCamHolder;  // the normal camera mount

    // The camera mount under the pivot and its two places in the pivot's frame; the mount always
    // looks at `mountAim`.
    ObjRef Mount;
    engine::vec3 normalMount{0.0f, 2.4f, -5.0f};
    engine::vec3 closeMount{0.0f, 2.0f, -4.8f};
    engine::vec3 mountAim{0.0f, 1.5f, 0.0f};
    float mountEase = 0.05f;

    void start() override;
    void update() override;

    // Stores a shake of strength ShakePwr for ShakeDur seconds; the holder jitters meanwhile.
    void ShakeCamera(float ShakePwr, float ShakeDur);

    bool isHolding() const { return isRotate; }

private:
    engine::Routine WaitForWhile();
    void follow();
    void zoom();
    void shake();
    void easePosition(engine::vec3 target);
    void easeRotation(engine::quat target, float t);

    ObjRef Player, Enemy;
    engine::Ref<FKManager> GameSets;
    bool isRotate = false;
    bool holdRunning_ = false;
    KeptComponents<User_Stats, 1> stats_;
    KeptComponents<engine::Animator, 1> pivots_;
    engine::Animator::Param zoom_{"Zoom"};  // the pivot's, read every frame
    // The mount's turn as set last, and the aim it was worked out from.
    bool mountTurnKept_ = false;
    engine::vec3 mountTurnAhead_{0.0f};
    engine::quat mountTurn_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game
