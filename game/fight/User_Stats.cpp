/*
 * Turns a free fighter's input fields into animator parameters, and moves, turns and tires the
 * fighter. update() writes the parameters, then reads punch and kick back to choose the stamina
 * cost and the playback speed. fixedUpdate() uses that cost: with SetInput it first reads the
 * keyboard into the same fields and shifts the fighter, otherwise it may turn it to its target,
 * and then it adjusts stamina. The animator's Attacking parameter decides whether stamina drains
 * or refills.
 */
#include "game/fight/User_Stats.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/sim/animator.h"
#include "engine/core/world.h"
#include "game/fight/ComboManager.h"
#include "game/fight/HitReaction.h"
#include "game/fight/LeftAndroidController.h"
#include "game/match/LevelManager.h"

namespace game {

namespace {

// The rotation that looks along the horizontal direction from `from` to `to`; null when they
// stand on the same spot.
bool horizontalLook(engine::vec3 from, engine::vec3 to, engine::quat& out) {
    engine::vec3 d = to - from;
    d.y = 0.0f;
    // Normalizing a zero vector gives no usable direction. The limit is on the squared length, so
    // it means a gap of 0.00001.
    if (glm::dot(d, d) < 1e-10f) return false;
    out = engine::lookRotation(glm::normalize(d));
    return true;
}

bool inState(const engine::Animator& a, std::string_view name) {
    const engine::AnimState* state = a.currentState(0);
    // An animator without a current state counts as not being in the named one.
    return state && state->name == name;
}

}  // namespace

engine::GameObject* User_Stats::findTarget() const {
    return gameObject().compareTag("Player") ? LevelManager::activeEnemy() : LevelManager::activePlayer();
}

void User_Stats::onEnable() {
    anim = getComponent<engine::Animator>();
    HIT_React = getComponent<HitReaction>();
    Target = findTarget();
}

float User_Stats::attacking() const {
    const engine::Animator* a = anim.get();
    return a ? a->getFloat(attacking_) : 0.0f;
}

void User_Stats::update() {
    assignStats();
    actionCost();
}

void User_Stats::assignStats() {
    engine::Animator* a = anim.get();
    if (!a) return;
    const bool inLocomotion = inState(*a, "Locomotion");
    const float sign = InvertedControl ? -1.0f : 1.0f;
    a->setFloat(x_, sign * Speed);
    a->setFloat(y_, sign * Dir);
    // The guard shows on the fighter's own machine while held; a side step starts when the dodge
    // input is pressed during free movement, once a press.
    a->setBool(block_, Block);
    if (!inLocomotion)
        a->setBool(dodge_, false);
    else if (Dodge && !dodgeHeld_)
        a->setBool(dodge_, true);
    // Stored after the test above and in every state, so a dodge held since before free movement
    // does not start a step on entering it.
    dodgeHeld_ = Dodge;
    a->setBool(punch_, Punch);
    a->setBool(kick_, Kick);
    a->setFloat(style_, static_cast<float>(styleID_));
}

void User_Stats::actionCost() {
    engine::Animator* a = anim.get();
    if (!a) return;
    if (a->getBool(punch_)) {
        // Only the action is noted here: the cost keeps its last value until the punch parameter
        // is false again, when the damage below sets it. actionID_ then stays 0 until a kick.
        actionID_ = 0;
    } else if (a->getBool(kick_)) {
        actionID_ = 1;
        staminaReductionValue_ = 35.0f;
    } else if (actionID_ == 1) {
        staminaReductionValue_ = 35.0f;
    } else if (actionID_ == 0) {
        const float damage = HIT_React ? HIT_React->Damage : 0.0f;
        // Damage 3.5 costs 35, 2.5 costs 20 and 2 costs 5; a missing HitReaction counts as damage
        // 0 and so costs 5.
        staminaReductionValue_ = damage > 3.0f ? 35.0f : damage > 2.0f ? 20.0f : 5.0f;
    }
    // A tired fighter moves slower, a fresh one a little faster.
    a->speed = Stamina < 10.0f ? 0.65f : Stamina < 20.0f ? 0.7f : Stamina < 40.0f ? 0.9f : Stamina < 60.0f ? 1.0f : 1.2f;
}

void User_Stats::fixedUpdate() {
    const float dt = world().time().deltaTime;
    engine::Animator* a = anim.get();
    engine::GameObject* target = Target.get();

    if (SetInput) {
        keyboardInput();
        stepBackAndLunge(dt);
    } else if (a && target && inState(*a, "Locomotion") && !ComboManager::comboInPlay) {
        engine::quat look;
        // Turns by a share of 5 * dt, which is 0.1 for a 0.02 s step; the clamp keeps a long step
        // from overshooting.
        if (horizontalLook(transform().position(), target->transform().position(), look))
            transform().setRotation(glm::slerp(transform().rotation(), look, glm::clamp(5.0f * dt, 0.0f, 1.0f)));
    }

    if (SetStamina) {
        const float attack = attacking();
        if (attack == 0.0f) {
            // One value sets both rates: with 20, stamina drains 20 a second and refills 100 a
            // second. Refilling stops once stamina passes Health, so lower health also means a
            // lower ceiling.
            if (Stamina <= Health) Stamina += dt * staminaReductionValue_ * 5.0f;
        } else if (Stamina >= 0.0f) {
            Stamina -= dt * staminaReductionValue_;
        }
    }

    // Applies whether or not SetInput is on: while the stick is idle, a near enemy backs off at 1
    // unit a second.
    if (gameObject().compareTag("Enemy") && target && LeftAndroidController::idle() &&
        glm::distance(transform().position(), target->transform().position()) < DistanceToStay)
        transform().setPosition(transform().position() - transform().forward() * dt);

    // Taken again only when the target is another one: a reference to the same target reads the same.
    if (engine::GameObject* next = findTarget(); Target.get() != next) Target = next;
}

void User_Stats::keyboardInput() {
    const engine::Input& input = world().input();
    Speed = -input.getAxisRaw("Vertical");
    Dir = input.getAxisRaw("Horizontal");
    // Attacks need more than 10 stamina and an Attacking value other than 1; otherwise both inputs
    // are cleared, so an earlier press does not linger.
    if (attacking() != 1.0f && Stamina > 10.0f) {
        // Block holds back a punch but not a kick.
        if (input.getButtonDown("Punch") && !Block) {
            Punch = true;
            styleID_ = random().range(0, 4);
        } else {
            Punch = false;
        }
        if (input.getButtonDown("Kick")) {
            Kick = true;
            styleID_ = random().range(0, 4);
        } else {
            Kick = false;
        }
    } else {
        Punch = false;
        Kick = false;
    }
}

void User_Stats::stepBackAndLunge(float dt) {
    engine::GameObject* target = Target.get();
    auto* cm = ComboManager::cm_Instance.get();
    if (!target || !cm) return;
    const bool enemy = gameObject().compareTag("Enemy");
    const bool player = gameObject().compareTag("Player");
    // Measured before the step back and used for both tests, so an enemy cannot step back and
    // lunge in the same call.
    const float d = glm::distance(transform().position(), target->transform().position());
    const bool stickIdle = LeftAndroidController::idle();
    if ((enemy || player) && !cm->forEnemyReaction && d < DistanceToStay && stickIdle)
        transform().setPosition(transform().position() - transform().forward() * dt);
    // An enemy lunges only from beyond DistanceToStay, the player from any distance.
    const bool mayLunge = (enemy && !cm->forEnemyReaction && d > DistanceToStay) || (player && !cm->forPlayerReaction);
    if (mayLunge && attacking() != 0.0f && stickIdle) {
        // At 50 stamina the lunge moves 0.4 units a second.
        const float k = Stamina < 40.0f ? 0.2f : Stamina < 80.0f ? 0.4f : 0.6f;
        transform().setPosition(transform().position() + transform().forward() * (dt * k));
    }
}

}  // namespace game
