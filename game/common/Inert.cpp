/*
 * Holds small components with little or no effect on the game, plus a diagnostic that logs a
 * listing of blend shapes. SimulateDeltatTime only records the real time at its start and at each
 * update.
 */
#include "game/common/Inert.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/sim/renderer.h"

namespace game {

const engine::OpTable& SoundEffect::operations() const {
    static const engine::OpTable table{engine::op("soundEffects", &SoundEffect::soundEffects)};
    return table;
}

void SimulateDeltatTime::awake() { ps = getComponent<engine::Slider>(); }
void SimulateDeltatTime::start() { lastTime = static_cast<float>(time().realtimeSinceStartup); }
void SimulateDeltatTime::update() { lastTime = static_cast<float>(time().realtimeSinceStartup); }

// Gives an empty text when no skinned mesh is found; a mesh without shapes still gets its name
// line.
std::string Test::blendShapeListing() {
    std::string text;
    for (auto* mesh : gameObject().getComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        text += fmt::format("{0:}\n", mesh->meshName);
        for (const std::string& shape : mesh->blendShapes) text += fmt::format("    {0}\n", shape);
    }
    return text;
}

void Test::start() {
    engine::Debug::logWarning("hello");
    engine::Debug::logWarning(blendShapeListing());
}

}  // namespace game
