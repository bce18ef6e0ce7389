#include "game/fight/HammerManager.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/audio.h"
#include "game/common/objects.h"
#include "game/common/sound.h"
#include "game/fight/ComboManager.h"
#include "game/fight/Defends.h"
#include "game/fight/HitReaction.h"
#include "game/fight/VFXManagerScript.h"
#include "game/match/HealthManagerAccordingLevels.h"

namespace game {

namespace {

void damage(engine::GameObject* freeFighter, float amount) {
    if (auto* hr = componentOf<HitReaction>(freeFighter)) hr->TakeDamage(amount);
}

}  // namespace

const engine::OpTable& HammerManager::operations() const {
    using H = HammerManager;
    static const engine::OpTable table{{
                                           engine::op("HammerPicking", &H::HammerPicking),
                                           engine::op("ReactionOnHammerHit", &H::ReactionOnHammerHit),
                                           engine::op("HammerPicked", &H::HammerPicked),
                                           engine::op("SmallHitVFX", &H::SmallHitVFX),
                                           engine::op("LargeHitVFX", &H::LargeHitVFX),
                                           engine::op("WaitForHeavyAttack", &H::WaitForHeavyAttack),
                                           engine::op("IdleStateAfterReaction", &H::IdleStateAfterReaction),
                                           engine::op("GettingDownOnHammer", &H::GettingDownOnHammer),
                                           engine::op("OnHammerAttackHappend", &H::OnHammerAttackHappend),
                                           engine::op("DelayForHammerRegain", &H::DelayForHammerRegain),
                                           engine::op("ShowHammer", &H::ShowHammer),
                                       },
                                       &Component::operations()};
    return table;
}

void HammerManager::start() {
    isLowerReaction = false;
    setActive(hammer.get(), false);
}

void HammerManager::HammerPicking() {}
void HammerManager::ReactionOnHammerHit() {}

void HammerManager::ShowHammer(bool shown) { setActive(hammer.get(), shown); }

void HammerManager::HammerPicked() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm) return;
    lookAt(cm->comboPlayer(), cm->comboEnemyFighter());
    lookAt(cm->comboEnemyFighter(), cm->comboPlayer());
}

void HammerManager::SmallHitVFX() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    if (vfx && vfxPoint)
        playEffectAt(vfx->combo3_VFX.get(), vfxPoint->transform().position(), vfxPoint->transform().rotation());
    if (!cm) return;
    cm->PainByHammer();
    world().transcript(fmt::format("hammer: light strike by {}", gameObject().tag()));
    damage(gameObject().compareTag("Player") ? cm->freeEnemy() : cm->freePlayer(), 2.0f);
}

void HammerManager::LargeHitVFX() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    if (vfx && vfxPoint)
        playEffectAt(vfx->kick_VFX.get(), vfxPoint->transform().position(), vfxPoint->transform().rotation());
    if (!cm) return;
    cm->PainByHammer();
    const auto* levels = HealthManagerAccordingLevels::h_Instance.get();
    const float hammerPower = levels ? levels->hammerPowerLess : 0.0f;
    const float comboPower = levels ? levels->comboPowerLess : 0.0f;
    const bool byPlayer = gameObject().compareTag("Player");
    world().transcript(fmt::format("hammer: heavy strike by {}", gameObject().tag()));
    damage(byPlayer ? cm->freeEnemy() : cm->freePlayer(), hammerPower);
    if (byPlayer)
        damage(cm->freePlayer(), comboPower - 3.0f);
    else
        damage(cm->freeEnemy(), comboPower);
}

void HammerManager::WaitForHeavyAttack() {
    if (ComboManager* cm = ComboManager::cm_Instance.get()) cm->WaitForHammerAttack();
    invoke("OnHammerAttackHappend", 3.0f);
    invoke("IdleStateAfterReaction", 0.1f);
}

void HammerManager::IdleStateAfterReaction() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm || cm->hammerPerson.empty()) return;
    engine::GameObject* receiver = cm->hammerPerson == "Player" ? cm->comboEnemyFighter() : cm->comboPlayer();
    if (auto* a = animatorOf(receiver)) a->setInt("HammerReaction", 0);
    if (auto* pivot = animatorOf(cm->cameraPivot.get())) pivot->setInt("Zoom", 1);
}

void HammerManager::GettingDownOnHammer() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm) return;
    engine::GameObject* receiver = cm->hammerPerson == "Player" ? cm->comboEnemyFighter() : cm->comboPlayer();
    if (cm->hammerPerson.empty()) receiver = nullptr;
    if (auto* a = animatorOf(receiver)) a->setBool("LowReactionDown", true);
    isLowerReaction = true;
    // The thud of the fall plays whatever the sound setting says.
    if (cm->_throwSound) engine::AudioSystem::playClipAtPoint(world(), cm->_throwSound, transform().position(), 1.0f);
    invoke("OnHammerAttackHappend", 6.0f);
}

void HammerManager::OnHammerAttackHappend() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    // Several clip paths end the exchange; once it has ended, a late one must not pull the
    // fighters out of whatever they are doing by then.
    if (!cm || !cm->isHammerAttackHappend) return;
    cm->releaseFighters();
    engine::GameObject* wielder = cm->hammerPerson == "Player"  ? cm->comboPlayer()
                                  : cm->hammerPerson == "Enemy" ? cm->comboEnemyFighter()
                                                                : nullptr;
    if (auto* hm = componentOf<HammerManager>(wielder)) setActive(hm->hammer.get(), false);
    cm->hammerButtonClickByPlayer = false;
    cm->isHammerAttackHappend = false;
    cm->hammerPerson = "";
    isLowerReaction = false;
    Defends::isDefend = false;
    invoke("DelayForHammerRegain", 4.0f);
    world().transcript("hammer attack over: free fighters back");
}

void HammerManager::DelayForHammerRegain() {
    if (ComboManager* cm = ComboManager::cm_Instance.get()) cm->hammerAttackHappening = false;
}

}  // namespace game
