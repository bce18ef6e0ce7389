/*
 * Eases the object's scale towards one of three sizes picked by its distance from the centre, and
 * towards zero beyond the last range.
 */
#include "game/match/DistanceFinder.h"

#include <algorithm>

#include "engine/core/world.h"

namespace game {

// Sets the time scale of the whole world, not just of this object.
void DistanceFinder::onEnable() { world().time().timeScale = 1.0f; }

void DistanceFinder::update() {
    const engine::GameObject* c = centre.get();
    if (!c) return;
    distance = glm::distance(transform().position(), c->transform().position());
    if (distance == 0.0f) return;
    engine::vec3 target{0.0f};
    if (distance <= max1) target = zoomValue1;
    else if (distance <= max2) target = zoomValue2;
    else if (distance <= max3) target = zoomValue3;
    const engine::vec3 scale = transform().localScale();
    // Once the object has all but vanished, its scale is no longer written.
    if (target == engine::vec3(0.0f) && glm::dot(scale, scale) < 1e-10f) return;
    // With speed 1 and a 0.02 s frame, this covers 2% of the remaining gap.
    const float t = std::clamp(time().deltaTime * speed, 0.0f, 1.0f);
    transform().setLocalScale(scale + (target - scale) * t);
}

}  // namespace game
