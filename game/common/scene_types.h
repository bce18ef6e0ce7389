#pragma once
// Shorthands for the kinds of field that scene data wires into the game's components.
#include <memory>
#include <vector>

#include "engine/sim/animator.h"
#include "engine/sim/audio.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace game {

using ObjRef = engine::Ref<engine::GameObject>;
using ObjArray = std::vector<ObjRef>;
// Animation controllers are shared, read-only assets.
using Controller = std::shared_ptr<const engine::AnimatorController>;

// The object, or null when the index is off the array or the object is gone.
inline engine::GameObject* at(const ObjArray& array, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return nullptr;
    return array[static_cast<std::size_t>(index)].get();
}

}  // namespace game
