#pragma once
// A panel that opens comes in over a few frames: it fades in from clear and grows into place from a
// little smaller. Drawing only: what the game has on screen, and what a touch finds, is as it was.
// Whatever shows up that was not drawn the frame before is a panel opening, however it was opened,
// so every screen and panel gets the same entrance.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/ui/ui.h"

namespace engine {
class GameObject;
}

namespace app::view {

class PanelFade {
public:
    static constexpr int kFrames = 8;         // how long an entrance takes
    static constexpr float kStartScale = 0.94f;  // how large a panel starts, of its size

    // The items of this frame as they are drawn: those of a panel that opened in the last kFrames
    // frames faded and scaled about the panel's middle. Call once a frame, with the frame's items.
    std::vector<engine::UiDrawItem> apply(const std::vector<engine::UiDrawItem>& items);

private:
    std::unordered_set<const engine::GameObject*> before_, now_;
    std::unordered_map<const engine::GameObject*, int> openedAt_;  // the top of what opened, and when
    int frame_ = 0;
};

}  // namespace app::view
