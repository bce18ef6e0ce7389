#pragma once
// The match's effect registry: the shared particle effects the fight moves to a point and plays.
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "game/common/scene_types.h"

namespace game {

class VFXManagerScript : public engine::Component {
public:
    ObjRef punch_VFX;
    ObjRef kick_VFX;
    ObjRef combo1_VFX;
    ObjRef combo2_VFX;
    ObjRef combo3_VFX;
    ObjRef c_Attack;
    ObjRef combo;
    ObjRef playerChange;

    // The first registry to start in a match; a registry of an unloaded match reads as empty.
    static inline engine::WorldLocal<engine::Ref<VFXManagerScript>> vfx_Instance;

    void start() override;
};

// Moves the effect to the point, activates it and plays its particles. Does nothing when the
// effect is not set.
void playEffectAt(engine::GameObject* effect, engine::vec3 position, engine::quat rotation);

}  // namespace game
