/*
 * Measures each frame which standing weapons are near either free fighter and keeps the answers as
 * flags on the shared ComboManager; the throw later reads those flags to choose its weapon. The
 * flags must not change between the start of an exchange and the release event, which is what the
 * chairAttackPressed test secures. Once a copy is thrown, its ThrowingObject flies, strikes and
 * falls by itself, and turns to the manager only to have normal time restored.
 */
#include "game/fight/ChairTableAttackManager.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "game/common/objects.h"
#include "game/common/sound.h"
#include "game/fight/ChairTarget.h"
#include "game/fight/ComboManager.h"
#include "game/fight/HitReaction.h"
#include "game/fight/VFXManagerScript.h"
#include "game/match/HealthManagerAccordingLevels.h"

namespace game {

namespace {

// Where a weapon or a fighter stands on the floor, when it is in the ring at all.
struct FloorSpot {
    bool there = false;
    engine::vec3 at{0.0f};
};

// A missing or inactive object gives `there` as false, so its zero position is not mistaken for a
// real place at the world's origin.
FloorSpot floorSpotOf(const engine::GameObject* o) {
    if (!o || !o->activeInHierarchy()) return {};
    return {true, o->transform().position()};
}

// Height is dropped and squares are compared: at the default reach of 2.2 the limit is 4.84, so a
// weapon 2 along x and 0.9 along z away (4.81) is near, and one 2 and 1 away (5.0) is not.
bool withinReach(const FloorSpot& weapon, const FloorSpot& fighter, float reach) {
    if (!weapon.there || !fighter.there) return false;
    engine::vec3 d = weapon.at - fighter.at;
    d.y = 0.0f;
    return glm::dot(d, d) <= reach * reach;
}

}  // namespace

const engine::OpTable& ChairTableAttackManager::operations() const {
    using M = ChairTableAttackManager;
    static const engine::OpTable table{{
                                           engine::op("InitializingObject", &M::InitializingObject),
                                           engine::op("NormalTime", &M::NormalTime),
                                       },
                                       &Component::operations()};
    return table;
}

void ChairTableAttackManager::update() { updateNearFlags(); }

void ChairTableAttackManager::updateNearFlags() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm) return;
    // During an exchange the flags hold what was near when it began, and the button is away.
    if (cm->chairAttackPressed) {
        setActive(attackButton.get(), false);
        return;
    }
    // Each place is read once: nothing moves between the six tests. With neither free fighter in
    // the ring (during a combo) nothing is near either, and the weapons need not be read.
    const FloorSpot fp = floorSpotOf(cm->freePlayer());
    const FloorSpot fe = floorSpotOf(cm->freeEnemy());
    FloorSpot chair, stair, table;
    if (fp.there || fe.there) {
        chair = floorSpotOf(Chair2.get());
        stair = floorSpotOf(Stair2.get());
        table = floorSpotOf(Table2.get());
    }
    // Written even when no fighter is in the ring, so that answers from before a combo are cleared
    // instead of lingering.
    cm->isChairNear = withinReach(chair, fp, reach);
    cm->isStairNear = withinReach(stair, fp, reach);
    cm->isTableNear = withinReach(table, fp, reach);
    cm->isChairNear_Enemy = withinReach(chair, fe, reach);
    cm->isStairNear_Enemy = withinReach(stair, fe, reach);
    cm->isTableNear_Enemy = withinReach(table, fe, reach);
    if (engine::GameObject* b = attackButton.get()) {
        const bool shown = cm->isChairNear || cm->isStairNear || cm->isTableNear;
        if (b->activeSelf() != shown) b->setActive(shown);
    }
}

