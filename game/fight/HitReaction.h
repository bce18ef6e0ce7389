#pragma once
// On each free fighter: turns its blows into hit reactions, damage, sounds and sparks, tells the
// combo controller who landed a blow, and notices when its own fighter is beaten. TakeDamage is the
// one place where a fighter's health goes down.
#include <string>
#include <vector>

#include "engine/sim/audio.h"
#include "engine/core/object.h"
#include "game/common/scene_types.h"
#include "game/match/kept_component.h"

namespace engine {
class Animator;
}

namespace game {

class User_Stats;
class FKManager;

class HitReaction : public engine::Component {
public:
    bool SlowmotionKO = true;
    float DistanceToReact = 0.5f;  // a blow connects only closer than this
    std::vector<engine::AudioClip> HitSFXlow;
    std::vector<engine::AudioClip> BlockSFXlow;
    engine::AudioClip HardHitBoom;
    bool AllowHit = true;
    bool Online = false;  // blows play their reactions but cost nothing
    float Damage = 0.0f;
    ObjRef leftPunchHit, rightPunchHit, leftKickHit, rightKickHit;

    void start() override;
    void update() override;

    void Wait();
    void SetupHealth();
    void SetDamage(float HitDamage);
    void HitReact(int HitID);
    void TakeDamage(float damage);
    void TakeStamina(float damage);
    void InitiationOfParticle(const std::string& hitPoint);
    void WaitForBell();
    void StopSlowMo();
    void WinLoosePanel();
    void DelayForWhile();
    void DelayForWhileEnemy();
    void DelayForWhilePlayer();

    const engine::OpTable& operations() const override;

    // Read-only views for the HUD, the tests and the transcript.
    bool hitHappened() const { return hitHappend; }
    float staminaRatio() const { return Stamina; }
    const std::string& beatenSide() const { return name_; }

private:
    void updateHitPermission();
    // The light or the heavy hit sound, and the camera shake that goes with it.
    void blowEffects();

    engine::Ref<User_Stats> U_S;
    engine::Ref<FKManager> Global_Script;  // the round keeper, for the reward modes' score
    bool appliedSlowmo = false;
    bool hitHappend = false;
    float score = 100.0f;
    float Stamina = 0.0f;
    std::string name_;  // this fighter's side once its health has run out
    // The opponent's stats and animator, asked for every frame.
    KeptComponents<User_Stats, 1> targetStats_;
    KeptComponents<engine::Animator, 1> targetAnimator_;
};

}  // namespace game
