#pragma once
// A spectator of the crowd: when it starts it tells its animation whether to clap, which idle to
// play and whether to celebrate.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/sim/animator.h"

namespace game {

class CrowdState : public engine::Component {
public:
    engine::Ref<engine::Animator> Anim;
    std::int32_t ID = 0;
    bool Clap = false;
    bool Celeberate = false;

    void start() override;
};

// Markers the scene puts on the crowd-and-ring dressing and on the walk-in entrance; they do
// nothing of their own.
class CrowdAndRingTexture : public engine::Component {};
class ThirdrdCutScene : public engine::Component {};

}  // namespace game
