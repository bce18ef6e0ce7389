/*
 * Stages the dance entrance on top of the shared rig. Start sets up the rig, runs the player's
 * entry and half a second later enables the path followers on the two opponent marks. The shot
 * list and the final hand-over are supplied as overrides for the rig, which owns the rest of the
 * sequence.
 */
#include "game/match/SecondCutManager.h"

#include "engine/core/world.h"
#include "game/common/objects.h"
#include "game/match/AllCutSceneManager.h"

namespace game {

const ShotList& SecondCutManager::danceShots() {
    static const ShotList kShots{{
        {{0.725f, 2.869f, 8.967f}, {11.002f, -179.1f, 3.14f}, 35.0f, true, true},
        {{0.725f, 2.869f, 8.967f}, {11.002f, -179.1f, 3.14f}, 35.0f, true, true},
        {{8.13f, 2.45f, -0.58f}, {10.34f, -94.2f, -1.769f}, 35.0f},
        {{1.1f, 2.66f, -8.78f}, {11.96f, -3.5f, -2.8099f}, 35.0f},
        {{8.13f, 2.45f, -0.58f}, {10.34f, -94.2f, -1.769f}, 35.0f},
        {{5.22f, 3.25f, 6.13f}, {10.34f, -1.33f, 6.13f}, 50.0f},
    }};
    return kShots;
}

const engine::OpTable& SecondCutManager::operations() const {
    // Chains to the rig's table rather than the component's, so the rig's own operations stay
    // reachable by name.
    static const engine::OpTable table{{
                                           engine::op("YouEntry", &SecondCutManager::YouEntry),
                                           engine::op("EnemyEntry", &SecondCutManager::EnemyEntry),
                                           engine::op("CameraMovementManager", &SecondCutManager::CameraMovementManager),
                                           engine::op("WaitingForOn", &SecondCutManager::WaitingForOn),
                                       },
                                       &rigOperations()};
    return table;
}

void SecondCutManager::start() {
    beginRig();
    YouEntry();
    invoke("WaitingForOn", 0.5f);
}

void SecondCutManager::WaitingForOn() {
    // A mark that is unset or has no path follower is skipped, and the other one still starts.
    for (const ObjRef& mark : {EP1, EP2})
        if (auto* follower = componentOf<engine::PathFollower>(mark.get())) follower->setEnabled(true);
}

void SecondCutManager::WaitForPlay() {
    // The director is told first, then the fade object goes off; the fade is cleared even when
    // there is no director.
    if (AllCutSceneManager* director = AllCutSceneManager::all_Instance.get()) director->GamePlay_DanceCut();
    setActive(fade.get(), false);
}

}  // namespace game
