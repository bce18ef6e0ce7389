/*
 * Stamps when a body goes down or comes alive again.
 */
#include "engine/sim/ragdoll.h"

#include "engine/core/world.h"

namespace engine {

void RagdollBehaviour::note() {
    // Repeated calls in one state keep the first stamp.
    if (state == seen_) return;
    seen_ = state;
    (state == State::Dead ? downSince : upSince) = time().time;
}

}  // namespace engine
