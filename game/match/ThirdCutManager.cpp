/*
 * Plays the walk-in entrance in two halves, the player's side first and the opponents second, each
 * with its own camera and shot list. The rig places and tags the models; the walker component on
 * them reacts to trigger volumes by those tags, raises the rig's shared shot counter and asks for
 * camera moves. After the player's last volume a coroutine fades and starts the opponents' half;
 * after the opponent's, another hands over to the director.
 */
#include "game/match/ThirdCutManager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/physics.h"
#include "game/common/objects.h"
#include "game/match/AllCutSceneManager.h"
#include "game/state/keys.h"

namespace game {

namespace {

// Steps 0-2 of the player's camera keep its turn and close in on the ring steps.
constexpr engine::vec3 kHeld{11.002f, -179.1f, 3.14f};

// Copies the position only, so the model keeps its own rotation. A missing model or mark leaves
// everything where it is.
void placeAt(engine::GameObject* who, const engine::GameObject* mark) {
    if (who && mark) who->transform().setPosition(mark->transform().position());
}

}  // namespace

const ShotList& ThirdCutManager::playerShots() {
    static const ShotList kShots{{
        {{0.725f, 2.869f, 8.967f}, kHeld, 50.0f, false, true},
        {{0.725f, 2.869f, 8.967f}, kHeld, 50.0f, false, true},
        {{0.725f, 2.869f, 8.967f}, kHeld, 40.0f, false, true},
        {{-0.037f, 2.215f, 6.75f}, {5.599f, -169.8f, 2.489f}, 60.0f},
        {{5.82f, 3.09f, -0.78f}, {10.34f, -85.7f, -1.77f}, 50.0f},
        {{5.22f, 3.25f, 6.13f}, {10.34f, -1.33f, 6.13f}, 50.0f},
    }};
    return kShots;
}

const ShotList& ThirdCutManager::enemyShots() {
    static const ShotList kShots{{
        {{-0.323f, -1.71f, -9.9314f}, {0.0001f, 0.998f, -0.0179f}, 50.0f},
        {{2.76f, 3.06f, -7.46f}, {10.34f, -29.299f, -4.77f}, 50.0f},
        {{-4.66f, 3.07f, -7.46f}, {10.34f, 50.7f, -2.603f}, 40.0f},
        {{-0.037f, 2.215f, 6.75f}, {5.599f, -169.8f, 2.489f}, 60.0f},
        {{5.82f, 3.09f, -0.78f}, {10.34f, -85.7f, -1.77f}, 50.0f},
        {{5.22f, 3.25f, 6.13f}, {10.34f, -1.33f, 6.13f}, 50.0f},
    }};
    return kShots;
}

const engine::OpTable& ThirdCutManager::operations() const {
    // Linked to the rig's table, so operations defined there can still be called by name through
    // this component.
    static const engine::OpTable table{
        {
            engine::op("YouEntry", &ThirdCutManager::YouEntry),
            engine::op("EnemyEntry", &ThirdCutManager::EnemyEntry),
            engine::op("CameraMovementManagerPlayer", &ThirdCutManager::CameraMovementManagerPlayer),
            engine::op("CameraMovementManagerEnemy", &ThirdCutManager::CameraMovementManagerEnemy),
            engine::op("WaitingforCall", &ThirdCutManager::WaitingforCall),
        },
        &rigOperations()};
    return table;
}

void ThirdCutManager::animate(bool on) {
    for (const ObjArray* models : {&Player, &Enemy})
        for (const ObjRef& model : *models)
            if (engine::Animator* anim = animatorOf(model.get())) anim->setEnabled(on);
}

// The animators of both sides stay off from here until WaitingforCall turns them on, 0.1 seconds
// after start has asked for it.
void ThirdCutManager::awake() { animate(false); }

void ThirdCutManager::start() {
    // Walkers find the rig through this slot, and the first instance to start keeps it.
    if (!t_Instance) t_Instance = this;
    takeLastShot(_camera2.get());
    // One below the first shot: a walker raises the counter before asking for a camera move, so
    // the first camera volume gives 0, the next 1.
    counter = -1;
    isReachNear1 = isReachNear2 = false;
    setActive(fade.get(), false);
    setActive(_Camera.get(), true);
    setActive(_camera2.get(), false);
    invoke("WaitingforCall", 0.1f);
    YouEntry();
}

void ThirdCutManager::WaitingforCall() { animate(true); }

void ThirdCutManager::YouEntry() {
    for (const ObjRef& model : Player) setActive(model.get(), false);
    engine::GameObject* mine = at(Player, read(prefs(), keys::PlayerID));
    if (mine) {
        mine->setActive(true);
        placeAt(mine, PP2.get());
        mine->setTag("P1");
        // Attached after the model is placed, so the jump to the mark does not drag the camera
        // along; from here on it follows the walk.
        if (engine::GameObject* cam = _Camera.get()) cam->transform().setParent(&mine->transform(), true);
    }
    setActive(_Camera.get(), true);
    setActive(_camera2.get(), false);
    if (read(prefs(), keys::Players) != 1) {
        // The comparison with the player's model matters when both stored indices are equal:
        // without it that model would be retagged "P2" and moved to the partner's mark.
        if (engine::GameObject* partner = at(Player, read(prefs(), keys::SPlayer)); partner && partner != mine) {
            partner->setTag("P2");
            partner->setActive(true);
            placeAt(partner, PP1.get());
        }
    }
    // Opponents stay hidden for the whole first half; EnemyEntry brings back the ones it needs.
    for (const ObjRef& model : Enemy) setActive(model.get(), false);
}

void ThirdCutManager::EnemyEntry() {
    takeLastShot(_Camera.get());
    // The opponents' half counts its shots from the start again, using the same counter.
    counter = -1;
    const std::string lead = read(prefs(), keys::Enemy1);
    const std::string second = read(prefs(), keys::Enemy2);
    const bool alone = read(prefs(), keys::Players) == 1;
    // Models are matched by object name, not by index. A model that matches neither key is left
    // switched off, and the second key is ignored one on one.
    for (const ObjRef& ref : Enemy) {
        engine::GameObject* model = ref.get();
        if (!model) continue;
        model->setActive(false);
        if (model->name() == lead) {
            engine::GameObject* cam2 = _camera2.get();
            // One on one the camera rides along to the opponent's mark; otherwise it stays put.
            if (alone && cam2) cam2->transform().setParent(&model->transform(), true);
            // Placed and tagged while switched off, so the model is already at its mark with its
            // role when it appears.
            placeAt(model, EP2.get());
            model->setTag("E1");
            model->setActive(true);
            // The cameras change over only when the lead opponent is found; with no match the
            // first camera is not switched off here.
            setActive(_Camera.get(), false);
            setActive(cam2, true);
            if (!alone && cam2) cam2->transform().setParent(&model->transform(), true);
        } else if (!alone && model->name() == second) {
            placeAt(model, EP1.get());
            model->setTag("E2");
            model->setActive(true);
        }
    }
    // Comes after the camera change because YouEntry hung the first camera under the player's
    // model, which is switched off here.
    for (const ObjRef& model : Player) setActive(model.get(), false);
}

void ThirdCutManager::CameraMovementManagerPlayer() { moveCamera(_Camera.get(), playerShots(), 3.0f); }

void ThirdCutManager::CameraMovementManagerEnemy() {
    moveCamera(_camera2.get(), enemyShots(), 3.0f);
    engine::Debug::log(fmt::format("walk-in opponent shot {}", counter));
}

void ThirdCutManager::WaitForPlay() {
    if (AllCutSceneManager* director = AllCutSceneManager::all_Instance.get()) director->GamePlay_RunCut();
}

// ---- the walkers

const engine::OpTable& Victory::operations() const {
    static const engine::OpTable table{{engine::op("PlaceObj", &Victory::PlaceObj)}, &Component::operations()};
    return table;
}

void Victory::PlaceObj() {
    if (engine::Animator* anim = getComponent<engine::Animator>()) anim->setBool("StairUp", true);
    const engine::GameObject& me = gameObject();
    // The tag picks the spot: leads go to entryPoint, seconds to entrSecond. With another tag only
    // the animator flag changes.
    if (me.compareTag("P1") || me.compareTag("E1")) placeAt(&gameObject(), entryPoint.get());
    else if (me.compareTag("P2") || me.compareTag("E2")) placeAt(&gameObject(), entrSecond.get());
}

void Victory::onTriggerEnter(engine::Collider& other) {
    ThirdCutManager* rig = ThirdCutManager::t_Instance.get();
    const engine::GameObject& volume = other.gameObject();
    // Only the leads advance the counter. A partner passing the same volume changes nothing, so a
    // pair does not skip shots.
    const bool lead = gameObject().compareTag("P1");
    const bool leadEnemy = gameObject().compareTag("E1");
    // Stopping needs no rig, unlike the camera and victory volumes, which are ignored without one.
    if (volume.compareTag("Stop")) {
        PlaceObj();
    } else if (volume.compareTag("CameraRot") && rig) {
        if (lead) {
            ++rig->counter;
            rig->CameraMovementManagerPlayer();
        } else if (leadEnemy) {
            ++rig->counter;
            rig->CameraMovementManagerEnemy();
        }
    } else if (volume.compareTag("Victory") && rig) {
        if (lead) {
            // Counts on without moving the camera here: after camera volumes at 0 and 1, this
            // makes it 2.
            ++rig->counter;
            startCoroutine(PlayerDone());
        } else if (leadEnemy) {
            ++rig->counter;
            startCoroutine(EnemyDone());
        }
    }
}

engine::Routine Victory::PlayerDone() {
    co_await engine::seconds(5.0f);
    // The rig is looked up again after each wait, since it may have gone in the meantime.
    if (ThirdCutManager* rig = ThirdCutManager::t_Instance.get()) rig->Fade();
    co_await engine::seconds(2.0f);
    // Runs seven seconds after the volume was touched. EnemyEntry switches off the player models,
    // this walker's included, so it has to be the last step.
    if (ThirdCutManager* rig = ThirdCutManager::t_Instance.get()) rig->EnemyEntry();
}

engine::Routine Victory::EnemyDone() {
    co_await engine::seconds(5.0f);
    // Five seconds after the lead opponent's volume the director takes over, by the same call as
    // in WaitForPlay.
    if (AllCutSceneManager* director = AllCutSceneManager::all_Instance.get()) director->GamePlay_RunCut();
}

}  // namespace game
