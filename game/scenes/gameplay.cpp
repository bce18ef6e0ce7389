#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/look.h"
#include "engine/sim/physics.h"
#include "game/fight/AIControlInput.h"
#include "game/fight/ComboManager.h"
#include "game/fight/HitReaction.h"
#include "game/fight/IKControl.h"
#include "game/fight/OnComboEnemy.h"
#include "game/fight/User_StateModifier.h"
#include "game/fight/User_Stats.h"
#include "game/fight/VFXManagerScript.h"
#include "game/match/DistanceFinder.h"
#include "game/match/Entery.h"
#include "game/match/InsideManager.h"
#include "game/match/FKManager.h"
#include "game/match/HealthManagerAccordingLevels.h"
#include "game/menus/LevelSelections.h"
#include "game/match/LevelManager.h"
#include "game/scenes/builders.h"
#include "game/scenes/gameplay_parts.h"
#include "game/scenes/kit.h"
#include "game/scenes/effect_looks.h"
#include "game/scenes/outfits.h"
#include "game/services/BannerClearance.h"
#include "game/state/keys.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec3;
using engine::vec4;
using engine::World;

namespace {

// Where the two corners of the ring put their wrestlers when the fight begins.
constexpr vec3 kPlayerCorner{0.0f, 0.0f, -1.2f};
constexpr vec3 kEnemyCorner{0.0f, 0.0f, 1.2f};
constexpr float kEngageDistance = 1.0f;
static_assert(kRosterOutfits == keys::kRosterSize && kOpponentOutfits == kOpponentKeys.size(),
              "an outfit for every wrestler");

engine::Animator* addAnimator(GameObject* o, const char* controller) {
    auto* a = o->addComponent<engine::Animator>();
    a->setController(engine::AnimatorController::load(controller));
    return a;
}

struct FighterBodies {
    GameObject* free = nullptr;
    GameObject* combo = nullptr;
    GameObject* selector = nullptr;
};

// A wrestler's two bodies and its marker: the free fighter that walks and trades blows, and the
// combo twin that plays the scripted exchanges.
FighterBodies makeWrestler(World& world, GameObject* root, const MatchAssets& assets, const std::string& side,
                           const std::string& key, const engine::Outfit& outfit, vec3 corner, GameObject* cameraRig,
                           const WeaponParts& weapons, GameObject* ringCentre) {
    FighterBodies b;
    const bool player = side == "Player";
    b.free = world.createObject(freeFighterName(side, key), root);
    engine::Look::addFigure(*b.free, outfit, assets.poses);
    b.free->setTag(side);
    b.free->transform().setPosition(corner);
    b.free->transform().lookAt(vec3{0.0f, 0.0f, player ? 1.0f : -1.0f} + corner);
    auto* stats = b.free->addComponent<User_Stats>();
    stats->UserCam = cameraRig;
    stats->SetStamina = true;
    // The close-up spots in front of the wrestler's face that the knock-out and introduction shots use.
    GameObject* cine = node(world, b.free, "CineTracker", {0.3f, 1.5f, 1.4f});
    cine->transform().lookAt(b.free->transform().position() + vec3{0.0f, 1.3f, 0.0f});
    stats->CineTracker = cine;
    stats->CameraTracker = node(world, b.free, "CameraTracker", {0.0f, 1.2f, 0.0f});
    auto* body = b.free->addComponent<engine::CapsuleCollider>();
    body->radius = 0.3f;
    body->height = 1.8f;
    body->center = {0.0f, 0.9f, 0.0f};
    auto* rb = b.free->addComponent<engine::Rigidbody>();
    rb->constraints = engine::RigidbodyConstraints::FreezeRotation;
    addAnimator(b.free, player ? "PlayerFighter" : "EnemyFighter");
    b.free->addComponent<IKControl>()->ikActive = true;
    b.free->addComponent<engine::RagdollBehaviour>();
    b.free->addComponent<User_StateModifier>();
    // The opponent engages from a step away and closes the rest with its blows; the round keeper
    // switches it on when the round starts.
    if (!player) {
        auto* ai = b.free->addComponent<AIControlInput>();
        ai->DistanceToKeep = kEngageDistance;
        ai->setEnabled(false);
    }
    auto* hr = b.free->addComponent<HitReaction>();
    hr->DistanceToReact = 0.9f;  // an arm's length between two bodies that cannot overlap
    hr->HitSFXlow = assets.hitSounds;
    hr->BlockSFXlow = assets.blockSounds;
    hr->HardHitBoom = assets.hardHit;
    hr->leftPunchHit = node(world, b.free, "LeftHand", {-0.25f, 1.3f, 0.35f});
    hr->rightPunchHit = node(world, b.free, "RightHand", {0.25f, 1.3f, 0.35f});
    hr->leftKickHit = node(world, b.free, "LeftLeg", {-0.15f, 0.6f, 0.4f});
    hr->rightKickHit = node(world, b.free, "RightLeg", {0.15f, 0.6f, 0.4f});

    b.combo = world.createObject(comboFighterName(side, key), root);
    // The combo twin stands in for the free fighter to the end, and falls when it is knocked out.
    engine::Look::addFigure(*b.combo, outfit, assets.poses)->ragdoll = b.free->getComponent<engine::RagdollBehaviour>();
    b.combo->setTag(side);
    b.combo->setActive(false);
    addAnimator(b.combo, "Combo1");
    auto* events = b.combo->addComponent<OnComboEnemy>();
    events->comboVFXPoint = node(world, b.combo, "ComboVFXPoint", {0.0f, 1.0f, 0.2f});
    armComboFighter(world, b.combo, assets, weapons);

    b.selector = world.createObject(player ? fmt::format("PlayerSelector{}", key) : key, root);
    b.selector->setTag(side);
    b.selector->setActive(false);
    b.selector->transform().setParent(&b.free->transform(), false);
    // The marker is a disc in the wrestler's colours under the active wrestler; it shrinks by the ropes.
    const engine::vec3 tint = outfit.primary * 0.6f + engine::vec3(0.25f);
    engine::Look::addShape(*b.selector, {engine::ShapeKind::Cylinder, {0.8f, 0.002f, 0.8f}, vec4{tint, 1.0f},
                                         engine::Material::Solid});
    b.selector->transform().setLocalPosition({0.0f, 0.001f, 0.0f});
    auto* fade = b.selector->addComponent<DistanceFinder>();
    fade->centre = ringCentre;
    fade->max1 = 2.2f;
    fade->max2 = 2.8f;
    fade->max3 = 3.6f;
    fade->zoomValue1 = vec3(1.0f);
    fade->zoomValue2 = vec3(0.8f, 1.0f, 0.8f);
    fade->zoomValue3 = vec3(0.6f, 1.0f, 0.6f);
    fade->speed = 4.0f;
    return b;
}

}  // namespace

