/*
 * Both takePose and lookAt need their two objects, so a missing one leaves the other untouched.
 * The pose is position and rotation, set through the transform; scale is not copied.
 */
#include "game/common/objects.h"

#include "engine/sim/animator.h"

namespace game {

engine::Animator* animatorOf(const engine::GameObject* o) { return componentOf<engine::Animator>(o); }

void setActive(engine::GameObject* o, bool active) {
    if (o) o->setActive(active);
}

void takePose(engine::GameObject* who, const engine::GameObject* from) {
    if (!who || !from) return;
    who->transform().setPosition(from->transform().position());
    who->transform().setRotation(from->transform().rotation());
}

void lookAt(engine::GameObject* who, const engine::GameObject* at) {
    if (who && at) who->transform().lookAt(at->transform());
}

}  // namespace game
