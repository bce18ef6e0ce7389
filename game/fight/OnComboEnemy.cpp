/*
 * Watches the animator of its own fighter for three named states and charges the damage once when
 * the progress value reaches that state's threshold. The health is taken from the free fighter of
 * the same side, found through the combo manager, and not from this object. The flag isStateGet
 * blocks a second charge until OnComboComplete clears it, so that event has to arrive between two
 * combos. The other clip events are passed to the combo manager or play a sound.
 */
#include "game/fight/OnComboEnemy.h"

#include <cmath>
#include <string_view>

#include "engine/sim/animator.h"
#include "engine/core/world.h"
#include "game/common/sound.h"
#include "game/fight/ComboManager.h"
#include "game/fight/HitReaction.h"
#include "game/fight/VFXManagerScript.h"
#include "game/match/HealthManagerAccordingLevels.h"

namespace game {

namespace {

// One row per damage state: the state's name, the number that selects its effect, and the progress
// value at which damage is due.
struct DamageState {
    std::string_view name;
    int number;
    int threshold;
};
constexpr DamageState kDamageStates[] = {{"JPBOM_Y", 1, 71}, {"FLANK_Y", 2, 71}, {"HOLD_LALI_Y", 3, 66}};

int progressOf(const engine::Animator& animator) {
    const engine::AnimatorClipInfo current = animator.currentClip(0);
    if (!current.clip) return -1;
    // Time within the clip plays no part: the value grows with the blend weight. A 2.4 second clip
    // at 30 frames a second gives 70 at weight 0.98 and 71 at 0.99, so a threshold of 71 is met
    // once the blend is nearly complete.
    const double value = static_cast<double>(current.weight) * current.clip->length * current.clip->frameRate;
    // Converting a NaN or a value beyond int's range would be undefined, so these read as -1,
    // which is below every threshold.
    if (!std::isfinite(value) || value > 1e9 || value < -1e9) return -1;
    return static_cast<int>(value);
}

}  // namespace

int comboProgressValue(const engine::GameObject& fighter) {
    const auto* animator = fighter.getComponent<engine::Animator>();
    return animator ? progressOf(*animator) : -1;
}

const engine::OpTable& OnComboEnemy::operations() const {
    static const engine::OpTable table{{
                                           engine::op("OnComboComplete", &OnComboEnemy::OnComboComplete),
                                           engine::op("Taunt", &OnComboEnemy::Taunt),
                                           engine::op("PlayerLocate", &OnComboEnemy::PlayerLocate),
                                           engine::op("soundEffects", &OnComboEnemy::soundEffects),
                                           engine::op("PainSound", &OnComboEnemy::PainSound),
                                           engine::op("OnAnimationStart", &OnComboEnemy::OnAnimationStart),
                                       },
                                       &Component::operations()};
    return table;
}

void OnComboEnemy::start() { isStateGet = false; }

void OnComboEnemy::update() {
    const auto* animator = animator_.of(&gameObject());
    if (!animator) return;
    const engine::AnimState* state = animator->currentState(0);
    if (!state) return;
    for (const DamageState& d : kDamageStates) {
        if (state->name != d.name) continue;
        // The value stays above the threshold for many frames, so the flag is what limits the
        // damage to one charge.
        if (progressOf(*animator) >= d.threshold && !isStateGet) {
            isStateGet = true;
            OnAnimationStart(d.number);
        }
        return;
    }
}

// The side tagged Player is charged 3 less than the other: a comboPowerLess of 10 costs it 7 and
// the opponent 10. Damage comes before the effect lookup, so a missing effects manager or effect
// point costs only the visuals.
void OnComboEnemy::OnAnimationStart(int Number) {
    auto* difficulty = HealthManagerAccordingLevels::h_Instance.get();
    auto* cm = ComboManager::cm_Instance.get();
    const float power = difficulty ? difficulty->comboPowerLess : 0.0f;
    if (gameObject().compareTag("Player")) {
        engine::GameObject* fp = cm ? cm->freePlayer() : nullptr;
        if (auto* hr = fp ? fp->getComponent<HitReaction>() : nullptr) hr->TakeDamage(power - 3.0f);
    } else {
        engine::GameObject* fe = cm ? cm->freeEnemy() : nullptr;
        if (auto* hr = fe ? fe->getComponent<HitReaction>() : nullptr) hr->TakeDamage(power);
    }
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    if (!vfx) return;
    // A number outside 1 to 3 selects no effect, though its damage has already been applied.
    engine::GameObject* effect = Number == 1   ? vfx->combo1_VFX.get()
                                 : Number == 2 ? vfx->combo2_VFX.get()
                                 : Number == 3 ? vfx->combo3_VFX.get()
                                               : nullptr;
    engine::GameObject* point = comboVFXPoint.get();
    if (effect && point) playEffectAt(effect, point->transform().position(), point->transform().rotation());
}

void OnComboEnemy::OnComboComplete() {
    // Re-armed before the manager is told, so anything it starts in response finds the flag clear.
    isStateGet = false;
    if (auto* cm = ComboManager::cm_Instance.get()) cm->onAnimationComplete();
}

void OnComboEnemy::Taunt() {
    if (auto* cm = ComboManager::cm_Instance.get()) cm->OnTauntCall();
}

void OnComboEnemy::PlayerLocate() {}

void OnComboEnemy::soundEffects() {
    if (auto* cm = ComboManager::cm_Instance.get()) playSound(world(), cm->onGroundSound, transform().position(), 1.0f);
    invoke("PainSound", 0.4f);
}

void OnComboEnemy::PainSound() {}

}  // namespace game
