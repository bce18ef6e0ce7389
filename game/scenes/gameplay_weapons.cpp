// The rest of the fight in the match scene: the ring-side chair, table and stairs, the hammer in
// every combo fighter's hand, the hammer, weapon and partner-call buttons, the tag spots, the
// ring edge and the inside zone.
#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/look.h"
#include "engine/sim/physics.h"
#include "engine/sim/tween.h"
#include "engine/ui/ui.h"
#include "game/fight/AIControlInput.h"
#include "game/fight/ChairTableAttackManager.h"
#include "game/fight/ChairTarget.h"
#include "game/fight/ComboManager.h"
#include "game/fight/HammerManager.h"
#include "game/match/DistanceFinder.h"
#include "game/match/Entery.h"
#include "game/match/InsideManager.h"
#include "game/match/LevelManager.h"
#include "game/scenes/gameplay_parts.h"
#include "game/scenes/kit.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec3;
using engine::World;

namespace {

// The arena floor, below the mat.
constexpr float kFloor = -1.2f;

GameObject* prop(World& world, GameObject* parent, const char* name, engine::PropKind kind, vec3 at, float yaw) {
    GameObject* o = node(world, parent, name, at);
    o->transform().setLocalEulerAngles({0.0f, yaw, 0.0f});
    engine::Look::addProp(*o, kind);
    return o;
}

engine::Prefab propPrefab(const char* name, engine::PropKind kind) {
    return {name, [kind](GameObject& o) { engine::Look::addProp(o, kind); }};
}

}  // namespace

WeaponParts buildRingSide(World& world, GameObject* root, GameObject* hudCanvas, const MatchAssets&) {
    WeaponParts w;
    // Behind the player's corner a chair, by the west ropes a table, the steel stairs at the south-east post.
    w.chair = prop(world, root, "Chair2", engine::PropKind::Chair, {0.6f, kFloor, -3.9f}, 0.0f);
    w.table = prop(world, root, "Table2", engine::PropKind::Table, {-4.0f, kFloor, -1.0f}, 90.0f);
    w.stairs = prop(world, root, "Stair2", engine::PropKind::Stairs, {3.9f, kFloor, -3.2f}, -90.0f);

    w.hammerButton = iconButton(world, hudCanvas, "hammerAttackButton", "hammer_button", "hammer_icon", {1.0f, 0.0f},
                                {-300.0f, 400.0f}, 100.0f, "HAMMER");
    w.weaponButton = iconButton(world, hudCanvas, "chairTableAttackButton", "weapon_button", "weapon_icon", {1.0f, 0.0f},
                                {-440.0f, 330.0f}, 100.0f, "WEAPON");
    w.weaponButton->setActive(false);
    w.partnerButton = iconButton(world, hudCanvas, "p2Player", "partner_button", "partner_icon", {0.0f, 1.0f},
                                 {90.0f, -160.0f}, 100.0f, "TAG");
    auto* pulse = w.partnerButton->addComponent<engine::TweenScale>();
    pulse->from = vec3(1.0f);
    pulse->to = vec3(1.12f);
    pulse->duration = 0.6f;
    pulse->loop = engine::TweenLoop::PingPong;
    w.partnerHint = widget(world, w.partnerButton, "hint", {0.5f, 0.5f}, {0.0f, 0.0f}, {120.0f, 120.0f});
    picture(w.partnerHint, "partner_button", {1.0f, 1.0f, 1.0f, 0.35f}, false);
    auto* spin = w.partnerHint->addComponent<engine::TweenRotation>();
    spin->to = {0.0f, 0.0f, 360.0f};
    spin->duration = 2.0f;
    spin->loop = engine::TweenLoop::Loop;
    return w;
}

