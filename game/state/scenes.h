#pragma once
// The scenes by the names the game loads them by, and the build list that fixes their indices.
#include <array>
#include <string_view>

namespace engine {
class World;
}

namespace game::scenes {

inline constexpr std::string_view Startup = "Startup";  // build index 0: the first scene of a run
inline constexpr std::string_view Adsinitialization = "Adsinitialization";
inline constexpr std::string_view Splash = "Splash";
inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view CharacterSelection = "Character Selection";
inline constexpr std::string_view ModesSelection = "Modes Selection";
inline constexpr std::string_view LevelSelection = "Level Selection";
inline constexpr std::string_view Loading = "Loading";
inline constexpr std::string_view GamePlay = "GamePlay";
inline constexpr std::string_view LevelComplete = "LevelComplete";  // the level-complete coin claim
inline constexpr std::string_view EffectPreview = "EffectPreview";  // the effect templates, one by one

// Index 0 starts a run; index 2 is where the coin-claim screen goes by default.
inline constexpr std::array<std::string_view, 11> kBuildList{Startup,  Adsinitialization, MainMenu,
                                                             Splash,   CharacterSelection, ModesSelection,
                                                             LevelSelection, Loading, GamePlay,
                                                             LevelComplete, EffectPreview};

// Registers every scene with its builder (empty for the ones whose content is not built yet) and
// sets the build list.
void registerAll(engine::World& world);

}  // namespace game::scenes
