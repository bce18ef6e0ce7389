#pragma once
// The scene builders' kit: the few shapes every builder makes its objects from. A node stands at
// a point of its parent; a widget is a UI object placed on its parent's rect; the rest dress a
// widget (a picture, a label) or make a small widget tree (a button, a held button, a panel).
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace engine {
class Button;
class World;
}

namespace game::scenes {

inline constexpr engine::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// An object `local` away from its parent's origin.
engine::GameObject* node(engine::World& world, engine::GameObject* parent, const std::string& name,
                         engine::vec3 local = engine::vec3(0.0f));

// A UI object with its RectTransform as it comes (a 100 x 100 rect in the middle of its parent).
engine::GameObject* widget(engine::World& world, engine::GameObject* parent, const std::string& name);
// A UI object anchored at `anchor` of its parent with its pivot `position` away from it.
engine::GameObject* widget(engine::World& world, engine::GameObject* parent, const std::string& name,
                           engine::vec2 anchor, engine::vec2 position, engine::vec2 size,
                           engine::vec2 pivot = engine::vec2(0.5f));
// A UI object stretched over its parent, `inset` in from each edge.
engine::GameObject* group(engine::World& world, engine::GameObject* parent, const std::string& name,
                          float inset = 0.0f);

// The object's image: a picture (a plain coloured rect for an empty name) tinted `colour`, which
// takes the touches that land on it unless told otherwise.
engine::Image* picture(engine::GameObject* o, const char* sprite, engine::vec4 colour = kWhite,
                       bool takesTouches = true);
engine::Text* label(engine::GameObject* o, const std::string& text, int size, engine::TextAlign align,
                    engine::vec4 colour = kWhite);
// A label in the text's own dark grey.
engine::Text* darkLabel(engine::GameObject* o, const std::string& text, int size, engine::TextAlign align);

// A clickable picture with its caption stretched over it in the middle (a child named "Text"), in
// the text's own dark grey.
engine::GameObject* button(engine::World& world, engine::GameObject* parent, const std::string& name,
                           const char* sprite, engine::vec2 anchor, engine::vec2 position, engine::vec2 size,
                           const std::string& caption, int captionSize = 14);

// A clicked round button that shows what it does as an icon: its picture `sprite`, over it the icon
// `iconSprite` (a child picture named "Icon" that takes no touches) and its caption small along its
// bottom edge (a child named "Text", in white).
engine::GameObject* iconButton(engine::World& world, engine::GameObject* parent, const std::string& name,
                               const char* sprite, const char* iconSprite, engine::vec2 anchor, engine::vec2 position,
                               float size, const std::string& caption);

// A round button held rather than clicked: a press calls `operation` of the `component` on
// `target` with 1, its release with 0, and a press also calls `pressOperation` when there is one.
// Its icon (a child picture) pulses while its tween is switched on; its caption sits along its
// bottom edge.
struct HeldButtonSpec {
    const char* name;
    const char* iconName;
    const char* sprite;  // the icon's picture
    const char* caption;
    engine::vec2 anchor;
    engine::vec2 position;
    float size;
    engine::GameObject* target;
    const char* component;
    const char* operation;
    const char* pressOperation = nullptr;
};
struct HeldButton {
    engine::Button* button = nullptr;
    engine::GameObject* icon = nullptr;
};
HeldButton heldButton(engine::World& world, engine::GameObject* parent, const HeldButtonSpec& spec);

// A plain panel of `colour` stretched over its parent, `inset` in from each edge; it takes the
// touches that land on it.
engine::GameObject* panel(engine::World& world, engine::GameObject* parent, const std::string& name,
                          engine::vec4 colour, float inset = 0.0f);

}  // namespace game::scenes