void armComboFighter(World& world, GameObject* combo, const MatchAssets&, const WeaponParts& weapons) {
    auto* hm = combo->addComponent<HammerManager>();
    // Held up in the right hand, the head raised over the shoulder.
    GameObject* hammer = node(world, combo, "Hammer", {0.3f, 1.05f, 0.25f});
    hammer->transform().setLocalEulerAngles({-25.0f, 0.0f, 15.0f});
    engine::Look::addProp(*hammer, engine::PropKind::Hammer);
    hm->hammer = hammer;
    hm->vfxPoint = node(world, combo, "HammerVFXPoint", {0.0f, 1.3f, 0.7f});

    auto* aim = combo->addComponent<ChairTarget>();
    aim->chairTarget = node(world, combo, "ChairTargetPoint", {0.0f, 1.1f, 0.1f});
    // The camera's aim during a weapon exchange: from the fighter's side, the way the fight is seen.
    GameObject* cameraTarget = node(world, combo, "CameraTarget", {0.0f, 1.0f, 0.0f});
    cameraTarget->transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
    aim->cameraTarget = cameraTarget;

    auto* thrower = combo->addComponent<ChairTableAttackManager>();
    thrower->Chair2 = weapons.chair;
    thrower->Table2 = weapons.table;
    thrower->Stair2 = weapons.stairs;
    thrower->throwingObjChairPrefab = propPrefab("ThrownChair", engine::PropKind::Chair);
    thrower->throwingObjTablePrefab = propPrefab("ThrownTable", engine::PropKind::Table);
    thrower->throwingObjStairPrefab = propPrefab("ThrownStairs", engine::PropKind::Stairs);
    thrower->brokerChair = propPrefab("BrokenChair", engine::PropKind::Pieces);
    thrower->iRonStandBrokable = propPrefab("BrokenTable", engine::PropKind::Pieces);
}

void wireFightExtras(World& world, GameObject* root, GameObject* cmObject, const WeaponParts& weapons,
                     const MatchAssets& assets) {
    auto* cm = cmObject->getComponent<ComboManager>();
    auto load = [](const char* name) { return engine::AnimatorController::load(name); };
    cm->hammerAttack = load("HammerAttack");
    cm->hammerAttackRev = load("HammerAttackRev");
    cm->chairTableAttack = load("ChairTableAttack");
    cm->chairTableAttackRev = load("ChairTableAttackRev");
    cm->HandTouch = load("HandTouch");
    cm->EntryAfterHandTouch = load("EntryAfterHandTouch");
    cm->idleState = load("IdleState");
    cm->entry = load("Entry");
    cm->entryRev = load("EntryRev");
    cm->hammerPain = engine::AudioClip{"hammer_pain", 0.7f};
    cm->_throwSound = assets.groundSound;
    cm->pickSound = engine::AudioClip{"pick_up", 0.4f};
    cm->chairTableAttackSound = engine::AudioClip{"chair_crash", 0.9f};
    cm->hammerAttackButton = weapons.hammerButton;
    cm->p2Player = weapons.partnerButton;
    cm->hint = weapons.partnerHint;
    // The tag spots, inside the ropes by each side's partner.
    cm->tempPos = node(world, root, "tempPos", {-2.55f, 0.0f, -2.0f});
    cm->tempPos_E = node(world, root, "tempPos_E", {2.55f, 0.0f, 2.0f});

    weapons.hammerButton->getComponent<engine::Button>()->onClick.add(cmObject, "ComboManager", "HammerAttack",
                                                                      std::string("Player"));
    weapons.weaponButton->getComponent<engine::Button>()->onClick.add(cmObject, "ComboManager", "ChairTableAttack",
                                                                      std::string("Player"));
    weapons.partnerButton->getComponent<engine::Button>()->onClick.add(cmObject, "ComboManager", "SecondPlayerCall");

    // The near flags and the weapon button follow the free fight.
    GameObject* side = world.createObject("RingSideWeapons", root);
    auto* flags = side->addComponent<ChairTableAttackManager>();
    flags->Chair2 = weapons.chair;
    flags->Table2 = weapons.table;
    flags->Stair2 = weapons.stairs;
    flags->attackButton = weapons.weaponButton;

    // The opponent's weapon and hammer decisions ride on its attack rhythm.
    for (AIControlInput* ai : world.findObjectsOfType<AIControlInput>(true)) {
        ai->onAttackDecision.add(cmObject, "ComboManager", "EnemyDelayForAttack");
        ai->onAttackDecision.add(cmObject, "ComboManager", "AttackCallFunc_Enemy");
    }

    // The ring edge along the ropes behind the player's corner, and the zone in front of it.
    GameObject* edge = node(world, root, "RingEdge", {0.0f, 1.0f, -2.85f});
    edge->addComponent<engine::BoxCollider>()->size = {1.6f, 2.0f, 0.1f};
    auto* entry = edge->addComponent<Entery>();
    entry->target = world.findIncludingInactive("RingCentre");
    entry->targetPosition = entry->target;
    GameObject* inside = node(world, root, "InsideZone", {0.0f, 1.0f, -2.4f});
    auto* zone = inside->addComponent<engine::BoxCollider>();
    zone->size = {6.0f, 2.0f, 1.0f};
    zone->isTrigger = true;
    inside->addComponent<InsideManager>();
}

}  // namespace game::scenes
