#pragma once
// What the menu screens share: their canvas, the backdrop, a title, the back button, the coin
// badge, a lock drawn from shapes, and the loading overlay.
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace engine {
class World;
}

namespace game::scenes {

inline constexpr engine::vec4 kGold{0.98f, 0.8f, 0.2f, 1.0f};
inline constexpr engine::vec4 kPale{0.85f, 0.88f, 0.95f, 1.0f};
inline constexpr engine::vec4 kDim{0.55f, 0.6f, 0.7f, 1.0f};

// A root canvas named `name` in `mode`, without a backdrop (the 3D scene or another canvas shows
// under it).
engine::GameObject* screenCanvas(engine::World& world, const std::string& name, engine::RenderMode mode,
                                 int sortingOrder = 0);
// A big title along the top of `parent`.
engine::Text* screenTitle(engine::World& world, engine::GameObject* parent, const std::string& text);
// The back button in the top left corner, its click bound to `operation` of `component` on `target`;
// the back key (escape) does the same.
engine::GameObject* backButton(engine::World& world, engine::GameObject* parent, engine::GameObject* target,
                               const char* component, const char* operation, engine::GameObject* clickSound);
// The coin balance in the top right corner: a coin and the text (returned), in gold.
engine::Text* coinBadge(engine::World& world, engine::GameObject* parent, const std::string& name);
// Makes `body` (a widget with its own picture) a padlock: a shackle of three bars on top of it
// ("Shackle") and a keyhole in it, in `colour`.
void padlock(engine::World& world, engine::GameObject* body, engine::vec4 colour);
// A full-screen overlay (its own canvas over everything) with a message and a turning bar,
// built inactive.
engine::GameObject* loadingOverlay(engine::World& world, const std::string& name, const std::string& message);

}  // namespace game::scenes
