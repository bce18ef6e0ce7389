/*
 * Stages an entrance: puts wrestler models on their marks, steps a camera through six shots and
 * hands over to the fight. start() reads the camera's opening values, shows the player's side and,
 * half a second later, enables the car's path follower. Further steps are reached by name through
 * the operation tables. counter and the last* fields carry the camera work from one shot to the
 * next, so beginRig() and EnemyEntry() reset them before a new run of shots.
 */
#include "game/match/CutSceneManager.h"

#include "engine/core/world.h"
#include "game/common/objects.h"
#include "game/match/AllCutSceneManager.h"
#include "game/state/keys.h"

namespace game {

// ---- the camera work and the fades

void EntranceRig::takeLastShot(engine::GameObject* camera) {
    if (!camera) return;
    // A tween the camera lacks leaves its stored value as it was, at first zero or a field of view
    // of 60.
    if (const auto* p = camera->getComponent<engine::TweenPosition>()) lastToPos = p->to;
    if (const auto* r = camera->getComponent<engine::TweenRotation>()) lastToRot = r->to;
    if (const auto* f = camera->getComponent<engine::TweenFieldOfView>()) lastFOV = f->to;
}

void EntranceRig::moveCamera(engine::GameObject* camera, const ShotList& shots, float duration) {
    // Counts even when no shot follows: from -1, the first call takes shot 0 and the sixth shot 5,
    // and later calls move nothing until the counter is reset.
    ++counter;
    if (!camera || counter < 0 || counter >= static_cast<std::int32_t>(shots.size())) return;
    const CameraShot& shot = shots[static_cast<std::size_t>(counter)];
    // The previous shot's tweens are done with; the new ones start as they are added.
    if (engine::TweenRotation* old = rot.get()) world().destroy(old);
    if (engine::TweenPosition* old = pos.get()) world().destroy(old);
    auto* r = camera->addComponent<engine::TweenRotation>();
    // A fixed shot starts at its end value, so the tween holds the camera there instead of moving
    // it.
    r->from = shot.fixedRotation ? shot.rotation : lastToRot;
    r->to = shot.rotation;
    r->duration = duration;
    auto* p = camera->addComponent<engine::TweenPosition>();
    p->from = shot.fixedPosition ? shot.position : lastToPos;
    p->to = shot.position;
    p->duration = duration;
    rot = r;
    pos = p;
    // This tween is reused, unlike the two above, which are added anew, so it needs replay() to
    // run again. On a camera without one the field of view is left alone.
    if (auto* f = camera->getComponent<engine::TweenFieldOfView>()) {
        f->from = lastFOV;
        f->to = shot.fov;
        f->duration = duration;
        f->replay();
        fov = f;
    }
    // The planned end values are kept, not the camera's present pose, so a shot begun early starts
    // from where the last one was due to end.
    lastToPos = shot.position;
    lastToRot = shot.rotation;
    lastFOV = shot.fov;
}

void EntranceRig::Fade() {
    // The first fade only shows the cover. The second also plans the hand-over for 2 s later, one
    // second before the cover goes off, and further fades plan none.
    const std::int32_t earlier = count++;
    if (earlier == 1) invoke("WaitForPlay", 2.0f);
    setActive(fade.get(), true);
    invoke("Wait", 3.0f);
}

void EntranceRig::Wait() { setActive(fade.get(), false); }

// The names that Fade() passes to invoke match entries here; a rig's own table chains to this one.
const engine::OpTable& EntranceRig::rigOperations() {
    static const engine::OpTable table{{
                                           engine::op("Fade", &EntranceRig::Fade),
                                           engine::op("Wait", &EntranceRig::Wait),
                                           engine::op("WaitForPlay", &EntranceRig::WaitForPlay),
                                       },
                                       nullptr};
    return table;
}

// ---- the car and dance rigs' wrestlers

void StagedRig::beginRig() {
    takeLastShot(_Camera.get());
    counter = -1;
    setActive(fade.get(), false);
}

void StagedRig::YouEntry() {
    // All models go off first, so that only the ones placed below are left showing.
    for (const ObjRef& model : Player) setActive(model.get(), false);
    auto place = [&](int wrestler, const ObjRef& mark) {
        engine::GameObject* model = at(Player, wrestler);
        setActive(model, true);
        takePose(model, mark.get());
    };
    place(read(prefs(), keys::PlayerID), PP2);
    // Any stored count other than 1 brings in the partner.
    if (read(prefs(), keys::Players) != 1) place(read(prefs(), keys::SPlayer), PP1);
    for (const ObjRef& model : Enemy) setActive(model.get(), false);
}

void StagedRig::EnemyEntry() {
    takeLastShot(_Camera.get());
    counter = -1;
    const std::string lead = read(prefs(), keys::Enemy1);
    const std::string second = read(prefs(), keys::Enemy2);
    const bool alone = read(prefs(), keys::Players) == 1;
    for (const ObjRef& ref : Enemy) {
        engine::GameObject* model = ref.get();
        if (!model) continue;
        model->setActive(false);
        // Models are matched by name. If both keys hold the same name, the lead branch wins and
        // the model stands on EP2 alone.
        if (model->name() == lead) {
            takePose(model, EP2.get());
            model->setActive(true);
        } else if (!alone && model->name() == second) {
            takePose(model, EP1.get());
            model->setActive(true);
        }
    }
    for (const ObjRef& model : Player) setActive(model.get(), false);
}

void StagedRig::CameraMovementManager() { moveCamera(_Camera.get(), shots(), 2.0f); }

// ---- the car rig

const ShotList& CutSceneManager::carShots() {
    // Each entry gives position, rotation and field of view. Both fixed flags stay false, so every
    // car shot moves on from the values of the one before.
    static const ShotList kShots{{
        {{0.035f, 4.22f, 9.78f}, {10.34f, 180.0f, 4.4f}, 50.0f},
        {{-7.67f, 4.22f, 3.66f}, {10.34f, 110.0f, -1.3028f}, 50.0f},
        {{-4.66f, 3.07f, -7.46f}, {10.34f, 50.7f, -2.603f}, 40.0f},
        {{2.76f, 3.06f, -7.46f}, {10.34f, -29.299f, -4.77f}, 50.0f},
        {{5.82f, 3.09f, -0.78f}, {10.34f, -85.7f, -1.77f}, 50.0f},
        {{5.22f, 3.25f, 6.13f}, {10.34f, -1.33f, 6.13f}, 50.0f},
    }};
    return kShots;
}

const engine::OpTable& CutSceneManager::operations() const {
    static const engine::OpTable table{{
                                           engine::op("YouEntry", &CutSceneManager::YouEntry),
                                           engine::op("EnemyEntry", &CutSceneManager::EnemyEntry),
                                           engine::op("CameraMovementManager", &CutSceneManager::CameraMovementManager),
                                           engine::op("WaitingForOn", &CutSceneManager::WaitingForOn),
                                       },
                                       &rigOperations()};
    return table;
}

void CutSceneManager::start() {
    beginRig();
    // The follower drives the rig, so it is held back until the camera values and the models have
    // been set.
    invoke("WaitingForOn", 0.5f);
    YouEntry();
}

void CutSceneManager::WaitingForOn() {
    if (auto* follower = componentOf<engine::PathFollower>(car.get())) follower->setEnabled(true);
}

void CutSceneManager::WaitForPlay() {
    // The director switches off its car rig and starts the fight; with no director registered,
    // nothing happens.
    if (AllCutSceneManager* director = AllCutSceneManager::all_Instance.get()) director->GamePlay_CarCut();
}

}  // namespace game
