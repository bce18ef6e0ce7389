#include "engine/world.h"
#include "game/state/scenes.h"

namespace game::scenes {

void registerAll(engine::World& world) {
    std::vector<std::string> list;
    for (std::string_view name : kBuildList) {
        // No scene has content yet: each registers empty and says so when it loads.
        world.registerScene(std::string(name), {});
        list.emplace_back(name);
    }
    world.setBuildList(std::move(list));
}

}  // namespace game::scenes
