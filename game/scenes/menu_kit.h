#pragma once
// What the menu screens share: the menu-music template, the screen's click-sound object, a screen's
// canvas with its backdrop and title, and a menu button that bounces and clicks when pressed.
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class World;
}

namespace game::scenes {

inline constexpr engine::vec4 kMenuBackdrop{0.07f, 0.08f, 0.13f, 1.0f};
inline constexpr engine::vec4 kMenuGold{0.98f, 0.78f, 0.22f, 1.0f};
inline constexpr engine::vec4 kSoftWhite{0.88f, 0.9f, 0.95f, 1.0f};  // body text on the dark panels

// The menu-music object: tagged "MainMenuSound", an audio source that loops, MainMenuSound and
// MusicMan with the game's menu tracks.
engine::Prefab menuMusic();

// The screen's sound-effects source, named "sound", with the button click on it.
engine::GameObject* menuClickSound(engine::World& world);

// An overlay canvas named `name` with the dark backdrop over it and a drawn ring apron and ropes
// along the bottom; returns the canvas object. Without the backdrop the canvas is see-through, for
// a screen that shows the ring itself (menuRing).
engine::GameObject* menuCanvas(engine::World& world, const std::string& name, bool backdrop = true);

// The ring under the menu, seen from the crowd, with two wrestlers in their outfits standing in
// the corners (roster outfits `left` and `right`), celebrating: the camera's
// background is the menu's backdrop colour.
void menuRing(engine::World& world, int left, int right);

// A big title line and a smaller line under it, along the top of `parent`.
void menuTitle(engine::World& world, engine::GameObject* parent, const std::string& title, const std::string& subtitle);

struct MenuButtonSpec {
    const char* name;
    const char* caption;
    engine::vec2 anchor;
    engine::vec2 position;
    engine::vec2 size;
    const char* sprite = "menu_button";  // its colour, from game/scenes/pictures
    int captionSize = 26;
};
// A button with its caption in white over it; a click runs `operation` of `component` on
// `target` (when given), bounces the button and plays the click on `clickSound` (when given).
engine::GameObject* menuButton(engine::World& world, engine::GameObject* parent, const MenuButtonSpec& spec,
                               engine::GameObject* target, const char* component, const char* operation,
                               engine::GameObject* clickSound);

// A dimmed full-screen cover with a framed box of `size` in the middle, its heading on top; built
// active. Returns the cover (named `name`); the box is its child "Box".
engine::GameObject* menuDialog(engine::World& world, engine::GameObject* parent, const std::string& name,
                               engine::vec2 size, const std::string& heading);

}  // namespace game::scenes
