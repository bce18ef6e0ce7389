#pragma once
// The match's round keeper, on the scene object tagged "GameSettings". Every frame it follows which
// two wrestlers are the player and the opponent, drives the health and stamina bars, runs the
// minutes:seconds round clock and the pause before a round, notices a knocked-out fighter, eases
// the camera store between its framings, shows the fighters' names, wires the control scheme and,
// with the on-screen joystick, turns the player towards the opponent and feeds the stick into its
// movement. It also owns the handlers of the punch, kick, block and dodge buttons and the
// three-shot introduction.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sim/audio.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "game/common/scene_types.h"
#include "game/match/kept_component.h"

namespace engine {
class Animator;
}

namespace game {

class AIControlInput;
class CameraRig;
class IKControl;
class User_Stats;

enum class ControlSetUp : std::int32_t { Keyboard = 0, Mobile = 1 };

class FKManager : public engine::Component {
public:
    std::int32_t LocalScore = 0;  // the hit reactions add to it in the reward modes
    ControlSetUp ControlScheme = ControlSetUp::Keyboard;
    bool IntroAct = false;
    bool OfflineReward = false;
    bool OnlineReward = false;  // also: the names come from the wrestlers' objects
    bool AddedReward = false;
    bool playerwon = false;
    bool FriendlyStart = true;
    float BumpDistance = 1.5f;
    ObjRef fistTarget1, fistTarget2;  // where the player's and the opponent's left hands reach
    bool Fistbumped = false;
    bool exiting = false;
    ObjRef LocalPlayer, Enemy;  // the walking wrestlers, refreshed from the level set-up
    ObjRef _Punch, _Kick;       // their animation is switched on briefly on a press
    std::string Player1Name, Player2Name;
    std::vector<std::string> RandomPlayerName;  // the opponent's name is drawn from these
    bool CinemeticStart = false;
    float WaitTimer = 5.0f;   // seconds left before a round starts
    float waitTimer2 = 5.0f;  // seconds left after the match ends before leaving
    std::int32_t NumberOfRounds = 0;  // rounds still to play after the current one
    std::int32_t PerRoundTime = 0;    // minutes on the round clock
    bool MatchStarted = false;
    bool MatchEnded = false;
    bool RoundStarted = false;
    bool RoundEnded = false;
    engine::AudioClip StartingBell, fightSound;
    bool bellplayed = false;
    bool onHitClick = false;  // a punch or kick press is being held off
    // The fight camera rig: its GameCamera (the shots and the knock-out move it) and its
    // MainCamHolder (where the last shot hands the camera back).
    engine::Ref<CameraRig> CameraScript;
    ObjRef CamStore;  // eases towards the framing of the moment
    engine::vec3 StartUp{0.0f};
    ObjRef StartUpRot;
    engine::vec3 GamePos{0.0f};
    ObjRef GameRot;
    engine::vec3 Combo1Pos{0.0f};
    ObjRef Combo1Rot;
    engine::vec3 Combo2Pos{0.0f};
    ObjRef Combo2Rot;
    float seconds = 0.0f;
    float minutes = 0.0f;
    engine::Ref<engine::Text> Player1NameBanner, Player2NameBanner;  // optional
    engine::Ref<engine::Slider> StaminaBar, EnemySBar, HealthBar, EnemyHBar;
    engine::Ref<engine::Image> playerHealth, enemyHealth;
    engine::Ref<engine::Image> playerHealth_R, enemyHealth_R;  // trailing bars
    engine::Ref<engine::Text> Player1NameUI, Player2NameUI;    // spaced out, with "(AI)"
    engine::Ref<engine::Text> Player1NameUI2, Player2NameUI2;  // plain, upper case
    engine::Ref<engine::Text> Timer;
    ObjRef EndScreenUI, GameScreenUI;
    ObjRef ControlSchemeOBJ, MobileControlOBJ;  // keyboard and joystick control sets
    float getFillAmountPlayer = 0.0f;
    float getFillAmountEnemy = 0.0f;
    bool ShowCam1 = false, ShowCam2 = false, ShowCam3 = false;
    bool ShowCamboCamera1 = false, ShowComboCamera2 = false;
    bool AppliedName = false, AppliedControlScheme = false;
    float nameTimer = 2.0f;

    void start() override;
    void fixedUpdate() override;
    void update() override;

    // The on-screen buttons: 1 on a press, 0 on its release.
    void PunchFunc(int value);
    void KickFunc(int value);
    void BlockFunc(int value);
    void DodgeFunc(int value);
    void PunchAnimTrue();
    void KickAnimTrue();
    void Wait();
    void WaitForWhile();
    void DelayForAttackPunch();
    void DelayForAttackKick();
    void StartVoice();
    void Show2();
    void Show3();

    const engine::OpTable& operations() const override;

    // A name with a blank after each of its characters: "Max" becomes "M a x ".
    static std::string spacedOut(const std::string& name);

private:
    void refreshFighters();
    User_Stats* localStats() const;
    User_Stats* statsOf(const engine::GameObject* o) const;
    void introductionShots();
    void updateBars(float dt);
    void runClock(float dt);
    void showClock();
    void stageCamera();
    void roundProgress(float dt);
    void knockOutCheck();
    void fistBump();
    void applyNames();
    void keepRoomForNames();
    void steer(float dt);

    bool downReported_ = false;  // the knock-out of this round has been shown
    // The clock's text as last worked out, and the minutes and seconds it shows.
    std::string clockText_;
    long clockMinutes_ = 0, clockSeconds_ = 0;
    bool clockWorkedOut_ = false;
    engine::GameObject* gameCamera() const;
    // The fighters' components this keeper reads every frame.
    mutable KeptComponents<User_Stats> stats_;
    KeptComponents<IKControl> iks_;
    KeptComponents<AIControlInput> ais_;
    KeptComponents<engine::Animator, 1> animators_;
    engine::GameObject* mainCamHolder() const;
};

}  // namespace game
