#pragma once
// Every analytics event the game sends, with its name and parameters, to the analytics service and
// to the engine's custom events. The level figures are read from the saved game at the call.
#include <string_view>

namespace engine {
class World;
}

namespace game::analytics {

// "Start_btn_click" with "Home" = "Start_Button".
void StartButtonClick(engine::World& world);
// "Character_btn_click" with "Character_Selection" = "Select_Character".
void CharacterButtonClick(engine::World& world);
// "Mode_btn_click" with "Mode_Selection" = "Select_Mode".
void ModeButtonClick(engine::World& world);
// "Level Selection" with "Level No." = "E_LevelNumber" + 1.
void LevelSelection(engine::World& world);
// "Level Failed" with "Level No." = "E_LevelNumber" + 1 whatever the mode, and the engine's
// "E_LevelFail", "M_LevelFail" or "H_LevelFail" (mode 1, 2, 3) with "GamePlay" = that mode's level
// number. Other modes send only the first.
void LevelFailed(engine::World& world);
// Once a win has advanced "E_LevelNumber": "level_up" with "level" = "E_LevelNumber" + 1, and in
// mode 1 the engine's "LevelWin" with "GamePlay" = "E_LevelNumber".
void LevelWon(engine::World& world);
// The engine's "E_LevelStart" with "GamePlay" = "E_LevelNumber", in mode 1 only.
void LevelStart(engine::World& world);
// A cross-promotion slot press: index 2 "cp_slot1_clicked", 1 "cp_slot2_clicked", 0
// "cp_slot3_clicked"; any other index sends nothing. Returns the event name sent, or "".
std::string_view CrossPromoClick(engine::World& world, int index);

}  // namespace game::analytics
