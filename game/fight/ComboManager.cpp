#include "game/fight/ComboManager.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "engine/sim/animator.h"
#include "engine/sim/tween.h"
#include "game/common/objects.h"
#include "game/common/sound.h"
#include "game/fight/Defends.h"
#include "game/fight/User_Stats.h"
#include "game/fight/VFXManagerScript.h"
#include "game/match/LevelManager.h"
#include "game/state/keys.h"

namespace game {

namespace {

float healthOf(engine::GameObject* freeFighter) {
    auto* stats = freeFighter ? freeFighter->getComponent<User_Stats>() : nullptr;
    return stats ? stats->Health : 0.0f;
}

float distance(engine::GameObject* a, engine::GameObject* b) {
    if (!a || !b) return std::numeric_limits<float>::infinity();
    return glm::distance(a->transform().position(), b->transform().position());
}

void setIntOn(engine::GameObject* o, const char* parameter, int value) {
    if (auto* a = animatorOf(o)) a->setInt(parameter, value);
}
void setBoolOn(engine::GameObject* o, const char* parameter, bool value) {
    if (auto* a = animatorOf(o)) a->setBool(parameter, value);
}
void setControllerOn(engine::GameObject* o, const Controller& controller) {
    if (auto* a = animatorOf(o)) a->setController(controller);
}

// Seconds from the closing-in (or from the defend's short path) to the combo's hit burst.
float hitDelay(const std::string& combo, bool shortDelays) {
    struct Row {
        const char* name;
        float full;
        float brief;
    };
    static constexpr Row rows[] = {{"Combo1", 1.25f, 0.65f}, {"Combo2", 1.26f, 0.66f}, {"Combo3", 2.0f, 1.36f},
                                   {"Combo4", 2.04f, 1.44f}, {"Combo5", 1.25f, 0.65f}};
    for (const Row& r : rows)
        if (combo == r.name) return shortDelays ? r.brief : r.full;
    return -1.0f;
}

}  // namespace

const engine::OpTable& ComboManager::operations() const {
    using C = ComboManager;
    static const engine::OpTable table{{
                                           engine::op("OnComboClick", &C::OnComboClick),
                                           engine::op("EnemyComboTurnOn", &C::EnemyComboTurnOn),
                                           engine::op("PlayerComboButtonNonIteractive", &C::PlayerComboButtonNonIteractive),
                                           engine::op("onAnimationComplete", &C::onAnimationComplete),
                                           engine::op("OnComboEffect", &C::OnComboEffect),
                                           engine::op("OnComboAttackVfx", &C::OnComboAttackVfx),
                                           engine::op("Vibrate", &C::Vibrate),
                                           engine::op("DisableAnimator", &C::DisableAnimator),
                                           engine::op("WaitForPause", &C::WaitForPause),
                                           engine::op("OnTauntCall", &C::OnTauntCall),
                                           engine::op("EnemyTaunt", &C::EnemyTaunt),
                                           engine::op("PlayerTauntDelay", &C::PlayerTauntDelay),
                                           engine::op("AnimationSpeedSlower", &C::AnimationSpeedSlower),
                                           engine::op("AnimationSpeedFaster", &C::AnimationSpeedFaster),
                                           engine::op("CameraZoomOut", &C::CameraZoomOut),
                                           engine::op("CameraZoomIn", &C::CameraZoomIn),
                                           engine::op("WaitForHammer", &C::WaitForHammer),
                                           engine::op("RoundEnd", &C::RoundEnd),
                                           engine::op("WaitForLoser", &C::WaitForLoser),
                                       },
                                       &Component::operations()};
    return table;
}

// ---- the bodies

engine::GameObject* ComboManager::freePlayer() const { return LevelManager::activePlayer(); }
engine::GameObject* ComboManager::freeEnemy() const { return LevelManager::activeEnemy(); }
engine::GameObject* ComboManager::comboPlayer() const { return LevelManager::activeComboPlayer(); }
engine::GameObject* ComboManager::comboEnemyFighter() const { return LevelManager::activeComboEnemy(); }

void ComboManager::stageFighters() {
    engine::GameObject* fp = freePlayer();
    engine::GameObject* fe = freeEnemy();
    engine::GameObject* cp = comboPlayer();
    engine::GameObject* ce = comboEnemyFighter();
    takePose(cp, fp);
    takePose(ce, fe);
    setActive(cp, true);
    setActive(fp, false);
    setActive(ce, true);
    setActive(fe, false);
}

void ComboManager::releaseFighters() {
    engine::GameObject* fp = freePlayer();
    engine::GameObject* fe = freeEnemy();
    engine::GameObject* cp = comboPlayer();
    engine::GameObject* ce = comboEnemyFighter();
    takePose(fp, cp);
    takePose(fe, ce);
    setActive(fp, true);
    setActive(cp, false);
    setActive(fe, true);
    setActive(ce, false);
}

// ---- start-up and the frame step

void ComboManager::start() {
    comboInPlay = false;
    if (!cm_Instance) cm_Instance = this;

    setActive(playerComboButton.get(), true);
    setActive(cameraPivot.get(), true);
    DisableAnimator();
    setActive(secondE_Hint.get(), false);
    setActive(hint.get(), false);

    write(prefs(), keys::P2Player, 0);
    write(prefs(), keys::ComboCount, 3);
    buildLoadout();

    tauntOfEnemy = tauntOfPlayer = tauntDelay = false;
    isComboActive = isPostioned = false;
    forEnemyReaction = forPlayerReaction = false;
    isComboOver = isEntryCombo = false;
    isPlayerInside = isEnemyInside = false;
    isRoundEned = false;
    ComboDisabler = true;
    hammerAttackHappening = true;
    cameraViewValue = 47.0f;
    enemyComboCounter = randAnimator = comboRandForEnemy = 0;
    comboPerson = "Player";

    if (auto* pivot = animatorOf(cameraPivot.get())) {
        pivot->setEnabled(true);
        pivot->setInt("Zoom", 1);
    }
}

void ComboManager::buildLoadout() {
    const int count = readIndex(prefs(), keys::ComboCount, 0, 3);
    playerCombos_Animator.assign(static_cast<std::size_t>(std::max(count, 0)), nullptr);
    enemiesCombos_Animator.assign(playerCombos_Animator.size(), nullptr);
    for (std::size_t j = 0; j < playerCombos_Animator.size(); ++j) {
        if (j < comboPlayersAnimator.size()) playerCombos_Animator[j] = comboPlayersAnimator[j];
        if (j < comboEnemiesAnimator.size()) enemiesCombos_Animator[j] = comboEnemiesAnimator[j];
    }
    const std::string chosen[3] = {read(prefs(), keys::Combo1), read(prefs(), keys::Combo2),
                                   read(prefs(), keys::Combo3)};
    for (std::size_t k = 0; k < comboPlayersAnimator.size(); ++k) {
        if (!comboPlayersAnimator[k]) continue;
        const std::string& name = comboPlayersAnimator[k]->name();
        std::size_t entry = 0;
        if (name == chosen[0])
            entry = 0;
        else if (name == chosen[1])
            entry = 1;
        else if (name == chosen[2])
            entry = 2;
        else
            continue;
        if (entry >= playerCombos_Animator.size()) continue;
        playerCombos_Animator[entry] = comboPlayersAnimator[k];
        enemiesCombos_Animator[entry] = k < comboEnemiesAnimator.size() ? comboEnemiesAnimator[k] : nullptr;
    }
}

void ComboManager::update() {
    // The combo button follows who may start a combo right now.
    if (engine::GameObject* button = playerComboButton.get()) {
        engine::GameObject* fp = freePlayer();
        const bool shown = ComboDisabler && fp && fp->activeInHierarchy() && !(isPlayerInside && isEnemyInside);
        if (button->activeSelf() != shown) button->setActive(shown);
    }

    // The staged fighters have closed in: the combo itself starts.
    if (isComboActive && distance(comboEnemyFighter(), comboPlayer()) <= 1.0f) closeIn();

    // The opponent's combo roll after every second blow it lands.
    if (enemyComboCounter == 2) {
        enemyComboCounter = 0;
        engine::GameObject* fe = freeEnemy();
        if (fe && fe->activeInHierarchy()) EnemyComboTurnOn();
    }

    // Taunts, once the free fighters are apart.
    if (distance(freeEnemy(), freePlayer()) > 1.4f) {
        if (tauntOfEnemy) {
            tauntDelay = true;
            tauntOfEnemy = false;
            setIntOn(freePlayer(), "PlayerTaunt", random().range(1, 4));
            invoke("EnemyTaunt", 2.0f);
        }
        if (tauntOfPlayer) {
            tauntOfPlayer = false;
            setIntOn(freeEnemy(), "EnemyTaunt", random().range(1, 4));
            invoke("PlayerTauntDelay", 2.0f);
        }
    }

    // The end of the bout: the winner has walked up to the loser.
    if (isRoundEned && distance(comboPlayer(), comboEnemyFighter()) < 1.0f) {
        comboInPlay = true;
        isRoundEned = false;
        setBoolOn(winnerPerson == "Player" ? comboPlayer() : comboEnemyFighter(), "Idle", true);
        invoke("WaitForLoser", 3.0f);
    }
}

void ComboManager::closeIn() {
    isComboActive = false;
    engine::GameObject* cp = comboPlayer();
    engine::GameObject* ce = comboEnemyFighter();
    if (comboPerson == "Player") {
        setBoolOn(cp, "playerCombo", true);
        setBoolOn(ce, "enemyCombo", true);
        playSound(world(), throwSound, transform().position(), 1.0f);
        isPostioned = true;
        world().transcript(fmt::format("combo fighters closed in: {} starts {}", comboPerson, currentComboName()));
        scheduleComboEffect(false);
    } else if (comboPerson == "Enemy") {
        setBoolOn(cp, "enemyCombo", true);
        setBoolOn(ce, "playerCombo", true);
        isPostioned = false;
        world().transcript(fmt::format("combo fighters closed in: {} starts {}", comboPerson, currentComboName()));
        if (healthOf(freePlayer()) > 30.0f) {
            playSound(world(), throwSound, transform().position(), 1.0f);
            scheduleComboEffect(false);
        } else {
            invoke("WaitForPause", 0.6f);
        }
    }
}

std::string ComboManager::currentComboName() const {
    if (randAnimator < 0 || static_cast<std::size_t>(randAnimator) >= playerCombos_Animator.size()) return {};
    const Controller& c = playerCombos_Animator[static_cast<std::size_t>(randAnimator)];
    return c ? c->name() : std::string{};
}

void ComboManager::scheduleComboEffect(bool shortDelays) {
    const float delay = hitDelay(currentComboName(), shortDelays);
    if (delay >= 0.0f) invoke("OnComboAttackVfx", delay);
}

// ---- requests and staging

void ComboManager::OnComboClick(const std::string& side) {
    engine::GameObject* fp = freePlayer();
    engine::GameObject* fe = freeEnemy();
    if (!(healthOf(fp) > 8.0f) || !(healthOf(fe) > 8.0f) || isEntryCombo || (isPlayerInside && isEnemyInside)) return;
    setIntOn(fp, "PlayerTaunt", 0);
    setIntOn(fe, "EnemyTaunt", 0);
    comboInPlay = true;
    world().transcript(fmt::format("combo requested by {}", side));
    startCoroutine(DelayForCombo(side));
}

void ComboManager::EnemyComboTurnOn() {
    comboRandForEnemy = random().range(0, 2);
    if (comboRandForEnemy == 0) OnComboClick("Enemy");
}

engine::Routine ComboManager::DelayForCombo(std::string side) {
    randAnimator = random().range(0, static_cast<int>(playerCombos_Animator.size()));
    co_await engine::seconds(0.4f);

    isComboActive = true;
    comboPerson = side;
    hammerAttackHappening = true;
    stageFighters();
    lookAt(comboPlayer(), comboEnemyFighter());
    lookAt(comboEnemyFighter(), comboPlayer());

    const auto index = static_cast<std::size_t>(randAnimator);
    const Controller attacker = index < playerCombos_Animator.size() ? playerCombos_Animator[index] : nullptr;
    const Controller receiver = index < enemiesCombos_Animator.size() ? enemiesCombos_Animator[index] : nullptr;
    if (side == "Enemy") {
        setControllerOn(comboEnemyFighter(), attacker);
        setControllerOn(comboPlayer(), receiver);
        PlayerComboButtonNonIteractive(10.0f);
    } else if (side == "Player") {
        setControllerOn(comboEnemyFighter(), receiver);
        setControllerOn(comboPlayer(), attacker);
        write(prefs(), keys::ComboHint, 2);
        PlayerComboButtonNonIteractive(12.0f);
    }
    world().transcript(fmt::format("combo staged: {} attacks with {}", side, currentComboName()));

    if (auto* pivot = animatorOf(cameraPivot.get())) {
        pivot->setEnabled(true);
        pivot->setInt("Zoom", 2);
    }
    co_await engine::seconds(6.0f);
    comboInPlay = false;
}

void ComboManager::PlayerComboButtonNonIteractive(float seconds) {
    setActive(playerComboButton.get(), false);
    ComboDisabler = false;
    startCoroutine(enableComboButtonAfter(seconds));
}

engine::Routine ComboManager::enableComboButtonAfter(float seconds) {
    co_await engine::seconds(seconds);
    ComboDisabler = true;
}

// ---- the end of a combo

void ComboManager::onAnimationComplete() {
    isComboOver = true;
    isComboActive = false;
    cameraViewValue = 47.0f;
    if (auto* pivot = animatorOf(cameraPivot.get())) pivot->setInt("Zoom", 1);

    engine::GameObject* receiver = isPostioned ? comboEnemyFighter() : comboPlayer();
    if (receiver) {
        engine::vec3 p = receiver->transform().position();
        p.y = 0.3f;
        receiver->transform().setPosition(p);
    }
    world().transcript(fmt::format("combo over: {} combo ends", comboPerson));
    releaseFighters();
    world().transcript("free fighters back");
    Defends::isDefend = false;
    comboPerson = "";
    invoke("WaitForHammer", 8.0f);
}

void ComboManager::WaitForHammer() { hammerAttackHappening = false; }

// ---- the hit burst

void ComboManager::OnComboEffect() { scheduleComboEffect(true); }

void ComboManager::OnComboAttackVfx() {
    if (Defends::isDefend) return;
    engine::GameObject* receiver = comboPerson == "Player" ? comboEnemyFighter() : comboPlayer();
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    if (vfx && receiver)
        playEffectAt(vfx->combo.get(), receiver->transform().position(), receiver->transform().rotation());
    world().transcript(fmt::format("combo hit effect on {}", receiver ? receiver->name() : "nobody"));
    Vibrate();
}

void ComboManager::Vibrate() {
    engine::device(world()).vibrate();
    for (engine::GameObject* o : {ring.get(), rope.get()}) {
        if (auto* a = animatorOf(o)) {
            a->setBool("Exit", false);
            a->setEnabled(true);
        }
    }
    invoke("DisableAnimator", 0.5f);
}

void ComboManager::DisableAnimator() {
    for (engine::GameObject* o : {ring.get(), rope.get()})
        if (auto* a = animatorOf(o)) a->setEnabled(false);
}

void ComboManager::WaitForPause() {
    if (healthOf(freePlayer()) < 30.0f) Defends::isDefend = true;
    if (comboPerson == "Enemy") OnComboEffect();
}

// ---- taunts, speed, zoom

void ComboManager::OnTauntCall() {
    if (comboPerson.empty()) return;
    engine::GameObject* attacker = comboPerson == "Player" ? comboPlayer() : comboEnemyFighter();
    setIntOn(attacker, "Taunt", random().range(1, 4));
}

void ComboManager::EnemyTaunt() {
    setIntOn(freePlayer(), "PlayerTaunt", 0);
    tauntDelay = false;
}

void ComboManager::PlayerTauntDelay() { setIntOn(freeEnemy(), "EnemyTaunt", 0); }

void ComboManager::AnimationSpeedSlower() {
    for (engine::GameObject* o : {comboEnemyFighter(), comboPlayer()})
        if (auto* a = animatorOf(o); a && o->activeInHierarchy()) a->speed = 0.6f;
    invoke("AnimationSpeedFaster", 0.6f);
}

void ComboManager::AnimationSpeedFaster() {
    for (engine::GameObject* o : {comboEnemyFighter(), comboPlayer()})
        if (auto* a = animatorOf(o); a && o->activeInHierarchy()) a->speed = 1.0f;
}

void ComboManager::CameraZoomOut() {
    if (cameraViewValue <= 55.0f) cameraViewValue += 1.0f;
}

void ComboManager::CameraZoomIn() {
    if (cameraViewValue >= 45.0f) cameraViewValue -= 1.0f;
}

// ---- the end of the bout

void ComboManager::RoundEnd(const std::string& winnerSide) {
    const bool playerWins = winnerSide == "Player";
    for (const ObjRef& point : roundEndPoints) {
        engine::GameObject* fp = freePlayer();
        engine::GameObject* fe = freeEnemy();
        if (!point || !fp || !fe) continue;
        if (!(distance(point.get(), fp) < 1.5f)) continue;
        engine::Transform* loserMark = point->transform().child(0);
        engine::Transform* winnerMark = point->transform().child(1);
        if (!loserMark || !winnerMark) continue;
        engine::Transform* playerMark = playerWins ? winnerMark : loserMark;
        engine::Transform* enemyMark = playerWins ? loserMark : winnerMark;
        fp->transform().setPosition(playerMark->position());
        fp->transform().setRotation(playerMark->rotation());
        fe->transform().setPosition(enemyMark->position());
        fe->transform().setRotation(enemyMark->rotation());
    }
    winnerPerson = winnerSide;
    world().transcript(fmt::format("bout over: {} wins", winnerSide));
    stageFighters();
    engine::GameObject* winnerBody = playerWins ? comboPlayer() : comboEnemyFighter();
    engine::GameObject* loserBody = playerWins ? comboEnemyFighter() : comboPlayer();
    setControllerOn(winnerBody, winner);
    setControllerOn(loserBody, loser);
    lookAt(winnerBody, loserBody);

    lastPos = {0.35f, 1.25f, -2.71f};
    lastRot = {16.726f, -0.7f, -1.1136f};
    if (engine::GameObject* cam = _Camera.get()) {
        if (auto* move = cam->getComponent<engine::TweenPosition>()) {
            move->to = lastPos;
            move->setEnabled(true);
        }
        if (auto* turn = cam->getComponent<engine::TweenRotation>()) {
            turn->to = lastRot;
            turn->setEnabled(true);
        }
    }
    isRoundEned = true;
}

void ComboManager::WaitForLoser() {
    const bool playerWins = winnerPerson == "Player";
    engine::GameObject* winnerBody = playerWins ? comboPlayer() : comboEnemyFighter();
    engine::GameObject* loserBody = playerWins ? comboEnemyFighter() : comboPlayer();
    lookAt(winnerBody, loserBody);
    setBoolOn(winnerBody, "Win", true);
    setBoolOn(loserBody, "Lose", true);
    // The HUD's end countdown (and the music going quiet) take over here once the match has them.
    world().transcript(fmt::format("end poses: {} wins", winnerPerson));
}

}  // namespace game
