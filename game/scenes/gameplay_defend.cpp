// The defend mini-game's part of the match scene: its component and sounds, and its HUD widgets.
#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "game/fight/Defends.h"
#include "game/scenes/gameplay_parts.h"
#include "game/scenes/kit.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::World;

namespace {

constexpr vec2 kBarSize{600.0f, 36.0f};
constexpr vec2 kBarPosition{0.0f, 150.0f};  // from the centre of the screen
constexpr float kWindowWidth = 0.3f;        // the hit window, as a share of the bar

// The bars only show; they never take a touch from the fight.
engine::Image* shade(GameObject* o, engine::vec4 colour) { return picture(o, "", colour, false); }

// A bar the game sets and the player cannot drag.
engine::Slider* bar(World& world, GameObject* canvas, const char* name) {
    GameObject* o = widget(world, canvas, name, {0.5f, 0.5f}, kBarPosition, kBarSize);
    auto* slider = o->addComponent<engine::Slider>();
    slider->interactable = false;
    return slider;
}

}  // namespace

void buildDefend(World& world, GameObject* root, GameObject* hudCanvas, const engine::AudioClip& throwSound) {
    GameObject* object = world.createObject("Defends", root);
    auto* defend = object->addComponent<Defends>();
    defend->pickSound = engine::AudioClip{"pick_up", 0.6f};
    defend->throwSound = throwSound;

    // The fill bar: a dark track with the fill growing from the left.
    engine::Slider* fillBar = bar(world, hudCanvas, "sliderTwo");
    shade(&fillBar->gameObject(), {0.1f, 0.1f, 0.12f, 0.8f});
    GameObject* fill = group(world, &fillBar->gameObject(), "Fill");
    shade(fill, {1.0f, 0.8f, 0.2f, 1.0f});
    fillBar->fillRect = fill->getComponent<engine::RectTransform>();

    // The target mark over it: the hit window around the mark, with a line at the mark itself.
    engine::Slider* markBar = bar(world, hudCanvas, "sliderOne");
    GameObject* window = group(world, &markBar->gameObject(), "Window");
    auto* windowRect = window->getComponent<engine::RectTransform>();
    windowRect->sizeDelta = {kWindowWidth * kBarSize.x, 12.0f};
    shade(window, {0.2f, 1.0f, 0.4f, 0.45f});
    GameObject* line = widget(world, window, "Mark", {0.5f, 0.5f}, {0.0f, 0.0f}, {6.0f, kBarSize.y + 12.0f});
    shade(line, {1.0f, 1.0f, 1.0f, 1.0f});
    markBar->handleRect = windowRect;

    // The first-time hint sits above the bars and goes away with the mark.
    GameObject* hint = widget(world, &markBar->gameObject(), "hint", {0.5f, 1.0f}, {0.0f, 60.0f}, {640.0f, 56.0f});
    shade(hint, {0.0f, 0.0f, 0.0f, 0.6f});
    darkLabel(group(world, hint, "Text", 8.0f), "Tap DEFEND while the bar is on the green mark!", 26,
              engine::TextAlign::MiddleCenter);

    GameObject* defendButton = button(world, hudCanvas, "defendButton", "defend_button", {0.5f, 0.0f}, {0.0f, 150.0f},
                                      {240.0f, 110.0f}, "DEFEND", 34);
    defendButton->getComponent<engine::Button>()->onClick.add(object, "Defends", "OnDefendClick");

    defend->sliderOne = markBar;
    defend->sliderTwo = fillBar;
    defend->hint = hint;
    defend->defendButton = defendButton;
}

}  // namespace game::scenes
