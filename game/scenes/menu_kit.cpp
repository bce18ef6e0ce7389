/*
 * Builds the pieces menu screens share. Apart from the music prefab, whose lambda fills in an
 * object handed to it, the functions create their objects in the given World at once. A screen
 * makes its click sound and canvas first, then passes both to menuButton, as the sound to bind and
 * the parent to hang from. Clicks are bound by component and method names held as text, so a
 * renamed handler has to be renamed in these strings too.
 */
#include "game/scenes/menu_kit.h"

#include "engine/core/world.h"
#include "engine/sim/audio.h"
#include "engine/ui/ui.h"
#include "game/common/ButtonAnimation.h"
#include "game/common/ClickSound.h"
#include "game/menus/StartUp.h"
#include "game/scenes/kit.h"
#include "game/scenes/gameplay_parts.h"
#include "game/scenes/outfits.h"
#include "game/services/BannerClearance.h"
#include "engine/sim/animator.h"
#include "engine/sim/camera.h"
#include "engine/sim/look.h"
#include "engine/sim/pose_asset.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::World;

// The menu tracks, made by the game's own synthesizer from their names (app/sound/music).
engine::Prefab menuMusic() {
    return {"MenuMusic", [](GameObject& o) {
                o.setTag(std::string(MainMenuSound::kTag));
                auto* source = o.addComponent<engine::AudioSource>();
                source->loop = true;
                source->playOnAwake = false;
                source->volume = 0.6f;
                o.addComponent<MainMenuSound>();
                auto* tracks = o.addComponent<MusicMan>();
                tracks->MusicList = {{"menu_music_1", 16.0f}, {"menu_music_2", 15.24f}, {"menu_music_3", 17.14f}};
            }};
}

void menuRing(World& world, int left, int right) {
    auto poses = engine::PoseLibrary::load("Match");
    GameObject* camera = world.createObject("Main Camera");
    camera->setTag("MainCamera");
    camera->transform().setPosition({0.0f, 2.6f, -7.6f});
    // The aim drops 1.5 units (2.6 to 1.1) over a distance of 7.6, which tilts the view down by
    // about 11 degrees.
    camera->transform().lookAt(engine::vec3{0.0f, 1.1f, 0.0f});
    auto* lens = camera->addComponent<engine::Camera>();
    lens->fieldOfView = 47.0f;
    lens->backgroundColor = kMenuBackdrop;
    buildRing(world, nullptr, matchAssets());
    const struct {
        const char* name;
        int outfit;
        float x;
        const char* controller;
    } corners[] = {{"LeftWrestler", left, -2.5f, "Winner"}, {"RightWrestler", right, 2.5f, "Winner"}};
    for (const auto& c : corners) {
        GameObject* w = world.createObject(c.name);
        w->transform().setPosition({c.x, 0.0f, 0.4f});
        // Both face one point on the centre line near the camera, so each turns inward by about 18
        // degrees. The point is at their own height, which keeps them upright.
        w->transform().lookAt(engine::vec3{0.0f, 0.0f, -7.2f});
        // The outfit number has to be 0 to 14: the lookup does not check it, and the cast turns a
        // negative one into a huge index.
        engine::Look::addFigure(*w, outfits()[static_cast<std::size_t>(c.outfit)], poses);
        auto* animator = w->addComponent<engine::Animator>();
        animator->setController(engine::AnimatorController::load(c.controller));
        animator->applyRootMotion = false;  // they stay in their corners
    }
}

GameObject* menuClickSound(World& world) {
    GameObject* o = world.createObject("sound");
    auto* source = o->addComponent<engine::AudioSource>();
    source->playOnAwake = false;
    o->addComponent<ClickSound>();
    return o;
}

GameObject* menuCanvas(World& world, const std::string& name, bool backdrop) {
    GameObject* canvas = world.createObject(name);
    canvas->addComponent<engine::Canvas>()->renderMode = engine::RenderMode::Overlay;
    // The banner the start-up puts up along the top stays over the menus: they lay out below it.
    canvas->addComponent<BannerClearance>();
    if (!backdrop) return canvas;
    GameObject* back = panel(world, canvas, "Backdrop", kMenuBackdrop);
    back->getComponent<engine::Image>()->raycastTarget = false;
    // A ring apron along the bottom and its ropes, to set the scene.
    GameObject* apron = widget(world, canvas, "Apron", {0.5f, 0.0f}, {0.0f, 90.0f}, {1280.0f, 180.0f});
    picture(apron, "", {0.32f, 0.06f, 0.08f, 1.0f}, false);
    for (int i = 0; i < 3; ++i) {
        // The ropes sit at heights 196, 218 and 240, just clear of the apron, which is 180 high.
        GameObject* rope = widget(world, canvas, "Rope" + std::to_string(i + 1), {0.5f, 0.0f},
                                  {0.0f, 196.0f + 22.0f * static_cast<float>(i)}, {1280.0f, 5.0f});
        picture(rope, "", {0.85f, 0.85f, 0.9f, 0.35f}, false);
    }
    return canvas;
}

// Both lines hang from the top edge: the title's box covers 35 to 135 units below it and the
// subtitle's 132 to 168, so moving or growing one means moving the other.
void menuTitle(World& world, GameObject* parent, const std::string& title, const std::string& subtitle) {
    label(widget(world, parent, "Title", {0.5f, 1.0f}, {0.0f, -85.0f}, {1000.0f, 100.0f}), title, 76,
          engine::TextAlign::MiddleCenter, kMenuGold);
    label(widget(world, parent, "Subtitle", {0.5f, 1.0f}, {0.0f, -150.0f}, {1000.0f, 36.0f}), subtitle, 24,
          engine::TextAlign::MiddleCenter, {0.85f, 0.87f, 0.92f, 1.0f});
}

GameObject* menuButton(World& world, GameObject* parent, const MenuButtonSpec& spec, GameObject* target,
                       const char* component, const char* operation, GameObject* clickSound) {
    GameObject* b = widget(world, parent, spec.name, spec.anchor, spec.position, spec.size);
    picture(b, spec.sprite);
    auto* button = b->addComponent<engine::Button>();
    label(group(world, b, "Text"), spec.caption, spec.captionSize, engine::TextAlign::MiddleCenter);
    auto* bounce = b->addComponent<ButtonAnimation>();
    bounce->factor = 0.9f;
    bounce->speed = 1.02f;
    button->onClick.add(b, "ButtonAnimation", "Go");
    if (clickSound) button->onClick.add(clickSound, "ClickSound", "Click");
    // Without a target, component and operation go unread and the button only bounces and clicks.
    if (target) button->onClick.add(target, component, operation);
    return b;
}

GameObject* menuDialog(World& world, GameObject* parent, const std::string& name, vec2 size,
                       const std::string& heading) {
    GameObject* cover = panel(world, parent, name, {0.0f, 0.0f, 0.0f, 0.7f});
    GameObject* box = widget(world, cover, "Box", vec2(0.5f), vec2(0.0f), size);
    picture(box, "menu_panel");
    // The heading takes the strip from 15 to 75 units below the box's top, so a dialog's own
    // content starts lower. It is 20 units short of the box on either side.
    label(widget(world, box, "Heading", {0.5f, 1.0f}, {0.0f, -45.0f}, {size.x - 40.0f, 60.0f}), heading, 40,
          engine::TextAlign::MiddleCenter, kMenuGold);
    return cover;
}

}  // namespace game::scenes
