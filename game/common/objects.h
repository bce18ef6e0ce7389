#pragma once
// Small helpers over game objects that may be missing: each does nothing, or answers nothing, for
// a null object, so the fight code can reach for parts a scene may not have wired.
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Animator;
}

namespace game {

// The object's component of type T; null for a null object or one without it.
template <class T>
T* componentOf(const engine::GameObject* o) {
    return o ? o->getComponent<T>() : nullptr;
}

engine::Animator* animatorOf(const engine::GameObject* o);

void setActive(engine::GameObject* o, bool active);

// Puts `who` where `from` stands, turned as it is turned.
void takePose(engine::GameObject* who, const engine::GameObject* from);

// Turns `who` to face `at`.
void lookAt(engine::GameObject* who, const engine::GameObject* at);

}  // namespace game
