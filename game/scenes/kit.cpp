/*
 * Builds scene objects and HUD widgets in small layers, where a builder creates an object under a
 * parent, adds components and returns a raw pointer for further set-up. Widgets start from a bare
 * RectTransform that is then either placed at a fixed size or stretched over its parent; pictures
 * and labels go on top, and the button builders combine these. No state is kept between calls.
 * Plain and icon buttons come back without listeners, whereas a held button is wired here from its
 * spec.
 */
#include "game/scenes/kit.h"

#include "engine/sim/tween.h"
#include "engine/core/world.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::vec3;
using engine::World;

// The position is relative to the parent, so the object moves with it.
GameObject* node(World& world, GameObject* parent, const std::string& name, vec3 local) {
    GameObject* o = world.createObject(name, parent);
    o->transform().setLocalPosition(local);
    return o;
}

GameObject* widget(World& world, GameObject* parent, const std::string& name) {
    GameObject* o = world.createObject(name, parent);
    o->addComponent<engine::RectTransform>();
    return o;
}

GameObject* widget(World& world, GameObject* parent, const std::string& name, vec2 anchor, vec2 position, vec2 size,
                   vec2 pivot) {
    GameObject* o = widget(world, parent, name);
    o->getComponent<engine::RectTransform>()->place(anchor, position, size, pivot);
    return o;
}

// Follows the parent's size instead of having its own, less the inset at the edges.
GameObject* group(World& world, GameObject* parent, const std::string& name, float inset) {
    GameObject* o = widget(world, parent, name);
    o->getComponent<engine::RectTransform>()->stretch(inset);
    return o;
}

// Pass false for takesTouches on decoration laid over a button, or the picture would catch the tap
// meant for the button.
engine::Image* picture(GameObject* o, const char* sprite, engine::vec4 colour, bool takesTouches) {
    auto* image = o->addComponent<engine::Image>();
    image->sprite = sprite;
    image->color = colour;
    image->raycastTarget = takesTouches;
    return image;
}

engine::Text* label(GameObject* o, const std::string& text, int size, engine::TextAlign align, engine::vec4 colour) {
    auto* t = o->addComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = align;
    t->color = colour;
    return t;
}

engine::Text* darkLabel(GameObject* o, const std::string& text, int size, engine::TextAlign align) {
    return label(o, text, size, align, engine::Text::kDefaultColor);
}

GameObject* button(World& world, GameObject* parent, const std::string& name, const char* sprite, vec2 anchor,
                   vec2 position, vec2 size, const std::string& caption, int captionSize) {
    GameObject* b = widget(world, parent, name, anchor, position, size);
    picture(b, sprite);
    b->addComponent<engine::Button>();
    darkLabel(group(world, b, "Text"), caption, captionSize, engine::TextAlign::MiddleCenter);
    return b;
}

GameObject* iconButton(World& world, GameObject* parent, const std::string& name, const char* sprite,
                       const char* iconSprite, vec2 anchor, vec2 position, float size, const std::string& caption) {
    GameObject* b = widget(world, parent, name, anchor, position, vec2(size));
    picture(b, sprite);
    b->addComponent<engine::Button>();
    // Icon and caption scale with the button: at size 100 the icon is 62 wide and raised by 8, and
    // the caption sits 13 above the bottom edge. The caption's font goes from 13 to 16 at size
    // 140.
    GameObject* icon = widget(world, b, "Icon", {0.5f, 0.5f}, {0.0f, size * 0.08f}, vec2(size * 0.62f));
    picture(icon, iconSprite, kWhite, false);
    GameObject* text = widget(world, b, "Text", {0.5f, 0.0f}, {0.0f, size * 0.13f}, {size, 20.0f});
    label(text, caption, size >= 140.0f ? 16 : 13, engine::TextAlign::MiddleCenter);
    return b;
}

HeldButton heldButton(World& world, GameObject* parent, const HeldButtonSpec& spec) {
    HeldButton h;
    GameObject* o = widget(world, parent, spec.name, spec.anchor, spec.position, vec2(spec.size));
    picture(o, "round_button", engine::vec4(1.0f, 1.0f, 1.0f, 0.85f));
    h.button = o->addComponent<engine::Button>();
    // Press sends 1 and release sends 0 to the same operation, so the target can track whether the
    // button is held. The optional pressOperation comes after the 1 and has no counterpart on
    // release.
    h.button->onPress.add(spec.target, spec.component, spec.operation, 1);
    if (spec.pressOperation) h.button->onPress.add(spec.target, spec.component, spec.pressOperation);
    h.button->onRelease.add(spec.target, spec.component, spec.operation, 0);

    // The inset is a fifth of the size on each side: a button of 100 leaves 20 all round and an
    // icon of 60.
    h.icon = group(world, o, spec.iconName, spec.size * 0.2f);
    picture(h.icon, spec.sprite);
    auto* pulse = h.icon->addComponent<engine::TweenScale>();
    pulse->from = vec3(1.0f);
    pulse->to = vec3(1.2f);
    pulse->duration = 0.15f;  // out and back in the 0.3 s a press animation stays on
    pulse->loop = engine::TweenLoop::PingPong;
    // Kept off at rest, since a ping-pong tween would pulse without end; whoever handles the press
    // switches it through h.icon.
    pulse->setEnabled(false);

    GameObject* text = widget(world, o, "Text", {0.5f, 0.0f}, {0.0f, 14.0f}, {spec.size, 20.0f});
    label(text, spec.caption, 14, engine::TextAlign::MiddleCenter);
    return h;
}

GameObject* panel(World& world, GameObject* parent, const std::string& name, engine::vec4 colour, float inset) {
    GameObject* o = group(world, parent, name, inset);
    picture(o, "", colour);
    return o;
}

}  // namespace game::scenes
