#pragma once
// One builder per scene that has content. A builder is the scene's data: it creates the objects,
// sets their fields and wires their references and bindings.
namespace engine {
class World;
}

namespace game::scenes {

void buildStartup(engine::World& world);
void buildAdsinitialization(engine::World& world);
void buildSplash(engine::World& world);
void buildMainMenu(engine::World& world);
void buildLoading(engine::World& world);
void buildGamePlay(engine::World& world);
void buildCharacterSelection(engine::World& world);
void buildModesSelection(engine::World& world);
void buildLevelSelection(engine::World& world);
void buildLevelComplete(engine::World& world);
void buildEffectPreview(engine::World& world);

// Asks this world's next "GamePlay" build to open straight at the fight, with the stored level's
// line-up, skipping the opening panels and the entrance (practice, and tests about the bout).
// The request is used up by that one build; later loads of "GamePlay" open normally.
void requestQuickFight(engine::World& world);
// True once, for the build that answers a request (then the request is gone).
bool takeQuickFight(engine::World& world);

}  // namespace game::scenes
