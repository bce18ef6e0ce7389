// The mode screen: four cards in a row, Easy, Medium, Hard and Hell, each lit by its highlight
// when chosen; Medium and Hard under their locks until those keys open them.
#include <array>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/audio.h"
#include "game/menus/ModeSelection.h"
#include "game/scenes/builders.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/menu_parts.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::vec4;
using engine::World;

namespace {

struct Card {
    const char* name;  // the button, named after the handler it calls
    const char* title;
    const char* about;
    vec4 colour;
};
constexpr std::array<Card, 4> kCards{{
    {"Easy", "EASY", "Learn the ropes against fair opponents", {0.25f, 0.72f, 0.36f, 1.0f}},
    {"Medium", "MEDIUM", "Opponents hit harder and dodge more", {0.95f, 0.7f, 0.2f, 1.0f}},
    {"Hard", "HARD", "Only for champions", {0.9f, 0.3f, 0.25f, 1.0f}},
    {"Hell", "HELL", "Not open yet", {0.55f, 0.2f, 0.6f, 1.0f}},
}};
constexpr vec2 kCard{250.0f, 340.0f};

}  // namespace

void buildModesSelection(World& world) {
    GameObject* screenObject = world.createObject("ModeSelection");
    auto* screen = screenObject->addComponent<ModeSelection>();
    screen->_Music = menuMusic();
    GameObject* sound = menuClickSound(world);
    screen->sound = sound;

    GameObject* canvas = menuCanvas(world, "Canvas");
    screenTitle(world, canvas, "SELECT MODE");
    backButton(world, canvas, screenObject, "ModeSelection", "Back", sound);

    for (std::size_t i = 0; i < kCards.size(); ++i) {
        const Card& c = kCards[i];
        const vec2 at{(static_cast<float>(i) - 1.5f) * (kCard.x + 30.0f), -10.0f};
        GameObject* glow = widget(world, canvas, fmt::format("selector{}", i), vec2(0.5f), at, kCard + vec2(14.0f));
        picture(glow, "glow", kWhite, false);
        screen->selector[i] = glow;

        GameObject* card = widget(world, canvas, c.name, vec2(0.5f), at, kCard);
        picture(card, "mode_card");
        auto* b = card->addComponent<engine::Button>();
        b->onClick.add(sound, "ClickSound", "Click");
        b->onClick.add(screenObject, "ModeSelection", "selectorClick", static_cast<int>(i));
        b->onClick.add(screenObject, "ModeSelection", c.name);
        picture(widget(world, card, "Stripe", {0.5f, 1.0f}, {0.0f, -10.0f}, {kCard.x, 20.0f}), "", c.colour, false);
        label(widget(world, card, "Title", {0.5f, 1.0f}, {0.0f, -70.0f}, {kCard.x, 56.0f}), c.title, 40,
              engine::TextAlign::MiddleCenter, c.colour);
        label(widget(world, card, "About", {0.5f, 0.0f}, {0.0f, 62.0f}, {kCard.x - 30.0f, 90.0f}), c.about, 20,
              engine::TextAlign::MiddleCenter, kPale);

        // A lock over the card: the press still reaches the card, whose handler sees the lock.
        if (i == 1 || i == 2) {
            GameObject* lock = widget(world, card, i == 1 ? "m_Lock" : "h_Lock", vec2(0.5f), vec2(0.0f), kCard);
            picture(lock, "", {0.02f, 0.02f, 0.04f, 0.72f}, false);
            GameObject* body = widget(world, lock, "Padlock", vec2(0.5f), {0.0f, 30.0f}, {56.0f, 46.0f});
            picture(body, "lock_selected", kWhite, false);
            padlock(world, body, {0.92f, 0.93f, 0.96f, 1.0f});
            label(widget(world, lock, "Locked", vec2(0.5f), {0.0f, -30.0f}, {kCard.x, 36.0f}), "LOCKED", 26,
                  engine::TextAlign::MiddleCenter, kPale);
            (i == 1 ? screen->m_Lock : screen->h_Lock) = lock;
        }
        // Hell has nothing to play yet: veiled like a locked card, so that it does not read as one
        // to pick.
        if (i == 3) {
            GameObject* veil = widget(world, card, "HellSoon", vec2(0.5f), vec2(0.0f), kCard);
            picture(veil, "", {0.02f, 0.02f, 0.04f, 0.72f}, false);
            label(widget(world, veil, "Soon", vec2(0.5f), {0.0f, 0.0f}, {kCard.x, 36.0f}), "COMING SOON", 26,
                  engine::TextAlign::MiddleCenter, kPale);
        }
    }
    label(widget(world, canvas, "Hint", {0.5f, 0.0f}, {0.0f, 70.0f}, {900.0f, 36.0f}),
          "Easy is open to every wrestler; Medium and Hard are locked", 20, engine::TextAlign::MiddleCenter, kDim);
}

}  // namespace game::scenes
