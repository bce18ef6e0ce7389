/*
 * Stateless reporting functions that take the analytics service and saved values from the world
 * passed in. Events go out by two routes, logEvent and customEvent, and some functions use both.
 * Level numbers are read at the moment of the call, so calling before or after the saved number
 * changes alters what is reported.
 */
#include "game/services/GameAnalytics.h"

#include "engine/platform/analytics.h"
#include "engine/core/world.h"
#include "game/state/keys.h"

namespace game::analytics {

namespace {
// Gives the stored number plus one: a stored 4 is reported as 5.
std::int64_t easyLevelShown(engine::World& world) { return read(world.prefs(), keys::ELevelNumber) + 1; }
}  // namespace

void StartButtonClick(engine::World& world) { engine::analytics(world).logEvent("Start_btn_click", "Home", "Start_Button"); }

void CharacterButtonClick(engine::World& world) {
    engine::analytics(world).logEvent("Character_btn_click", "Character_Selection", "Select_Character");
}

void ModeButtonClick(engine::World& world) {
    engine::analytics(world).logEvent("Mode_btn_click", "Mode_Selection", "Select_Mode");
}

void LevelSelection(engine::World& world) {
    engine::analytics(world).logEvent("Level Selection", "Level No.", easyLevelShown(world));
}

void LevelFailed(engine::World& world) {
    auto& events = engine::analytics(world);
    events.logEvent("Level Failed", "Level No.", easyLevelShown(world));
    const auto& prefs = world.prefs();
    // These custom events carry the stored number without the added one. In mode 1 with 4 stored,
    // "Level No." is 5 while "GamePlay" is 4.
    switch (read(prefs, keys::Mode)) {
        case 1: events.customEvent("E_LevelFail", {{"GamePlay", std::int64_t{read(prefs, keys::ELevelNumber)}}}); break;
        case 2: events.customEvent("M_LevelFail", {{"GamePlay", std::int64_t{read(prefs, keys::MLevelNumber)}}}); break;
        case 3: events.customEvent("H_LevelFail", {{"GamePlay", std::int64_t{read(prefs, keys::HLevelNumber)}}}); break;
        default: break;
    }
}

void LevelWon(engine::World& world) {
    auto& events = engine::analytics(world);
    // If a win moved the stored number from 4 to 5, "level" is 6 and "GamePlay" below is 5.
    events.logEvent("level_up", "level", easyLevelShown(world));
    if (read(world.prefs(), keys::Mode) == 1)
        events.customEvent("LevelWin", {{"GamePlay", std::int64_t{read(world.prefs(), keys::ELevelNumber)}}});
}

void LevelStart(engine::World& world) {
    if (read(world.prefs(), keys::Mode) != 1) return;
    engine::analytics(world).customEvent("E_LevelStart",
                                         {{"GamePlay", std::int64_t{read(world.prefs(), keys::ELevelNumber)}}});
}

std::string_view CrossPromoClick(engine::World& world, int index) {
    std::string_view name;
    // Slot numbers run opposite to indexes: slot = 3 - index. The returned view points at a string
    // literal, so it stays valid after the call.
    switch (index) {
        case 2: name = "cp_slot1_clicked"; break;
        case 1: name = "cp_slot2_clicked"; break;
        case 0: name = "cp_slot3_clicked"; break;
        default: return {};
    }
    engine::analytics(world).logEvent(name);
    return name;
}

}  // namespace game::analytics
