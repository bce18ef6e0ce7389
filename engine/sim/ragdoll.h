#pragma once
// A fighter's ragdoll settings: how the body moves normally, whether a blow into static geometry
// may throw it limp, how far a knock-out flings it, and whether it is alive. When it goes dead the
// body falls as a body (FallSolver, worked out by whoever draws it from `downSince`), and when it
// comes alive again it gets up from where it lay (`upSince`).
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

    // Scaled time when the state last turned Dead / Alive again; below 0 before it ever did.
    double downSince = -1.0;
    double upSince = -1.0;

    // Sets the state and notes the moment at once, even while the body is put away (a fighter
    // knocked out while its combo double stands in falls from that moment).
    void setState(State s) {
        state = s;
        note();
    }

protected:
    // Each looks whether the state has changed: a body may be put away in the frame it went down.
    void update() override { note(); }
    void lateUpdate() override { note(); }
    void onDisable() override { note(); }

private:
    void note();
    State seen_ = State::Alive;
};

}  // namespace engine
