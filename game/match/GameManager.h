#pragma once
// The effect preview: a label names the effect on show ("[3] combo"), the arrows (clicked, or
// the z / x / left / right keys) step through the effect templates, a click on the background
// spawns the current effect where it was clicked and the space key spawns it at the origin.
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace engine {
class Collider;
}

namespace game {

class GameManager : public engine::Component {
public:
    engine::Ref<engine::Text> text_fx_name;
    std::vector<engine::Prefab> fx_prefabs;
    int index_fx = 0;

    void start() override;
    void update() override;

    // "[index + 1] name" of the current template.
    std::string label() const;
    // Steps to the next or the previous template, wrapping at the ends, and rewrites the label.
    void step(int by);
    // A copy of the current template at `at`, unrotated; null without templates.
    engine::GameObject* spawn(engine::vec3 at);

private:
    struct Ray {
        engine::vec3 origin{0.0f};
        engine::vec3 direction{0.0f, 0.0f, 1.0f};
    };
    // The ray from the main camera through a canvas point; where it meets the preview plane (z = 0)
    // is its origin, so the hit test below reads the point under the pointer.
    std::optional<Ray> pointerRay(engine::vec2 canvasPoint) const;
    // The collider at (x, y) nearest the camera, or null.
    engine::Collider* hitAt(engine::vec2 point) const;
    void writeLabel();
    void go(const char* arrowName, int by);

    Ray ray;
    engine::Ref<engine::Collider> ray_cast_hit;
};

}  // namespace game
