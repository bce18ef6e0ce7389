#pragma once
// The entrance rigs before a fight. Each rig is a staged scene with its own camera: it places the
// player's wrestler (and partner), later the opponents, moves the camera through its list of
// shots, fades twice and hands over to the fight. The car and dance rigs are driven by the events
// of their path followers; their shared part lives here.
#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/sim/tween.h"
#include "game/common/scene_types.h"

namespace game {

// One camera shot: where the camera goes, how it turns and its field of view. A fixed position or
// rotation jumps there instead of moving from the previous shot.
struct CameraShot {
    engine::vec3 position;
    engine::vec3 rotation;
    float fov;
    bool fixedPosition = false;
    bool fixedRotation = false;
};
using ShotList = std::array<CameraShot, 6>;

// The camera work and the fades every rig shares, on the rig's camera `_Camera`.
class EntranceRig : public engine::Component {
public:
    ObjArray Enemy;   // entrance model per opponent, named like its key
    ObjArray Player;  // entrance model per roster wrestler
    ObjRef EP1, EP2, PP1, PP2;
    ObjRef fade;
    ObjArray cameraPoints;
    ObjRef _Camera;
    engine::vec3 lastToPos{0.0f}, lastToRot{0.0f};
    float lastFOV = 60.0f;
    std::int32_t counter = -1;
    std::int32_t count = 0;
    engine::Ref<engine::TweenRotation> rot;
    engine::Ref<engine::TweenPosition> pos;
    engine::Ref<engine::TweenFieldOfView> fov;

    void Fade();
    void Wait();

protected:
    // The end values of `camera`'s own tweens become the start of the next shot.
    void takeLastShot(engine::GameObject* camera);
    // Moves `camera` into shot `counter` of `shots` over `duration` seconds; past the list nothing.
    void moveCamera(engine::GameObject* camera, const ShotList& shots, float duration);
    virtual void WaitForPlay() = 0;
    // Fade, Wait and WaitForPlay, for the rigs' own tables to build on.
    static const engine::OpTable& rigOperations();
};

// The car and dance rigs' shared placing of the wrestlers.
class StagedRig : public EntranceRig {
public:
    void YouEntry();
    void EnemyEntry();
    void CameraMovementManager();

protected:
    virtual const ShotList& shots() const = 0;
    void beginRig();
};

// The car entrance: the player's wrestler arrives riding a car along the entrance way.
class CutSceneManager : public StagedRig {
public:
    ObjRef car;  // carries the path follower that drives the rig
    std::int32_t gm_Counter = 0;

    static const ShotList& carShots();

    void start() override;
    void WaitingForOn();
    const engine::OpTable& operations() const override;

protected:
    const ShotList& shots() const override { return carShots(); }
    void WaitForPlay() override;
};

}  // namespace game
