#include "engine/sim/camera.h"

#include "engine/core/world.h"

namespace engine {
namespace {
bool live(const Camera& c) { return c.isActiveAndEnabled() && !c.destroying(); }
}  // namespace

Camera* Camera::main(const World& world) {
    for (GameObject* o : world.findGameObjectsWithTag("MainCamera"))
        for (Camera* c : o->getComponents<Camera>())
            if (live(*c)) return c;
    for (Camera* c : world.findObjectsOfType<Camera>())
        if (live(*c)) return c;
    return nullptr;
}

}  // namespace engine
