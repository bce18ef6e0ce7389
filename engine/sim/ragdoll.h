#pragma once
// A fighter's ragdoll settings. The engine has no limp-body simulation: the component holds what
// the game asks of one (how the body moves normally, whether a blow into static geometry may
// throw it limp, how far a knock-out flings it, and whether it is alive) for the renderer and the
// tests to read.
#include "engine/core/object.h"

namespace engine {

class RagdollBehaviour : public Component {
public:
    enum class Mode { Kinematic, Dynamic };
    enum class State { Alive, Dead };

    Mode normalMode = Mode::Kinematic;
    bool activateOnStaticCollisions = false;
    float knockOutDistance = 5.0f;
    State state = State::Alive;
};

}  // namespace engine
