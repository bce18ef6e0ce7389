/*
 * Handles blows between two fighters and the knock-out. SetDamage() works out the weight of a blow
 * from the attacker's condition, HitReact() then checks reach, blocking and AllowHit and passes
 * the damage to the target's own TakeDamage(), and InitiationOfParticle() shows the effect at the
 * striking limb. update() watches this fighter's health and, once it is too low, starts the bell,
 * the end of the round and the delayed result panel. The reaction flags raised on ComboManager by
 * a blow are lowered again by timed calls, which are started by name through the operation table.
 */
#include "game/fight/HitReaction.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "engine/sim/animator.h"
#include "engine/sim/ragdoll.h"
#include "engine/core/world.h"
#include "game/common/sound.h"
#include "game/fight/CameraRig.h"
#include "game/fight/ComboManager.h"
#include "game/results/UI.h"
#include "game/fight/Defends.h"
#include "game/fight/LeftAndroidController.h"
#include "game/fight/User_Stats.h"
#include "game/fight/VFXManagerScript.h"
#include "game/match/FKManager.h"
#include "game/menus/LevelSelections.h"

namespace game {

namespace {

// Returns null for an empty list, so callers test the result before playing it. The upper bound of
// range() is exclusive, which keeps the index below size(). The pointer refers into the vector and
// holds only while the vector is left unchanged.
const engine::AudioClip* pick(engine::Random& random, const std::vector<engine::AudioClip>& clips) {
    if (clips.empty()) return nullptr;
    return &clips[static_cast<std::size_t>(random.range(0, static_cast<int>(clips.size())))];
}

// Any tag other than "Player" counts as the enemy side.
std::string sideOf(const engine::GameObject& o) { return o.compareTag("Player") ? "Player" : "Enemy"; }

// The timed calls whose names are too long for a string's own room: made once, not at each blow.
const std::string kDelayForWhileEnemy = "DelayForWhileEnemy";
const std::string kDelayForWhilePlayer = "DelayForWhilePlayer";

}  // namespace

const engine::OpTable& HitReaction::operations() const {
    static const engine::OpTable table{{
                                           engine::op("Wait", &HitReaction::Wait),
                                           engine::op("SetupHealth", &HitReaction::SetupHealth),
                                           engine::op("SetDamage", &HitReaction::SetDamage),
                                           engine::op("HitReact", &HitReaction::HitReact),
                                           engine::op("TakeDamage", &HitReaction::TakeDamage),
                                           engine::op("TakeStamina", &HitReaction::TakeStamina),
                                           engine::op("InitiationOfParticle", &HitReaction::InitiationOfParticle),
                                           engine::op("WaitForBell", &HitReaction::WaitForBell),
                                           engine::op("StopSlowMo", &HitReaction::StopSlowMo),
                                           engine::op("WinLoosePanel", &HitReaction::WinLoosePanel),
                                           engine::op("DelayForWhile", &HitReaction::DelayForWhile),
                                           engine::op("DelayForWhileEnemy", &HitReaction::DelayForWhileEnemy),
                                           engine::op("DelayForWhilePlayer", &HitReaction::DelayForWhilePlayer),
                                       },
                                       &Component::operations()};
    return table;
}

void HitReaction::start() {
    U_S = getComponent<User_Stats>();
    // Without an object tagged GameSettings, Global_Script stays unset and HitReact() skips the
    // score.
    if (engine::GameObject* settings = world().findWithTag("GameSettings"))
        Global_Script = settings->getComponent<FKManager>();
    hitHappend = false;
    invoke("Wait", 0.5f);
}

void HitReaction::update() {
    SetupHealth();
    updateHitPermission();
}

void HitReaction::Wait() {
    if (auto* cm = ComboManager::cm_Instance.get()) {
        cm->forEnemyReaction = false;
        cm->forPlayerReaction = false;
    }
}

void HitReaction::SetupHealth() {
    User_Stats* stats = U_S.get();
    if (!stats) return;
    // A fighter is beaten at 5 or below, not at 0: 5.5 still stands, 5 is down. Above the limit
    // Alive is set again each frame, so lowering Alive elsewhere does not last while health is
    // above 5.
    if (stats->Health > 5.0f) {
        stats->Alive = true;
        return;
    }
    const bool isPlayer = gameObject().compareTag("Player");
    // Kept in a member because WinLoosePanel() runs 7.7 s later and uses it to tell which side
    // lost.
    name_ = isPlayer ? "Player" : "Enemy";
    world().transcriptf("{} ({}) is beaten: health {:g}", name(), name_, stats->Health);
    // The knock-out bell: the fighter is down for the round keeper, and the moment slows.
    WaitForBell();
    if (auto* rig = stats->UserCam ? stats->UserCam->getComponent<CameraRig>() : nullptr) rig->ShakeCamera(0.03f, 0.7f);
    // RoundEnd() is given the side opposite to the beaten one.
    if (auto* cm = ComboManager::cm_Instance.get()) cm->RoundEnd(isPlayer ? "Enemy" : "Player");
    invoke("WinLoosePanel", 7.7f);
}

void HitReaction::updateHitPermission() {
    User_Stats* stats = U_S.get();
    engine::GameObject* target = stats ? stats->Target.get() : nullptr;
    // When the target, its stats or its animator cannot be found, AllowHit keeps its last value.
    if (!target || !targetStats_.of(target)) return;
    const auto* animator = targetAnimator_.of(target);
    if (!animator) return;
    const engine::AnimState* state = animator->currentState(0);
    using namespace std::string_view_literals;
    // A target that is falling or getting up cannot be hit. An animator without a current state
    // does not forbid the blow.
    AllowHit = !(state && (state->name == "GetUpSupine"sv || state->name == "GetUpProne"sv || state->name == "Fall"sv));
}

// Must run before HitReact(), which uses the Damage stored here. The member Stamina is not the
// fighter's stamina but the smaller of stamina and health divided by the larger, so it lies
// between 0 and 1. With health 80 and stamina 40 it is 0.5, and a HitDamage of 10 becomes 5;
// health 40 and stamina 80 give the same. The test for zero also keeps the division from having a
// zero divisor.
void HitReaction::SetDamage(float HitDamage) {
    User_Stats* stats = U_S.get();
    if (!stats) return;
    const float h = stats->Health;
    const float s = stats->Stamina;
    // A fighter worn to no stamina (or below) lands blows of no weight; a blow never heals.
    Stamina = s <= 0.0f || h <= 0.0f ? 0.0f : h >= s ? s / h : h / s;
    Damage = Stamina * HitDamage;
}

// Called on the attacker. A fighter who is blocking lands nothing, and the target must be within
// reach, alive and open to hits. A block ends the method early: it costs the target stamina but no
// health, and neither the reaction flags nor the score change.
void HitReaction::HitReact(int HitID) {
    User_Stats* stats = U_S.get();
    if (!stats || stats->Block || !stats->Target) return;
    engine::GameObject* target = stats->Target.get();
    const engine::vec3 d = target->transform().position() - transform().position();
    // Compares squares to spare a square root: with a DistanceToReact of 2, a gap of 1.5 gives
    // 2.25, which is below 4. A gap of exactly the limit is out of reach.
    if (!(glm::dot(d, d) < DistanceToReact * DistanceToReact)) return;
    auto* targetStats = target->getComponent<User_Stats>();
    auto* targetAnimator = target->getComponent<engine::Animator>();
    if (!targetStats || !targetAnimator || !AllowHit || !targetStats->Alive) return;

    const engine::vec3 here = transform().position();
    if (targetStats->Block) {
        if (const auto* clip = pick(random(), BlockSFXlow)) playSound(world(), *clip, here, 1.0f);
        // A block costs three times the blow's damage in stamina, floored at 0: a blow of 5 takes
        // 20 down to 5. That in turn changes the weight of the blocker's own next blows through
        // SetDamage().
        if (!Online) targetStats->Stamina = std::max(0.0f, targetStats->Stamina - 3.0f * Damage);
        world().transcriptf("{} blocks a blow of {}", target->name(), name());
        return;
    }
    // A target in the middle of its own attack is not thrown into the hit animation, but it still
    // takes the damage below. HitID is set before the trigger so that the animator has the right
    // reaction when it fires.
    if (targetAnimator->getFloat("Attacking") == 0.0f) {
        targetAnimator->setFloat("HitID", static_cast<float>(HitID));
        targetAnimator->setTrigger("Hit");
    }
    // Online play changes no health here, and the cleared hitHappend also keeps
    // InitiationOfParticle() from showing an effect. The sounds, the camera shake and the score
    // still follow.
    if (Online) {
        hitHappend = false;
    } else {
        hitHappend = true;
        if (auto* cm = ComboManager::cm_Instance.get()) {
            if (gameObject().compareTag("Enemy")) {
                cm->enemyComboCounter += 1;
                cm->forEnemyReaction = true;
                cm->tauntOfPlayer = true;
                invoke(kDelayForWhileEnemy, 1.5f);
            } else if (gameObject().compareTag("Player")) {
                cm->tauntOfEnemy = true;
                cm->forEnemyReaction = true;
                cm->forPlayerReaction = true;
                // With the touch controls in play the opponent gets its turn back shortly.
                const auto* selections = LevelSelections::levelSelection_Instance.get();
                const engine::GameObject* touch = selections ? selections->mobileController.get() : nullptr;
                if (touch && touch->activeInHierarchy()) {
                    // The first call lowers forPlayerReaction after 1.5 s; the second lowers both
                    // flags after 2 s, so forEnemyReaction stays up half a second longer.
                    invoke("DelayForWhile", 1.5f);
                    invoke(kDelayForWhilePlayer, 2.0f);
                }
            }
        }
        world().transcriptf("{} lands a blow on {} (hit {}, damage {:.2f})", name(), target->name(), HitID,
                            Damage);
        // Goes through the target's component because the target's tag decides how much health the
        // damage costs.
        if (auto* targetReaction = target->getComponent<HitReaction>()) targetReaction->TakeDamage(Damage);
    }
    blowEffects();
    // The reward modes keep the local player's score.
    if (FKManager* keeper = Global_Script.get();
        keeper && keeper->LocalPlayer.get() == &gameObject() && (keeper->OfflineReward || keeper->OnlineReward))
        keeper->LocalScore += static_cast<std::int32_t>(score * Damage);
}

void HitReaction::blowEffects() {
    const engine::vec3 here = transform().position();
    User_Stats* stats = U_S.get();
    auto* rig = stats && stats->UserCam ? stats->UserCam->getComponent<CameraRig>() : nullptr;
    // Exactly 5 still counts as a light blow. Both branches draw from the same clips; a hard blow
    // adds the boom, full volume and a stronger shake.
    if (Damage > 5.0f) {
        playSound(world(), HardHitBoom, here, 1.0f);
        if (const auto* clip = pick(random(), HitSFXlow)) playSound(world(), *clip, here, 1.0f);
        if (rig) rig->ShakeCamera(0.03f, 0.7f);
    } else {
        if (rig) rig->ShakeCamera(0.02f, 0.6f);
        if (const auto* clip = pick(random(), HitSFXlow)) playSound(world(), *clip, here, 0.7f);
    }
}

void HitReaction::TakeDamage(float damage) {
    if (Defends::isDefend) return;
    // Damage can arrive from other components before start() has cached the stats, so they are
    // looked up directly in that case.
    User_Stats* stats = U_S ? U_S.get() : getComponent<User_Stats>();
    if (!stats) return;
    const float before = stats->Health;
    // The same damage weighs differently by side: 5 costs the enemy 10 health and the player 4.
    // Health is not floored here; SetupHealth() acts on the result at its next update().
    if (gameObject().compareTag("Enemy"))
        stats->Health -= 2.0f * damage;
    else
        stats->Health -= damage - 1.0f;
    world().transcriptf("{} ({}) takes damage {:g}: health {:g} -> {:g}", name(), sideOf(gameObject()),
                        damage, before, stats->Health);
}

// Uses the same factor of three and the same floor as a blocked blow: with 10 left, a damage of 4
// gives 0, not -2.
void HitReaction::TakeStamina(float damage) {
    if (User_Stats* stats = U_S.get()) stats->Stamina = std::max(0.0f, stats->Stamina - 3.0f * damage);
}

void HitReaction::InitiationOfParticle(const std::string& hitPoint) {
    if (!hitHappend) return;
    // Used up before the limb is checked, so a landed blow shows at most one effect, and an
    // unknown limb name also spends it.
    hitHappend = false;
    engine::GameObject* point = nullptr;
    bool leg = false;
    if (hitPoint == "LeftLeg") {
        point = leftKickHit.get();
        leg = true;
    } else if (hitPoint == "RightLeg") {
        point = rightKickHit.get();
        leg = true;
    } else if (hitPoint == "LeftHand") {
        point = leftPunchHit.get();
    } else if (hitPoint == "RightHand") {
        point = rightPunchHit.get();
    } else {
        return;
    }
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    if (!vfx || !point) return;
    playEffectAt(leg ? vfx->kick_VFX.get() : vfx->punch_VFX.get(), point->transform().position(),
                 point->transform().rotation());
}

// Clears Alive, which makes HitReact() on the opponent refuse further blows at this fighter.
void HitReaction::WaitForBell() {
    if (User_Stats* stats = U_S.get()) stats->Alive = false;
    // The body goes limp now, not when its state is next mirrored: during a combo the free fighter
    // is put away and its double, which falls by this body's settings, is the one on screen.
    if (auto* ragdoll = getComponent<engine::RagdollBehaviour>()) ragdoll->setState(engine::RagdollBehaviour::State::Dead);
    // appliedSlowmo is set when the slow motion ends, so a bell after that no longer slows time.
    // The time scale belongs to the whole world, not just this fighter, and StopSlowMo() must run
    // to bring it back to 1.
    if (SlowmotionKO && !appliedSlowmo) {
        world().time().timeScale = 0.5f;
        invoke("StopSlowMo", 1.7f);
    }
}

void HitReaction::StopSlowMo() {
    world().time().timeScale = 1.0f;
    appliedSlowmo = true;
}

void HitReaction::WinLoosePanel() {
    // name_ is the beaten side, so "Player" means the level is lost.
    world().transcript(name_ == "Player" ? "result: level failed" : "result: level complete");
    if (UI* ui = UI::ui_Intance.get()) {
        if (name_ == "Player") ui->onFail();
        else ui->onLevelComplete();
    }
}

void HitReaction::DelayForWhile() {
    if (auto* cm = ComboManager::cm_Instance.get()) cm->forPlayerReaction = false;
}

void HitReaction::DelayForWhileEnemy() {
    if (auto* cm = ComboManager::cm_Instance.get()) cm->forEnemyReaction = false;
}

// Lowers both flags because a blow by the player raises both, whereas DelayForWhileEnemy() has
// just the one flag to undo that an enemy's blow raises.
void HitReaction::DelayForWhilePlayer() {
    if (auto* cm = ComboManager::cm_Instance.get()) {
        cm->forPlayerReaction = false;
        cm->forEnemyReaction = false;
    }
}

}  // namespace game