void buildGamePlay(World& world) {
    const MatchAssets assets = matchAssets();
    // A quick fight opens straight at the fight with the stored line-up; a normal build opens on
    // the line-up, the objective, the loadout and the entrance first.
    const bool quick = takeQuickFight(world);

    // Everything the bout needs hangs under the fight root.
    GameObject* root = world.createObject("FightRoot");
    const RingParts ring = buildRing(world, root, assets);
    const CameraParts camera = buildCameraRig(world, root);
    const HudParts hud = buildHud(world);
    // The banner the menus put up stays over the match: the match's screens lay out below it.
    world.createObject("BannerClearance")->addComponent<BannerClearance>();
    const WeaponParts weapons = buildRingSide(world, root, hud.canvas, assets);
    GameObject* ringCentre = node(world, root, "RingCentre", {0.0f, 0.0f, 0.0f});

    auto* levelObject = world.createObject("LevelManager", root);
    auto* level = levelObject->addComponent<LevelManager>();
    auto* difficulty = levelObject->addComponent<HealthManagerAccordingLevels>();
    difficulty->delayTime = 3.0f;
    difficulty->comboPowerLess = 5.0f;
    difficulty->hammerPowerLess = 5.0f;
    difficulty->coins = 300;

    for (int i = 0; i < keys::kRosterSize; ++i) {
        const FighterBodies b = makeWrestler(world, root, assets, "Player", std::to_string(i),
                                             outfits()[static_cast<std::size_t>(i)], kPlayerCorner, camera.rig,
                                             weapons, ringCentre);
        level->players.emplace_back(b.free);
        level->comboPlayers.emplace_back(b.combo);
        level->playerSelector.emplace_back(b.selector);
    }
    for (std::size_t k = 0; k < kOpponentKeys.size(); ++k) {
        const FighterBodies b = makeWrestler(world, root, assets, "Enemy", kOpponentKeys[k],
                                             outfits()[kRosterOutfits + k], kEnemyCorner, camera.rig, weapons,
                                             ringCentre);
        level->enemy.emplace_back(b.free);
        level->comboEnemy.emplace_back(b.combo);
        level->enemySelector.emplace_back(b.selector);
    }
    // The tag partners wait on the apron outside the ropes, facing in; the opponent's are named by
    // their keys.
    auto partnerBody = [&](const std::string& name, const std::string& tag, const engine::Outfit& outfit, vec3 at) {
        GameObject* partner = node(world, root, name, at);
        partner->setTag(tag);
        engine::Look::addFigure(*partner, outfit, assets.poses);
        addAnimator(partner, "IdleState");
        partner->transform().lookAt(vec3{0.0f, 0.0f, at.z});
        return partner;
    };
    for (int i = 0; i < keys::kRosterSize; ++i)
        level->s_Player.emplace_back(partnerBody(fmt::format("PartnerPlayer{}", i), "Player",
                                                 outfits()[static_cast<std::size_t>(i)], {-3.3f, 0.0f, -2.0f}));
    for (std::size_t k = 0; k < kOpponentKeys.size(); ++k)
        level->s_Enemy.emplace_back(
            partnerBody(kOpponentKeys[k], "Enemy", outfits()[kRosterOutfits + k], {3.3f, 0.0f, 2.0f}));
    for (int k = 0; k < 2; ++k)
        level->ExtraPositions.emplace_back(node(world, root, k == 0 ? "ExtraPosition0" : "ExtraPosition1",
                                                 {k == 0 ? -0.8f : 0.8f, 0.0f, 1.4f}));

    GameObject* vfxObject = world.createObject("VFXManager", root);
    auto* vfx = vfxObject->addComponent<VFXManagerScript>();
    vfx->punch_VFX = makeEffect(world, vfxObject, "punch_VFX", {1.0f, 0.85f, 0.3f, 1.0f}, 0.3f);
    vfx->kick_VFX = makeEffect(world, vfxObject, "kick_VFX", {1.0f, 0.55f, 0.2f, 1.0f}, 0.4f);
    vfx->combo1_VFX = makeEffect(world, vfxObject, "combo1_VFX", {0.9f, 0.2f, 0.2f, 1.0f}, 0.8f);
    vfx->combo2_VFX = makeEffect(world, vfxObject, "combo2_VFX", {0.3f, 0.5f, 1.0f, 1.0f}, 0.8f);
    vfx->combo3_VFX = makeEffect(world, vfxObject, "combo3_VFX", {0.7f, 0.3f, 1.0f, 1.0f}, 0.8f);
    vfx->c_Attack = makeEffect(world, vfxObject, "c_Attack", {1.0f, 1.0f, 1.0f, 1.0f}, 0.6f);
    vfx->combo = makeEffect(world, vfxObject, "combo", {1.0f, 0.9f, 0.1f, 1.0f}, 1.2f);
    vfx->playerChange = makeEffect(world, vfxObject, "playerChange", {0.2f, 1.0f, 0.6f, 1.0f}, 1.0f);
    dressEffects(*vfx);

    GameObject* cmObject = world.createObject("ComboManager", root);
    auto* cm = cmObject->addComponent<ComboManager>();
    for (const char* name : kComboNames) {
        cm->comboPlayersAnimator.push_back(engine::AnimatorController::load(name));
        cm->comboEnemiesAnimator.push_back(engine::AnimatorController::load(std::string(name) + "Receiver"));
    }
    cm->ring = ring.ring;
    cm->rope = ring.rope;
    cm->cameraPivot = camera.pivot;
    cm->_Camera = camera.camera;
    cm->throwSound = assets.throwSound;
    cm->onGroundSound = assets.groundSound;
    cm->youWin = assets.youWin;
    cm->youLoose = assets.youLose;
    cm->winner = engine::AnimatorController::load("Winner");
    cm->loser = engine::AnimatorController::load("Loser");
    cm->playerComboButton = hud.comboButton;
    cm->roundEndPoints = ring.roundEndPoints;
    bindHud(hud, cmObject);
    wireFightExtras(world, root, cmObject, weapons, assets);
    GameObject* settings = buildFightHud(world, root, hud, camera);
    auto* selections = world.createObject("LevelSelections", quick ? root : nullptr)->addComponent<LevelSelections>();
    selections->keepStoredLineUp = quick;
    // One controller serves the roster's free fighters one on one and in a tag team.
    selections->singlePlayerAnimator = engine::AnimatorController::load("PlayerFighter");
    selections->twoPlayerAnimator = selections->singlePlayerAnimator;
    if (auto* keeper = settings->getComponent<FKManager>()) selections->mobileController = keeper->MobileControlOBJ;
    selections->partnerCall = weapons.partnerButton;
    // The weapon and partner buttons go with the rest of the fight HUD when the round is over.
    if (auto* keeper = settings->getComponent<FKManager>(); keeper && keeper->GameScreenUI)
        for (GameObject* b : {weapons.hammerButton, weapons.weaponButton, weapons.partnerButton})
            b->transform().setParent(&keeper->GameScreenUI->transform(), false);
    buildDefend(world, root, hud.canvas, assets.throwSound);
    buildResults(world, hud.canvas, settings);
    if (!quick) buildOpening(world, {root, hud.canvas, selections, &assets});
}

}  // namespace game::scenes
