#pragma once
// The combo controller of the match: stages the scripted combo exchanges on top of the free fight,
// owns the fight state the other fight components share, the camera's field of view, and the end
// of the bout.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/world_local.h"
#include "engine/platform/device.h"
#include "engine/sim/audio.h"
#include "engine/sim/tween.h"
#include "game/common/scene_types.h"
#include "game/match/kept_component.h"

namespace game {

class ComboManager : public engine::Component {
public:
    // ---- the combos
    std::vector<Controller> playerCombos_Animator;   // this match's loadout, attacker side
    std::vector<Controller> enemiesCombos_Animator;  // the receivers, parallel to the above
    std::vector<Controller> comboPlayersAnimator;    // catalogue of attacker controllers
    std::vector<Controller> comboEnemiesAnimator;    // catalogue of receiver controllers, same order
    ObjRef secondE_Hint;
    ObjRef hint;
    ObjRef ring;
    ObjRef rope;
    ObjRef cameraPivot;
    engine::AudioClip throwSound;
    engine::AudioClip onGroundSound;  // a combo fighter hitting the mat
    ObjRef playerComboButton;

    static inline engine::WorldLocal<engine::Ref<ComboManager>> cm_Instance;

    int enemyComboCounter = 0;
    int randAnimator = 0;
    int comboRandForEnemy = 0;
    bool tauntOfEnemy = false;
    bool ComboDisabler = true;
    bool tauntOfPlayer = false;
    bool tauntDelay = false;
    bool isComboActive = false;
    bool forEnemyReaction = false;
    bool forPlayerReaction = false;
    bool isComboOver = false;
    bool isEntryCombo = false;
    bool isPlayerInside = false;
    bool isEnemyInside = false;
    bool hammerAttackHappening = true;
    float cameraViewValue = 45.0f;
    std::string comboPerson = "Player";
    static inline engine::WorldLocal<bool> comboInPlay{false};

    // ---- the hammer
    Controller hammerAttack, hammerAttackRev;
    engine::AudioClip hammerPain;
    engine::AudioClip _throwSound;
    engine::AudioClip pickSound;
    ObjRef hammerAttackButton;
    std::string hammerPerson;
    bool hammerButtonClickByPlayer = false;
    bool isHammerAttackHappend = false;
    bool IsAttackByEnemy = false;  // the opponent's weapon attacks are locked for 30 s

    // ---- the ground weapons
    engine::AudioClip chairTableAttackSound;
    Controller chairTableAttack, chairTableAttackRev;
    bool chairAttackPressed = false;
    std::string chairTablePerson;
    bool isChairNear = false, isTableNear = false, isStairNear = false;
    bool isChairNear_Enemy = false, isTableNear_Enemy = false, isStairNear_Enemy = false;

    // ---- the tag partners
    ObjRef p2Player;  // the partner-call button, pulsing
    Controller HandTouch, EntryAfterHandTouch, idleState;
    ObjRef tempPos, tempPos_E;  // the tag spots of the player's and the opponent's side
    int TempValue1st = 0, TempValuse2nd = 0;
    int TempValue1st_E = 0, TempValuse2nd_E = 0;
    bool isSecondCall = false, isSecondCallForEnemy = false;
    bool isPlayerEnter = false, isEnemyEnter = false;
    bool isPlayerChange = false, isEnemyChange = false;

    // ---- the ring-edge entry
    Controller entry, entryRev;

    // ---- the end of the bout
    engine::AudioClip youWin;
    engine::AudioClip youLoose;
    Controller winner;
    Controller loser;
    ObjRef _Camera;
    ObjArray roundEndPoints;  // child 0: the loser's mark, child 1: the winner's
    bool isRoundEned = false;
    std::string winnerPerson;

    void start() override;
    void update() override;

