#pragma once
// On every combo fighter: where a weapon thrown at this fighter lands and where the fight camera
// aims during a ground-weapon exchange; relays the end of the exchange's clips.
#include "engine/core/object.h"
#include "game/common/scene_types.h"

namespace game {

class ChairTarget : public engine::Component {
public:
    ObjRef chairTarget;
    ObjRef cameraTarget;

    void AnimationComplete();

    const engine::OpTable& operations() const override;
};

}  // namespace game
