/*
 * Scrolls a texture from an endless coroutine that waits, then takes one step. The coroutine
 * starts only once the second material is stored, because step() uses it unchecked.
 */
#include "game/common/waterTitlingeffect.h"

#include <fmt/format.h>

#include "engine/core/log.h"

namespace game {

void waterTitlingeffect::start() {
    rend = getComponent<engine::MeshRenderer>();
    if (!rend || rend->materials.size() < 2) {
        engine::Debug::logWarning(
            fmt::format("waterTitlingeffect on \"{}\" has no second material to scroll", name()));
        return;
    }
    mat = rend->materials[1];
    startCoroutine(Scroll());
}

engine::Routine waterTitlingeffect::Scroll() {
    for (;;) {
        co_await engine::realtimeSeconds(time);
        step();
    }
}

void waterTitlingeffect::step() {
    // At the default speed of 0.2 the offset reaches 50 after about 250 steps, roughly 12.5
    // seconds at 0.05 a step.
    temp += speed;
    mat->mainTextureOffset = {temp, 0.0f};
    if (temp >= 50.0f) {
        temp = 0.0f;
        mat->mainTextureOffset = {0.0f, 0.0f};
    }
}

}  // namespace game
