// The line-up: every wrestler of the game side by side in their outfits, the ten of the roster in
// front and the five opponents on a riser behind, under a studio light. It plays no match; it is
// there to be looked at (and photographed: `--scene LineUp --screenshot FILE`).
#include "game/scenes/lineup.h"

#include "engine/core/world.h"
#include "engine/sim/camera.h"
#include "engine/sim/look.h"
#include "engine/sim/pose_asset.h"
#include "engine/ui/ui.h"
#include "game/scenes/gameplay_parts.h"
#include "game/scenes/kit.h"
#include "game/scenes/outfits.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec3;
using engine::World;

namespace {

// Adds a plain solid box. The callers treat `at` as the centre of the box, so a surface at a given
// height needs half the thickness taken off.
GameObject* block(World& world, GameObject* parent, const char* name, vec3 at, vec3 size, vec3 colour) {
    GameObject* o = node(world, parent, name, at);
    engine::ShapeLook shape;
    shape.size = size;
    shape.colour = {colour, 1.0f};
    engine::Look::addShape(*o, shape);
    return o;
}

}  // namespace

// Builds the set first and then the figures, whose places come from lineUpSpot, so the scene and
// whoever asks for a spot agree.
void buildLineUp(World& world) {
    // Loaded once, outside the loop, and passed to each figure.
    const auto poses = engine::PoseLibrary::load("Match");
    GameObject* root = world.createObject("LineUp");

    GameObject* camera = world.createObject("Main Camera", root);
    camera->setTag("MainCamera");
    camera->transform().setPosition(kLineUpCamera);
    // The camera is placed before it is aimed, because the direction depends on where it stands.
    camera->transform().lookAt(vec3{0.0f, 1.2f, 1.0f});
    auto* lens = camera->addComponent<engine::Camera>();
    lens->fieldOfView = 40.0f;
    lens->backgroundColor = {0.05f, 0.055f, 0.07f, 1.0f};

    // Centred half its thickness below zero, so its top is at y = 0, where the front row stands.
    block(world, root, "Floor", {0.0f, -0.05f, 2.0f}, {24.0f, 0.1f, 14.0f}, {0.2f, 0.21f, 0.24f});
    // Its centre is at half its height, so its top is at kRiserHeight, the y that lineUpSpot gives
    // the opponents.
    block(world, root, "Riser", {0.0f, kRiserHeight * 0.5f, kOpponentRowZ}, {8.0f, kRiserHeight, 1.4f},
          {0.14f, 0.15f, 0.18f});
    block(world, root, "Backdrop", {0.0f, 3.0f, kOpponentRowZ + 1.2f}, {24.0f, 6.0f, 0.2f}, {0.1f, 0.11f, 0.15f});

    for (int i = 0; i < kOutfitCount; ++i) {
        const bool roster = i < kRosterOutfits;
        // Outfits below kRosterOutfits are named by their index; the rest look up their key from 0
        // again, so kOpponentKeys needs an entry for each opponent outfit.
        const std::string name = roster ? freeFighterName("Player", std::to_string(i))
                                        : freeFighterName("Enemy", kOpponentKeys[static_cast<std::size_t>(i - kRosterOutfits)]);
        GameObject* wrestler = world.createObject(name, root);
        engine::Look::addFigure(*wrestler, outfits()[static_cast<std::size_t>(i)], poses);
        wrestler->transform().setPosition(lineUpSpot(i));
        wrestler->transform().setEulerAngles({0.0f, 180.0f, 0.0f});  // facing the camera
    }

    GameObject* canvas = world.createObject("LineUpCanvas");
    canvas->addComponent<engine::Canvas>();
    canvas->addComponent<engine::RectTransform>();
    label(widget(world, canvas, "Title", {0.5f, 1.0f}, {0.0f, -40.0f}, {1200.0f, 50.0f}), "THE ROSTER", 34,
          engine::TextAlign::MiddleCenter);
    label(widget(world, canvas, "Subtitle", {0.5f, 1.0f}, {0.0f, -78.0f}, {1200.0f, 30.0f}),
          "and the five opponents behind them", 18, engine::TextAlign::MiddleCenter, {0.75f, 0.78f, 0.85f, 1.0f});
}

// The offsets 4.5 and 2 are the middles of 0..9 and 0..4, which centre the rows on x = 0. Slot 0
// stands at 0.92 * -4.5 = -4.14 and slot 9 at 4.14; the first opponent stands at -2.6 and the
// third at 0. They are tied to ten roster outfits and five opponents, so a change in either count
// needs a new middle.
vec3 lineUpSpot(int outfit) {
    if (outfit < kRosterOutfits) return {kRosterSpacing * (static_cast<float>(outfit) - 4.5f), 0.0f, 0.0f};
    const float k = static_cast<float>(outfit - kRosterOutfits);
    return {kOpponentSpacing * (k - 2.0f), kRiserHeight, kOpponentRowZ};
}

}  // namespace game::scenes
