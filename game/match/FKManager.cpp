#include "game/match/FKManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/camera.h"
#include "engine/sim/tween.h"
#include "game/common/objects.h"
#include "game/common/sound.h"
#include "game/fight/AIControlInput.h"
#include "game/fight/CameraRig.h"
#include "game/fight/ComboManager.h"
#include "game/fight/IKControl.h"
#include "game/fight/LeftAndroidController.h"
#include "game/fight/User_Stats.h"
#include "game/match/LevelManager.h"
#include "game/results/UI.h"

namespace game {

namespace {

// Places the knock-out shot so both wrestlers are in it: from beside the pair, on the side of the
// ring's middle (so the ropes do not cross the picture), the winner standing and the beaten
// wrestler, who falls away from the blow, on the mat beyond.
void frameKnockOut(engine::GameObject* camera, const engine::GameObject* winner, const engine::GameObject* beaten) {
    if (!camera || !winner || !beaten) return;
    const engine::vec3 w = winner->transform().position(), b = beaten->transform().position();
    engine::vec3 away = b - w;
    away.y = 0.0f;
    const float apart = glm::length(away);
    away = apart > 1e-3f ? away / apart : beaten->transform().forward() * -1.0f;
    const engine::vec3 lying = b + away * 0.9f;
    const engine::vec3 middle = (w + lying) * 0.5f;
    // The fighters stand in the ring's frame: its middle is their parent's origin.
    const engine::Transform* ring = winner->transform().parent();
    const engine::vec3 centre = ring ? ring->position() : engine::vec3{0.0f};
    engine::vec3 side{away.z, 0.0f, -away.x};
    if (glm::dot(centre - middle, side) < 0.0f) side = -side;
    const float span = glm::length(lying - w) * 0.5f + 1.0f;
    const float distance = std::max(4.0f, 1.7f * span);
    // Near the ropes or in a corner, the shot turns towards the ring's middle until the camera is
    // inside the ropes; if no way round fits (the two far apart), it stays beside them, outside.
    constexpr float kInside = 2.7f;  // from the ring's middle to just inside the ropes
    engine::vec3 toCentre = centre - middle;
    toCentre.y = 0.0f;
    toCentre = glm::length(toCentre) > 1e-3f ? glm::normalize(toCentre) : side;
    auto inside = [&](engine::vec3 p) { return std::fabs(p.x - centre.x) <= kInside && std::fabs(p.z - centre.z) <= kInside; };
    engine::vec3 at = middle + side * distance;
    bool placed = false;
    for (float turn = 0.0f; turn <= 0.76f && !placed; turn += 0.25f) {
        const engine::vec3 dir = glm::normalize(glm::mix(side, toCentre, turn));
        if (inside(middle + dir * distance)) at = middle + dir * distance, placed = true;
    }
    at.y = middle.y;
    camera->transform().setPosition(at + engine::vec3{0.0f, 2.3f, 0.0f});
    // Aimed above their heads, so the knock-out banner over the top of the screen leaves them clear.
    camera->transform().lookAt(middle + engine::vec3{0.0f, 1.5f, 0.0f});
}

// The camera store closes this fraction of the way to its framing each frame.
constexpr float kCameraEase = 0.01f;

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// To the nearest whole number, halves to the even neighbour (the default rounding mode).
long roundHalfEven(float v) { return std::lrint(v); }

void setFill(engine::Image* image, float amount) {
    if (image) image->setFillAmount(amount);
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void setSlider(engine::Slider* slider, float value) {
    if (!slider) return;
    // On 0..100 already and holding a number, setting the range again would only redraw the bar,
    // which setValue does anyway.
    if (!sameBits(slider->minValue(), 0.0f) || !sameBits(slider->maxValue(), 100.0f) || std::isnan(slider->value())) {
        slider->setMinValue(0.0f);
        slider->setMaxValue(100.0f);
    }
    slider->setValue(value);
}

// A button's press animation: its tweens and animator.
void setAnimation(engine::GameObject* o, bool on) {
    if (!o) return;
    for (auto* tween : o->getComponents<engine::Tweener>()) tween->setEnabled(on);
    for (auto* animator : o->getComponents<engine::Animator>()) animator->setEnabled(on);
}

void trigger(engine::GameObject* o, const char* name) {
    if (auto* a = animatorOf(o)) a->setTrigger(name);
}

void ease(engine::GameObject* store, engine::vec3 position, const engine::GameObject* rotation) {
    if (!store) return;
    engine::Transform& t = store->transform();
    t.setLocalPosition(glm::mix(t.localPosition(), position, kCameraEase));
    if (rotation) t.setLocalRotation(glm::slerp(t.localRotation(), rotation->transform().localRotation(), kCameraEase));
}

void setLeftHand(IKControl* ik, const ObjRef& target) {
    if (ik) ik->leftHandObj = target;
}

void appendSpacedOut(std::string& out, const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        out += name[i];
        // A character may take several bytes: the blank goes after its last one.
        const bool continues = i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0u) == 0x80u;
        if (!continues) out += ' ';
    }
}

// Writes a banner's name into its text, in the room the text already has: upper case, spaced out
// and marked "(AI)" when asked.
void showName(engine::Text* t, const std::string& name, bool spaced, bool ai) {
    if (!t) return;
    std::string& out = t->text;
    if (spaced) {
        out.clear();
        appendSpacedOut(out, name);
        if (ai) out += "(AI)";
    } else {
        out.assign(name);
    }
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool computerDriven(const engine::GameObject* o) { return o && o->getComponent<AIControlInput>(); }

}  // namespace

const engine::OpTable& FKManager::operations() const {
    using F = FKManager;
    static const engine::OpTable table{{
                                           engine::op("PunchFunc", &F::PunchFunc),
                                           engine::op("KickFunc", &F::KickFunc),
                                           engine::op("BlockFunc", &F::BlockFunc),
                                           engine::op("DodgeFunc", &F::DodgeFunc),
                                           engine::op("PunchAnimTrue", &F::PunchAnimTrue),
                                           engine::op("KickAnimTrue", &F::KickAnimTrue),
                                           engine::op("Wait", &F::Wait),
                                           engine::op("WaitForWhile", &F::WaitForWhile),
                                           engine::op("DelayForAttackPunch", &F::DelayForAttackPunch),
                                           engine::op("DelayForAttackKick", &F::DelayForAttackKick),
                                           engine::op("StartVoice", &F::StartVoice),
                                           engine::op("Show2", &F::Show2),
                                           engine::op("Show3", &F::Show3),
                                       },
                                       &Component::operations()};
    return table;
}

std::string FKManager::spacedOut(const std::string& name) {
    std::string out;
    appendSpacedOut(out, name);
    return out;
}

void FKManager::refreshFighters() {
    if (!LevelManager::level_Manager) return;
    // Taken again only when the wrestler in the ring is another one: a reference to the same
    // target reads the same.
    engine::GameObject* enemy = LevelManager::activeEnemy();
    engine::GameObject* player = LevelManager::activePlayer();
    if (Enemy.get() != enemy) Enemy = enemy;
    if (LocalPlayer.get() != player) LocalPlayer = player;
    // Each wrestler looks at the other.
    auto lookAtOther = [this](engine::GameObject* who, const engine::GameObject* other) {
        auto* ik = iks_.of(who);
        const User_Stats* them = statsOf(other);
        if (ik && them && ik->lookObj.get() != them->CameraTracker.get()) ik->lookObj = them->CameraTracker;
    };
    lookAtOther(LocalPlayer.get(), Enemy.get());
    lookAtOther(Enemy.get(), LocalPlayer.get());
}

engine::GameObject* FKManager::gameCamera() const {
    const CameraRig* rig = CameraScript.get();
    return rig ? rig->GameCamera.get() : nullptr;
}

engine::GameObject* FKManager::mainCamHolder() const {
    const CameraRig* rig = CameraScript.get();
    return rig ? rig->MainCamHolder.get() : nullptr;
}

User_Stats* FKManager::statsOf(const engine::GameObject* o) const { return stats_.of(o); }

User_Stats* FKManager::localStats() const { return statsOf(LocalPlayer.get()); }

// ---- start-up and the frame

void FKManager::start() {
    refreshFighters();
    setAnimation(_Punch.get(), false);
    setAnimation(_Kick.get(), false);
    for (const auto* bar : {&enemyHealth, &playerHealth, &enemyHealth_R, &playerHealth_R}) setFill(bar->get(), 1.0f);
    onHitClick = false;
    if (!OnlineReward) Player1Name = "Player Name Offline";
    if (IntroAct) {
        trigger(LocalPlayer.get(), "Intro2");
        trigger(Enemy.get(), "Intro");
    }
    if (!RandomPlayerName.empty()) {
        const int drawn = random().range(0, static_cast<int>(RandomPlayerName.size()));
        Player2Name = RandomPlayerName[static_cast<std::size_t>(drawn)];
    }
    if (engine::Text* banner = Player1NameBanner.get()) banner->text = Player1Name;
    if (engine::Text* banner = Player2NameBanner.get()) banner->text = Player2Name;
    keepRoomForNames();
    seconds = 0.0f;
    minutes = static_cast<float>(PerRoundTime);
}

void FKManager::fixedUpdate() { refreshFighters(); }

void FKManager::update() {
    const float dt = time().deltaTime;
    if (CinemeticStart) {
        refreshFighters();
        introductionShots();
    }
    updateBars(dt);
    runClock(dt);
    if (!RoundEnded) showClock();
    stageCamera();
    roundProgress(dt);
    knockOutCheck();
    if (User_Stats* me = localStats()) me->SetInput = ControlScheme == ControlSetUp::Keyboard;
    fistBump();
    if (MatchStarted && !AppliedName) {
        nameTimer = moveTowards(nameTimer, 0.0f, dt);
        if (nameTimer == 0.0f) applyNames();
    }
    if (!AppliedControlScheme) {
        const bool mobile = ControlScheme == ControlSetUp::Mobile;
        setActive(ControlSchemeOBJ.get(), !mobile);
        setActive(MobileControlOBJ.get(), mobile);
        AppliedControlScheme = true;
    }
    if (ControlScheme == ControlSetUp::Mobile) steer(dt);
}

// ---- the introduction shots

void FKManager::introductionShots() {
    if (!MatchStarted) return;
    if (!ShowCam1) {
        if (const User_Stats* me = localStats()) takePose(gameCamera(), me->CineTracker.get());
        ShowCam1 = true;
        setActive(GameScreenUI.get(), false);
        if (auto* cam = engine::Camera::main(world())) cam->fieldOfView = 35.0f;
    }
    if (!ShowCam2)
        invoke("Show2", 3.0f);
    else if (!ShowCam3)
        invoke("Show3", 3.0f);
}

void FKManager::Show2() {
    cancelInvoke("Show2");
    if (const User_Stats* them = statsOf(Enemy.get())) takePose(gameCamera(), them->CineTracker.get());
    ShowCam2 = true;
}

void FKManager::Show3() {
    cancelInvoke("Show3");
    takePose(gameCamera(), mainCamHolder());
    ShowCam3 = true;
    setActive(GameScreenUI.get(), true);
    if (auto* cam = engine::Camera::main(world())) cam->fieldOfView = 45.0f;
}

// ---- the bars and the clock

void FKManager::updateBars(float dt) {
    // The trailing bar closes half its gap to the health bar per second.
    auto trail = [dt](engine::Image* trailing, const engine::Image* health, float& gap) {
        if (!trailing || !health) return;
        gap = trailing->fillAmount() - health->fillAmount();
        if (gap != 0.0f) trailing->setFillAmount(trailing->fillAmount() - 0.5f * gap * dt);
    };
    if (const User_Stats* me = localStats()) {
        setSlider(StaminaBar.get(), me->Stamina);
        setSlider(HealthBar.get(), me->Health);
        setFill(playerHealth.get(), me->Health / 100.0f);
        trail(playerHealth_R.get(), playerHealth.get(), getFillAmountPlayer);
    }
    if (const User_Stats* them = statsOf(Enemy.get())) {
        setSlider(EnemySBar.get(), them->Stamina);
        setSlider(EnemyHBar.get(), them->Health);
        setFill(enemyHealth.get(), them->Health / 100.0f);
        trail(enemyHealth_R.get(), enemyHealth.get(), getFillAmountEnemy);
    }
}

void FKManager::runClock(float dt) {
    // The clock never ends a round: at zero minutes it stops counting.
    if (!RoundStarted || !(minutes > 0.0f)) return;
    seconds -= dt;
    if (seconds <= 0.0f) {
        seconds = 59.0f;
        minutes -= 1.0f;
    }
}

void FKManager::showClock() {
    engine::Text* t = Timer.get();
    if (!t) return;
    const long m = roundHalfEven(minutes), s = roundHalfEven(seconds);
    if (!clockWorkedOut_ || m != clockMinutes_ || s != clockSeconds_) {
        clockText_ = fmt::format("{}:{:02}", m, s);
        clockMinutes_ = m;
        clockSeconds_ = s;
        clockWorkedOut_ = true;
    }
    t->text = clockText_;
}

// ---- the camera store, the bell and the rounds

void FKManager::stageCamera() {
    engine::GameObject* store = CamStore.get();
    auto* ai = ais_.of(Enemy.get());
    // On a two-on-one level the second opponent fights along with the first.
    const LevelManager* lm = LevelManager::level_Manager.get();
    engine::GameObject* second = lm && lm->isTwoEnemy ? at(lm->enemy, lm->enemyRand_2) : nullptr;
    auto* ai2 = second && second != Enemy.get() ? ais_.of(second) : nullptr;
    if (ai2) ai2->setEnabled(RoundStarted);
    if (!RoundStarted) {
        if (ai) ai->setEnabled(false);
        ease(store, StartUp, StartUpRot.get());
        return;
    }
    if (ShowCamboCamera1) ease(store, Combo1Pos, Combo1Rot.get());
    if (ShowComboCamera2)
        ease(store, Combo2Pos, Combo2Rot.get());
    else
        ease(store, GamePos, GameRot.get());
    if (ai) ai->setEnabled(true);
    if (StartingBell && !bellplayed) {
        if (soundOn(prefs())) {
            playSound(world(), StartingBell, transform().position(), 1.0f);
            invoke("StartVoice", 1.8f);
        }
        bellplayed = true;
    }
}

void FKManager::roundProgress(float dt) {
    if (!RoundEnded) {
        if (NumberOfRounds == 0) return;
        if (WaitTimer == 0.0f) {
            if (!RoundStarted)
                world().transcriptf("round starts ({} more to play after it)", NumberOfRounds);
            RoundStarted = true;
        } else
            WaitTimer = moveTowards(WaitTimer, 0.0f, dt);
        return;
    }
    if (NumberOfRounds > 0) {
        NumberOfRounds -= 1;
        WaitTimer = 5.0f;
        RoundEnded = false;
        return;
    }
    if (!MatchEnded) world().transcript(playerwon ? "match over: the player won" : "match over");
    MatchEnded = true;
    RoundStarted = false;
    RoundEnded = false;
    if (playerwon && !AddedReward) {
        for (const bool reward : {OfflineReward, OnlineReward}) {
            if (!reward) continue;
            playSound(world(), StartingBell, transform().position(), 1.0f);
            AddedReward = true;
        }
    }
    if (waitTimer2 != 0.0f) {
        waitTimer2 = moveTowards(waitTimer2, 0.0f, dt);
        return;
    }
    if (OnlineReward) {
        exiting = true;
        return;
    }
    // A bout whose result is being handed over leaves the match through the result screens.
    const auto* cm = ComboManager::cm_Instance.get();
    if (cm && !cm->winnerPerson.empty()) return;
    world().loadScene(0);
}

void FKManager::knockOutCheck() {
    const User_Stats* me = localStats();
    const User_Stats* them = statsOf(Enemy.get());
    if (!me || !them) return;
    // The main camera is looked for only where it is set.
    if (me->Alive && them->Alive) {
        downReported_ = false;
        RoundEnded = false;
        setActive(EndScreenUI.get(), false);
        if (!RoundStarted) return;
        setActive(GameScreenUI.get(), true);
        const auto* cm = ComboManager::cm_Instance.get();
        if (cm && cm->cameraPivot && cm->cameraPivot->activeInHierarchy())
            if (auto* cam = engine::Camera::main(world())) cam->fieldOfView = cm->cameraViewValue;
        return;
    }
    auto* cam = engine::Camera::main(world());
    RoundEnded = true;
    // The knock-out card gives way to the result panel once the result is handed over.
    const UI* results = UI::ui_Intance.get();
    setActive(EndScreenUI.get(), !(results && results->resultShown()));
    setActive(GameScreenUI.get(), false);
    if (cam) cam->fieldOfView = 40.0f;
    if (!them->Alive) playerwon = true;
    if (!downReported_)
        world().transcriptf("round over: {} is down", !me->Alive ? LocalPlayer->name() : Enemy->name());
    downReported_ = true;
    // The knock-out shot holds on the winner and the beaten wrestler until the end-of-bout
    // close-up takes the camera from there.
    const auto* cm = ComboManager::cm_Instance.get();
    if (cm && cm->closeUpStarted()) return;
    if (!me->Alive) frameKnockOut(gameCamera(), Enemy.get(), LocalPlayer.get());
    else frameKnockOut(gameCamera(), LocalPlayer.get(), Enemy.get());
}


// ---- the fist bump, the names and the joystick

void FKManager::fistBump() {
    const User_Stats* me = localStats();
    const User_Stats* them = statsOf(Enemy.get());
    if (!RoundStarted || !FriendlyStart || !me || !them) return;
    engine::GameObject* player = LocalPlayer.get();
    engine::GameObject* enemy = Enemy.get();
    if (Fistbumped) {
        setLeftHand(iks_.of(player), nullptr);
        setLeftHand(iks_.of(enemy), nullptr);
        return;
    }
    const engine::vec3 d = enemy->transform().position() - player->transform().position();
    if (glm::dot(d, d) > BumpDistance * BumpDistance) {
        setLeftHand(iks_.of(player), fistTarget1);
        setLeftHand(iks_.of(enemy), fistTarget2);
        if (me->Punch || me->Kick || them->Punch || them->Kick) Fistbumped = true;
    } else {
        Fistbumped = true;
    }
}

void FKManager::applyNames() {
    const engine::GameObject* player = LocalPlayer.get();
    const engine::GameObject* enemy = Enemy.get();
    if (OnlineReward) {
        if (player) Player1Name = player->name();
        if (enemy) Player2Name = enemy->name();
    }
    showName(Player1NameUI.get(), Player1Name, true, computerDriven(player));
    showName(Player2NameUI.get(), Player2Name, true, computerDriven(enemy));
    showName(Player1NameUI2.get(), Player1Name, false, false);
    showName(Player2NameUI2.get(), Player2Name, false, false);
    AppliedName = true;
}

void FKManager::keepRoomForNames() {
    // The banners are written once, some seconds into the match: the room for the longest name
    // they may show (spaced out, with "(AI)") is made now, with the match.
    std::size_t longest = std::max(Player1Name.size(), Player2Name.size());
    for (const engine::GameObject* o : {LocalPlayer.get(), Enemy.get()})
        if (o) longest = std::max(longest, o->name().size());
    for (const auto* text : {&Player1NameUI, &Player2NameUI, &Player1NameUI2, &Player2NameUI2})
        if (engine::Text* t = text->get()) t->text.reserve(2 * longest + 4);
}

void FKManager::steer(float dt) {
    engine::GameObject* player = LocalPlayer.get();
    engine::GameObject* enemy = Enemy.get();
    if (!player || !enemy) {
        engine::Debug::log("LocalPlayer or Enemy is not assigned.");
        return;
    }
    engine::vec3 towards = enemy->transform().position() - player->transform().position();
    if (glm::dot(towards, towards) >= 1e-10f) {
        if (glm::length(towards) > 1e-5f) towards = glm::normalize(towards);
        engine::Transform& t = player->transform();
        t.setRotation(glm::slerp(t.rotation(), engine::lookRotation(towards), std::clamp(5.0f * dt, 0.0f, 1.0f)));
    }
    const auto* stick = LeftAndroidController::LeftController.get();
    const engine::vec3 push = stick ? stick->FinalDirection : engine::vec3(0.0f);
    if (User_Stats* me = statsOf(player)) {
        me->Speed = -push.y;
        me->Dir = push.x;
    }
    if (push.x != 0.0f || push.y != 0.0f)
        if (auto* a = animators_.of(player)) a->setInt("PlayerTaunt", 0);
}

// ---- the buttons

void FKManager::PunchFunc(int value) {
    User_Stats* me = localStats();
    if (value == 1 && !onHitClick) {
        if (me) me->Punch = true;
        onHitClick = true;
        return;
    }
    if (me) me->Punch = false;
    invoke("WaitForWhile", 0.5f);
}

void FKManager::KickFunc(int value) {
    User_Stats* me = localStats();
    if (value == 1 && !onHitClick) {
        if (me) me->Kick = true;
        onHitClick = true;
        return;
    }
    if (me) me->Kick = false;
    invoke("WaitForWhile", 0.5f);
}

void FKManager::BlockFunc(int value) {
    if (User_Stats* me = localStats()) me->Block = value == 1;
}

void FKManager::DodgeFunc(int value) {
    if (User_Stats* me = localStats()) me->Dodge = value == 1;
}

void FKManager::PunchAnimTrue() {
    setAnimation(_Punch.get(), true);
    invoke("Wait", 0.3f);
}

void FKManager::KickAnimTrue() {
    setAnimation(_Kick.get(), true);
    invoke("Wait", 0.3f);
}

void FKManager::Wait() {
    setAnimation(_Punch.get(), false);
    setAnimation(_Kick.get(), false);
}

void FKManager::WaitForWhile() { onHitClick = false; }

void FKManager::DelayForAttackPunch() {
    if (User_Stats* me = localStats()) me->Punch = false;
}

void FKManager::DelayForAttackKick() {
    if (User_Stats* me = localStats()) me->Kick = false;
}

void FKManager::StartVoice() { playSound(world(), fightSound, transform().position(), 1.0f); }

}  // namespace game
