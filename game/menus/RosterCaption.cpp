/*
 * Rewrites the caption on every update from the character screen's zero-based Counter, so 3 reads
 * WRESTLER 4; a price of 0 marks a wrestler as ready.
 */
#include "game/menus/RosterCaption.h"

#include <fmt/format.h>

#include "game/menus/CharacterSelection.h"

namespace game {

void RosterCaption::update() {
    const CharacterSelection* screen = CharacterSelection::instance.get();
    if (!screen) return;
    const int shown = screen->Counter;
    if (auto* t = title.get()) t->text = fmt::format("WRESTLER {}", shown + 1);
    const int price = screen->priceOf(shown);
    if (auto* t = status.get()) t->text = price == 0 ? "READY TO FIGHT" : fmt::format("LOCKED  -  {} COINS", price);
}

}  // namespace game
