/*
 * Sets a world up to run the game: the embedded assets and the input map go in first, then a
 * builder for each scene name, then the build list that gives the scenes their order. Beside that
 * it keeps one quick-fight flag for each world, which one function raises and another reads and
 * lowers, so a request made in one scene can be picked up once in the next.
 */
#include <map>

#include "engine/core/world.h"
#include "engine/core/world_local.h"
#include "game/assets/embedded.h"
#include "game/common/keyboard.h"
#include "game/scenes/builders.h"
#include "game/scenes/lineup.h"
#include "game/state/scenes.h"

namespace game::scenes {

namespace {
engine::WorldLocal<bool> quickFightAsked{false};
}

void requestQuickFight(engine::World& world) {
    const engine::WorldScope scope(world);
    quickFightAsked = true;
}

bool takeQuickFight(engine::World& world) {
    const engine::WorldScope scope(world);
    // The flag is copied before it is lowered, so one request answers true once and the following
    // call answers false until somebody asks again.
    const bool asked = quickFightAsked;
    quickFightAsked = false;
    return asked;
}

void registerAll(engine::World& world) {
    assets::installEmbedded();
    world.input().setMap(keyboardScheme());
    const std::map<std::string_view, engine::SceneBuilder> builders{
        {Startup, buildStartup},
        {Adsinitialization, buildAdsinitialization},
        {Splash, buildSplash},
        {MainMenu, buildMainMenu},
        {Loading, buildLoading},
        {GamePlay, buildGamePlay},
        {CharacterSelection, buildCharacterSelection},
        {ModesSelection, buildModesSelection},
        {LevelSelection, buildLevelSelection},
        {LevelComplete, buildLevelComplete},
        {EffectPreview, buildEffectPreview},
    };
    std::vector<std::string> list;
    // The list keeps the order of kBuildList and takes in the names without a builder too, so a
    // missing builder does not shift the index of the scenes after it.
    for (std::string_view name : kBuildList) {
        // A scene without a builder registers empty and says so when it loads.
        auto it = builders.find(name);
        world.registerScene(std::string(name), it == builders.end() ? engine::SceneBuilder{} : it->second);
        list.emplace_back(name);
    }
    world.setBuildList(std::move(list));
    world.registerScene(LineUp, buildLineUp);  // shown by name, never in the build list
}

}  // namespace game::scenes
