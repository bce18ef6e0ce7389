// The effect preview: the match's effects one at a time in front of a plain backdrop. The label at
// the bottom names the one on show; the arrows (or z / x / left / right) step through them, a
// click on the backdrop plays it there and space plays it in the middle.
#include <array>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/camera.h"
#include "engine/sim/look.h"
#include "engine/sim/particles.h"
#include "engine/sim/physics.h"
#include "game/common/ButtonAnimation.h"
#include "game/common/MenuKeys.h"
#include "game/match/GameManager.h"
#include "game/scenes/builders.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_parts.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::vec3;
using engine::vec4;
using engine::World;

namespace {

struct Effect {
    const char* name;
    vec4 colour;
    float duration;
};
// The match's effects, as its effect registry plays them.
constexpr std::array<Effect, 8> kEffects{{
    {"punch_VFX", {1.0f, 0.85f, 0.3f, 1.0f}, 0.3f},
    {"kick_VFX", {1.0f, 0.55f, 0.2f, 1.0f}, 0.4f},
    {"combo1_VFX", {0.9f, 0.2f, 0.2f, 1.0f}, 0.8f},
    {"combo2_VFX", {0.3f, 0.5f, 1.0f, 1.0f}, 0.8f},
    {"combo3_VFX", {0.7f, 0.3f, 1.0f, 1.0f}, 0.8f},
    {"c_Attack", {1.0f, 1.0f, 1.0f, 1.0f}, 0.6f},
    {"combo", {1.0f, 0.9f, 0.1f, 1.0f}, 1.2f},
    {"playerChange", {0.2f, 1.0f, 0.6f, 1.0f}, 1.0f},
}};

constexpr float kCameraDistance = 10.0f;
constexpr float kFieldOfView = 40.0f;

// Where a point of the preview plane (z = 0) shows on the reference canvas.
vec2 onCanvas(vec2 p) {
    const float halfHeight = kCameraDistance * std::tan(glm::radians(kFieldOfView) * 0.5f);
    const float halfWidth = halfHeight * engine::kCanvasSize.x / engine::kCanvasSize.y;
    return {(p.x / halfWidth * 0.5f + 0.5f) * engine::kCanvasSize.x, (p.y / halfHeight * 0.5f + 0.5f) * engine::kCanvasSize.y};
}

GameObject* solid(World& world, const char* name, vec3 at, engine::ShapeKind kind, vec3 size, vec4 colour) {
    GameObject* o = node(world, nullptr, name, at);
    engine::Look::addShape(*o, engine::ShapeLook{kind, size, colour, engine::Material::Solid});
    o->addComponent<engine::BoxCollider>()->size = size;
    return o;
}

engine::Prefab effectTemplate(const Effect& e) {
    return engine::Prefab{e.name, [e](GameObject& o) {
                              auto* burst = o.addComponent<engine::ParticleSystem>();
                              burst->color = e.colour;
                              burst->duration = e.duration;
                              burst->size = 2.0f;
                              burst->playOnAwake = true;
                              // A played copy clears itself once its burst is over.
                              o.world().destroy(&o, e.duration + 0.5f);
                          }};
}

}  // namespace

void buildEffectPreview(World& world) {
    GameObject* cam = node(world, nullptr, "Main Camera", {0.0f, 0.0f, -kCameraDistance});
    cam->setTag("MainCamera");
    auto* camera = cam->addComponent<engine::Camera>();
    camera->fieldOfView = kFieldOfView;
    camera->backgroundColor = {0.04f, 0.05f, 0.08f, 1.0f};

    solid(world, "BG", {0.0f, 0.0f, 1.0f}, engine::ShapeKind::Box, {12.4f, 6.8f, 0.2f}, {0.12f, 0.14f, 0.22f, 1.0f});
    const vec2 left{-5.0f, -2.6f}, right{5.0f, -2.6f}, notes{0.0f, 2.5f};
    // The arrows bounce when used ("Go").
    for (const auto& [name, at] : {std::pair{"UI-arrow-left", left}, std::pair{"UI-arrow-right", right}}) {
        GameObject* arrow = solid(world, name, {at.x, at.y, 0.0f}, engine::ShapeKind::Ball, {1.0f, 1.0f, 0.3f},
                                  {0.95f, 0.74f, 0.18f, 1.0f});
        auto* bounce = arrow->addComponent<ButtonAnimation>();
        bounce->factor = 0.75f;
        bounce->speed = 1.05f;
    }
    // The back key leaves for the first scene.
    world.createObject("ExitOut")->addComponent<ExitOut>();

    GameObject* canvas = screenCanvas(world, "Canvas", engine::RenderMode::Camera);
    for (const auto& [name, at, text] : {std::tuple{"LeftMark", left, "<"}, std::tuple{"RightMark", right, ">"}})
        darkLabel(widget(world, canvas, name, vec2(0.0f), onCanvas(at), {80.0f, 80.0f}), text, 44,
                  engine::TextAlign::MiddleCenter);
    auto* manager = world.createObject("GameManager")->addComponent<GameManager>();
    manager->text_fx_name = label(widget(world, canvas, "text_fx_name", {0.5f, 0.0f}, {0.0f, onCanvas(left).y}, {700.0f, 60.0f}),
                                  "", 34, engine::TextAlign::MiddleCenter, kPale);
    for (const Effect& e : kEffects) manager->fx_prefabs.push_back(effectTemplate(e));

    // The instructions: a plate with its own canvas of text, gone with a click on it.
    GameObject* instructions = solid(world, "Instructions", {notes.x, notes.y, 0.0f}, engine::ShapeKind::Box,
                                     {9.0f, 1.6f, 0.1f}, {0.2f, 0.24f, 0.36f, 1.0f});
    auto* notesCanvas = instructions->addComponent<engine::Canvas>();
    notesCanvas->renderMode = engine::RenderMode::Camera;
    notesCanvas->sortingOrder = 1;
    instructions->addComponent<engine::RectTransform>();
    label(widget(world, instructions, "Text", vec2(0.0f), onCanvas(notes), {900.0f, 100.0f}),
          "Click the backdrop to play the effect there, SPACE plays it in the middle.\n"
          "The arrows, Z / X or LEFT / RIGHT change the effect. Click here to hide this.",
          22, engine::TextAlign::MiddleCenter, kPale);
}

}  // namespace game::scenes
