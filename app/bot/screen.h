#pragma once
// What the autoplaying bot sees of the screen: the buttons a pointer can press now and where, the
// bars of the HUD, the texts shown. It reads the widgets as they are drawn and never calls an
// operation; everything it does goes in through the input queue.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace app::bot {

// A button on screen that a press at `point` reaches.
struct SeenButton {
    std::string name;
    engine::Button* button = nullptr;
    engine::vec2 point{0.0f};
};

// Whether a pointer pressed at `point` reaches `widget`: the top-most target there is a graphic
// whose nearest press handler is that widget.
bool reaches(const engine::World& world, const engine::Selectable& widget, engine::vec2 point);
// The same for any widget that handles presses (the joystick's touch area): the top-most target
// there is that widget, or a graphic whose nearest press handler it is.
bool reachesHandler(const engine::World& world, const engine::UiPointerHandler& handler, engine::vec2 point);

// Where a press reaches the button: its centre, else the first of a few points spread over its
// rect (a button partly under a panel is pressed where it shows). Empty when it takes no press or
// is drawn fully transparent, or nothing of it is reached.
std::optional<engine::vec2> pressPoint(const engine::World& world, const engine::Button& button);

// Every button that can be pressed now, in the order the world holds them.
std::vector<SeenButton> pressableButtons(const engine::World& world);

// The pressable button of that name, if there is one; among `buttons` when given (the world's
// live buttons, gathered once a frame).
std::optional<SeenButton> pressable(const engine::World& world, std::string_view name);
std::optional<SeenButton> pressable(const engine::World& world, const std::vector<engine::Button*>& buttons,
                                    std::string_view name);

// The filled share (0..1) of a shown slider by its object name: a health bar or the defend fill.
std::optional<float> barShare(const engine::World& world, std::string_view name);

// The canvas rect of a shown widget by its object name.
std::optional<engine::Rect> shownRect(const engine::World& world, std::string_view name);

// Whether the object of that name has a child of that name that is active (a lock over a tile).
bool childShown(const engine::World& world, std::string_view parent, std::string_view child);

// The text shown on that object or the first text under it; empty when it shows none.
std::string shownText(const engine::World& world, std::string_view name);

// The first whole number in a text ("1,200 coins" reads 1200: a comma between digits groups
// them); empty when there is none or it does not fit a long.
std::optional<long> numberIn(std::string_view text);

}  // namespace app::bot
