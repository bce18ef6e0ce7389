#pragma once
// The run-in entrance: the wrestlers walk in along their paths, each walker's trigger volumes
// moving the camera on, landing it on the ring steps and, at the end of the way, handing over.
#include <cstdint>

#include "engine/core/routine.h"
#include "engine/core/world_local.h"
#include "game/match/CutSceneManager.h"

namespace game {

class ThirdCutManager : public EntranceRig {
public:
    static inline engine::WorldLocal<engine::Ref<ThirdCutManager>> t_Instance;

    ObjRef pathContainer1, pathContainer2;
    bool isReachNear1 = false, isReachNear2 = false;
    ObjRef _camera2;  // follows the opponent

    static const ShotList& playerShots();
    static const ShotList& enemyShots();

    void awake() override;
    void start() override;
    void WaitingforCall();
    void YouEntry();
    void EnemyEntry();
    void CameraMovementManagerPlayer();
    void CameraMovementManagerEnemy();
    const engine::OpTable& operations() const override;

protected:
    void WaitForPlay() override;

private:
    void animate(bool on);
};

// A walker of the run-in: lands on the ring steps at its "Stop" volume, moves the camera on at each
// "CameraRot" volume and ends its walk at its "Victory" volume.
class Victory : public engine::Component {
public:
    ObjRef entryPoint;  // where a lead walker lands
    ObjRef entrSecond;  // where a partner lands
    bool isCall = false;

    void PlaceObj();
    void onTriggerEnter(engine::Collider& other) override;
    const engine::OpTable& operations() const override;

private:
    engine::Routine PlayerDone();
    engine::Routine EnemyDone();
};

}  // namespace game