    void OnComboClick(const std::string& side);
    void EnemyComboTurnOn();
    void PlayerComboButtonNonIteractive(float seconds);
    void onAnimationComplete();
    void OnComboEffect();
    void OnComboAttackVfx();
    void Vibrate();
    void DisableAnimator();
    void WaitForPause();
    void OnTauntCall();
    void EnemyTaunt();
    void PlayerTauntDelay();
    void AnimationSpeedSlower();
    void AnimationSpeedFaster();
    void CameraZoomOut();
    void CameraZoomIn();
    void WaitForHammer();
    void RoundEnd(const std::string& winnerSide);
    void WaitForLoser();
    void WaitForCloseUp();  // the end-of-bout close-up after the knock-out shot

    void HammerAttack(const std::string& side);
    void EnemyDelayForAttack();
    void AttackByEnemy();
    void WaitForHammerAttack();
    void PainByHammer();
    void ChairTableAttack(const std::string& side);
    void AttackCallFunc_Enemy();
    void OnAttackComplete();
    void TrueForUpdate();
    void SecondPlayerCall();
    void SecondEnemyCall();
    void OnHandTouchPlayer();
    void OnHandTouchEnemy();
    void SP_Entry();
    void SE_Entry();

    const engine::OpTable& operations() const override;

    // The bodies of the active wrestlers, from the level set-up's current slots; null when the
    // match has no such body.
    engine::GameObject* freePlayer() const;
    engine::GameObject* freeEnemy() const;
    engine::GameObject* comboPlayer() const;
    engine::GameObject* comboEnemyFighter() const;
    bool isPositioned() const { return isPostioned; }
    engine::vec3 lastCameraPosition() const { return lastPos; }
    engine::vec3 lastCameraRotation() const { return lastRot; }
    bool closeUpStarted() const { return closeUp_; }

    // Hand the bout from the free fighters to the combo fighters and back.
    void stageFighters();
    void releaseFighters();

    // How far apart (hips to hips) the combo fighters stand while a combo plays: the distance its
    // blows, kick and grab are made for.
    static constexpr float kComboSpacing = 0.95f;
    // How far from the ring's middle, along either side, a spaced pair may stand (the ropes are at 3 m).
    static constexpr float kComboInside = 2.6f;
    // The farthest from the ring's middle, along either side, a fighter is put back after a combo.
    static constexpr float kInsideRopes = 2.85f;
    // ... and while a hammer swings: an arm and the hammer's length, from the shoulder to the head it
    // strikes. The pick-up steps back kHammerPickStep first.
    static constexpr float kHammerSpacing = 1.6f;
    static constexpr float kHammerPickStep = 0.4f;

private:
    engine::Routine DelayForCombo(std::string side);
    engine::Routine enableComboButtonAfter(float seconds);
    void buildLoadout();
    void closeIn();
    void spaceComboFighters(float spacing);
    void scheduleComboEffect(bool shortDelays);
    const std::string& currentComboName() const;
    void partnerSteps();
    void partnerArrives(bool playerSide);
    void partnerSwap(bool playerSide);
    void tagCameraOut();
    void zoomPivot(int zoom);
    // The other of the two slots a side saved at the start, for a side that has tagged before.
    static int otherSlot(int active, int partner, int first, int second);

    engine::Ref<engine::TweenPosition> pos;
    engine::Ref<engine::TweenRotation> rot;

    bool isPostioned = false;
    // How far each combo fighter was moved to stand kComboSpacing apart; the free fighters come
    // back where they stood before it.
    engine::vec3 spacedPlayer_{0.0f}, spacedEnemy_{0.0f};
    bool closeUp_ = false;  // the end-of-bout close-up has taken the camera
    bool hammerUsed_ = false;  // the player's hammer attack of this match has been taken
    engine::vec3 lastPos{0.0f};
    engine::vec3 lastRot{0.0f};
    engine::KeptService<engine::Device> device_;  // what each combo's hit vibrates
    // Whether the saved game names no opponent's partner, as read at the store's stamp below.
    bool noEnemyPartner() const;
    mutable bool noEnemyPartner_ = false;
    mutable std::uint64_t partnerStamp_ = 0;  // stamps start at 1
    // The tag hint's spin and the tag button's pulse, asked for every frame.
    KeptComponents<engine::TweenRotation, 1> hintSpin_;
    KeptComponents<engine::TweenScale, 1> tagPulse_;
};

}  // namespace game