// Relies on ChairTableAttack having set chairTablePerson and on the near flags being frozen since
// then. An empty side means no exchange is running, and nothing is thrown.
void ChairTableAttackManager::InitializingObject() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm || cm->chairTablePerson.empty()) return;
    const bool byPlayer = cm->chairTablePerson == "Player";
    const bool chair = byPlayer ? cm->isChairNear : cm->isChairNear_Enemy;
    const bool stair = byPlayer ? cm->isStairNear : cm->isStairNear_Enemy;
    const bool table = byPlayer ? cm->isTableNear : cm->isTableNear_Enemy;
    // The standing weapon and the prefab are picked by the same order of tests, so they match:
    // with chair and table both near, both lines give the chair. Change the order in both or in
    // neither.
    engine::GameObject* standing = chair ? Chair2.get() : stair ? Stair2.get() : table ? Table2.get() : nullptr;
    const engine::Prefab* prefab = chair   ? &throwingObjChairPrefab
                                   : stair ? &throwingObjStairPrefab
                                   : table ? &throwingObjTablePrefab
                                           : nullptr;
    // Tested before the standing weapon is hidden, so a weapon that can't be thrown stays where it
    // is.
    if (!standing || !prefab || !*prefab) return;
    engine::GameObject* attacker = byPlayer ? cm->comboPlayer() : cm->comboEnemyFighter();
    engine::GameObject* receiver = byPlayer ? cm->comboEnemyFighter() : cm->comboPlayer();
    standing->setActive(false);
    lookAt(attacker, receiver);

    engine::GameObject* thrown = world().instantiate(*prefab);
    thrown->transform().setPosition(standing->transform().position() + engine::vec3(0.0f, 0.8f, 0.0f));
    thrown->transform().setRotation(standing->transform().rotation());
    auto* flight = thrown->addComponent<ThrowingObject>();
    const auto* aim = componentOf<ChairTarget>(receiver);
    flight->target = aim ? aim->chairTarget : ObjRef{};
    flight->receiver = receiver;
    // The damage goes to the free fighter although it is hidden now: its User_Stats holds the
    // health that ComboManager reads, while the combo body only acts out the blow.
    flight->receiverFighter = byPlayer ? cm->freeEnemy() : cm->freePlayer();
    // Stairs get an empty prefab, so they stay whole after the strike and drop to the floor.
    flight->broken = chair ? brokerChair : table ? iRonStandBrokable : engine::Prefab{};
    flight->manager = this;
    flight->floorY = receiver ? receiver->transform().position().y : 0.0f;
    flight->isMoving = true;
    world().transcriptf("ground weapon: {} throws the {}", cm->chairTablePerson,
                        chair ? "chair" : stair ? "stairs" : "table");
}

void ChairTableAttackManager::NormalTime() { world().time().timeScale = 1.0f; }

void ThrowingObject::update() {
    engine::Transform& t = transform();
    const float dt = time().deltaTime;
    if (isMoving) {
        engine::GameObject* aim = target.get();
        // Without a target the flight ends with no strike, so neither damage nor slow motion
        // follows.
        if (!aim) {
            isMoving = false;
            return;
        }
        t.lookAt(aim->transform());
        // Speed grows before the move: from rest, with a push of 35 and a frame of 0.02 s, the
        // first step is 0.7 * 0.02 = 0.014 and the second 1.4 * 0.02 = 0.028.
        speed_ += push * dt;
        t.setPosition(t.position() + t.forward() * speed_ * dt);
        if (glm::distance(t.position(), aim->transform().position()) < 0.4f) strike();
        return;
    }
    // Once it has struck it drops to the mat and lies there.
    if (struck_ && t.position().y > floorY) {
        fall_ += 9.81f * dt;
        engine::vec3 p = t.position();
        // The clamp keeps the last step from going under the floor; at floorY the test above fails
        // and the fall is over.
        p.y = std::max(floorY, p.y - fall_ * dt);
        t.setPosition(p);
    }
}

// Clears isMoving, so a throw strikes once. The receiver's combo body plays the hit, and the free
// fighter loses the health.
void ThrowingObject::strike() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    world().time().timeScale = 0.5f;
    isMoving = false;
    struck_ = true;
    speed_ = 0.0f;
    if (auto* a = animatorOf(receiver.get())) a->setBool("IsChairHit", true);
    const engine::vec3 here = transform().position();
    if (auto* vfx = VFXManagerScript::vfx_Instance.get())
        playEffectAt(vfx->c_Attack.get(), target ? target->transform().position() : here, transform().rotation());
    if (broken) {
        engine::GameObject* pieces = world().instantiate(broken);
        engine::vec3 p = here;
        p.y = floorY;
        pieces->transform().setPosition(p);
        pieces->transform().setRotation(transform().rotation());
        gameObject().setActive(false);
    }
    if (cm) playSound(world(), cm->chairTableAttackSound, here, 1.0f);
    const auto* levels = HealthManagerAccordingLevels::h_Instance.get();
    world().transcript("ground weapon: it strikes");
    if (auto* hr = componentOf<HitReaction>(receiverFighter.get())) hr->TakeDamage(levels ? levels->chairPowerLess : 5.0f);
    if (cm) playSound(world(), cm->_throwSound, here, 1.0f);
    // The timer is set on the manager because this object may just have been switched off in
    // favour of its pieces.
    if (auto* m = manager.get()) m->invoke("NormalTime", 2.0f);
}

}  // namespace game
