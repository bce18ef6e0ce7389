/*
 * Steers a computer-run fighter by writing the attack, guard and movement fields of its own
 * User_Stats. Each update takes the target from there, and engage() then picks by distance and by
 * the foe's current attack whether to close in, back off, evade or go on to attack(). The punched_
 * flag spaces attacks out: attack() sets it, and the delayed RegainAttack clears it and draws the
 * next movement direction.
 */
#include "game/fight/AIControlInput.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "game/common/objects.h"
#include "game/fight/ComboManager.h"
#include "game/fight/LeftAndroidController.h"
#include "game/fight/User_Stats.h"
#include "game/match/HealthManagerAccordingLevels.h"

namespace game {

namespace {

float floatOn(engine::GameObject* o, const char* parameter) {
    auto* a = animatorOf(o);
    return a ? a->getFloat(parameter) : 0.0f;
}

}  // namespace

const engine::OpTable& AIControlInput::operations() const {
    // The name must match the string that attack() passes to invoke and cancelInvoke.
    static const engine::OpTable table{{engine::op("RegainAttack", &AIControlInput::RegainAttack)},
                                       &Component::operations()};
    return table;
}

void AIControlInput::start() {
    AS_Scripts = getComponent<User_Stats>();
    Anim = getComponent<engine::Animator>();
}

void AIControlInput::update() {
    User_Stats* me = AS_Scripts.get();
    if (!me) return;
    // A combo overrides everything below, including the health check, and leaves Target and
    // Stamina as they were.
    if (ComboManager::comboInPlay) {
        me->Punch = false;
        me->Kick = false;
        me->Dodge = true;
        me->Speed = 0.0f;
        me->Dir = 1.0f;
        return;
    }
    if (Target.get() != me->Target.get()) Target = me->Target;  // the same target needs no new reference
    if (me->Health <= 0.0f) return;
    const auto* cm = ComboManager::cm_Instance.get();
    if (floatOn(&gameObject(), "Busy") == 0.0f && !(cm && cm->forEnemyReaction) && LeftAndroidController::idle())
        engage();
    // The smaller of the two over the larger: health 40 with stamina 80 gives 0.5, and so does the
    // reverse. It is worked out after engage(), which therefore sees the previous value.
    const float high = std::max(me->Health, me->Stamina);
    Stamina = high > 0.0f ? std::min(me->Health, me->Stamina) / high : 0.0f;
}

void AIControlInput::engage() {
    User_Stats* me = AS_Scripts.get();
    engine::GameObject* target = Target.get();
    if (!me || !target) return;
    const engine::vec3 d = target->transform().position() - transform().position();
    const float d2 = glm::dot(d, d);
    if (d2 > DistanceToKeep * DistanceToKeep) {
        // Health over stamina; a fighter out of stamina with health left still walks in.
        const bool fresh = me->Stamina > 0.0f ? me->Health / me->Stamina > 0.3f : me->Health > 0.0f;
        if (fresh) {
            me->Speed = 0.0f;
            me->Dir = 1.0f;
        }
        me->Punch = false;
        me->Kick = false;
        return;
    }
    // This is a squared distance, so the limit is about 0.77 units. Above 0.3 Stamina the code
    // carries on, and the branches below may replace this retreat.
    if (d2 < 0.6f) {
        me->Speed = 0.0f;
        me->Dir = -1.0f;
        me->Punch = me->Dodge = me->Block = me->Kick = false;
        if (Stamina <= 0.3f) return;
    }
    auto* foe = target->getComponent<User_Stats>();
    if (foe && (foe->Punch || foe->Kick)) {
        if (foe->Punch) {
            me->Dodge = false;
            me->Speed = -1.0f;
            me->Dir = 0.0f;
        }
        // Tested after the punch, so when both flags are set the kick's answer overwrites all
        // three fields.
        if (foe->Kick) {
            me->Speed = 0.0f;
            me->Dir = -1.0f;
            me->Dodge = true;
        }
        return;
    }
    attack();
    me->Dodge = false;
    me->Speed = me->Dir = static_cast<float>(DirDecision);
}

void AIControlInput::attack() {
    User_Stats* me = AS_Scripts.get();
    engine::GameObject* target = Target.get();
    if (punched_) {
        const auto* level = HealthManagerAccordingLevels::h_Instance.get();
        // Without a level manager the delay is 3 - 1 = 2. It is requested on a pass after the
        // attack, since punched_ is still false here on the pass that sets it.
        invoke("RegainAttack", (level ? level->delayTime : 3.0f) - 1.0f);
    } else {
        // Drops a call still pending, which could otherwise clear punched_ too soon after the next
        // attack.
        cancelInvoke("RegainAttack");
    }
    auto* foe = target ? target->getComponent<User_Stats>() : nullptr;
    const float foeAttacking = floatOn(target, "Attacking");
    // At 15 health or less the foe's guard and attack state are ignored and the only attack is a
    // kick.
    if (me->Health > 15.0f) {
        if (foe && (foe->Block || foe->Dodge)) {
            if (foeAttacking == 0.0f) {
                if (punched_) {
                    me->Kick = me->Block = me->Punch = false;
                } else {
                    me->Block = me->Punch = false;
                    me->Kick = true;
                    punched_ = true;
                }
            } else {
                me->Kick = me->Block = me->Punch = false;
                if (auto* a = Anim.get()) a->setTrigger("Reset");
            }
        } else if (foeAttacking == 0.0f) {
            if (punched_) {
                me->Kick = me->Block = me->Punch = false;
            } else {
                // Zero kicks and any other roll punches, so exactly one of the two flags is set.
                const int roll = random().range(0, 3);
                me->Punch = roll != 0;
                me->Kick = roll == 0;
                me->Block = false;
                punched_ = true;
            }
        } else {
            me->Punch = me->Kick = me->Block = false;
        }
    } else if (punched_) {
        me->Punch = me->Kick = false;
    } else {
        me->Punch = false;
        me->Kick = true;
        punched_ = true;
    }
}

void AIControlInput::RegainAttack() {
    punched_ = false;
    DirDecision = random().range(-1, 1);
    onAttackDecision.invoke();
}

}  // namespace game
