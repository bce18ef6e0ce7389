#pragma once
// A panel that opens comes in over a few frames: it fades in from clear and grows into place from a
// little smaller. A panel that closes goes the same way back: what it drew last is drawn on for a
// few frames, fading out and shrinking, under whatever is on screen now. Drawing only: what the
// game has on screen, and what a touch finds, is as it was; a closing panel is gone for touches at
// once. Whatever shows up that was not drawn the frame before is a panel opening, and whatever was
// drawn and is no more is one closing, however it was opened or closed, so every screen and panel
// gets the same entrance and exit.
#include <unordered_map>
#include <utility>
#include <unordered_set>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace engine {
class GameObject;
}

namespace app::view {

class PanelFade {
public:
    static constexpr int kFrames = 8;         // how long an entrance or an exit takes
    static constexpr float kStartScale = 0.94f;  // how large a panel starts (and ends), of its size

    // The items of this frame as they are drawn: first those of panels that closed in the last
    // kFrames frames, as they were last drawn, fading and shrinking; then this frame's, those of a
    // panel that opened in the last kFrames frames faded and scaled about the panel's middle. Call
    // once a frame, with the frame's items. While nothing comes or goes that is `items` itself
    // (most frames: no copy); else a list kept here until the next call.
    const std::vector<engine::UiDrawItem>& apply(const std::vector<engine::UiDrawItem>& items);
    // The same for a list that goes away with the call (a frame's list made in the argument): it
    // is kept here, so what comes back outlives the call either way.
    const std::vector<engine::UiDrawItem>& apply(std::vector<engine::UiDrawItem>&& items) {
        held_ = std::move(items);
        return apply(held_);
    }

private:
    // An item as drawn last frame, with weak links to what it points at: by the next frame its
    // objects may be gone.
    struct Drawn {
        engine::UiDrawItem item;
        engine::Ref<const engine::Graphic> graphic;
        engine::Ref<const engine::Selectable> widget;
        engine::Ref<const engine::Canvas> canvas;
        std::vector<const engine::GameObject*> chain;  // its object and those above it, up to its canvas
    };
    struct Closing {
        Drawn drawn;
        const engine::GameObject* closer;  // the top of what closed
    };
    struct Exit {
        int closedAt;
        engine::Rect bounds;  // all its items drew
    };

    std::unordered_set<const engine::GameObject*> before_, now_;
    std::unordered_map<const engine::GameObject*, int> openedAt_;  // the top of what opened, and when
    std::vector<Drawn> last_;                                        // last frame's items
    std::vector<std::vector<const engine::GameObject*>> chains_;     // this frame's, while they are worked out
    std::vector<const engine::GameObject*> openerOf_;
    std::vector<engine::UiDrawItem> out_;
    std::vector<engine::UiDrawItem> held_;  // a passed list that would not outlive the call
    std::vector<Closing> closing_;
    std::unordered_map<const engine::GameObject*, Exit> exits_;      // the top of what closed
    int frame_ = 0;
};

}  // namespace app::view
