#pragma once
// Keeps a scene's own canvases clear of the banner along the top of the screen: while the ad
// manager's banner (or the frame and label painted behind it) is up there, each root canvas of the
// scene lays its widgets out below that strip, so no bar, name or button a player needs sits under
// the ad. The ad manager's own canvases, which survive scene loads, are left as they are.
#include "engine/core/object.h"

namespace engine {
class UiSystem;
class World;
}

namespace game {

class BannerClearance : public engine::Component {
public:
    void lateUpdate() override;

    // How far down from the top of the canvas the banner on screen reaches, its painted frame and
    // label included; 0 when no banner is up along the top.
    static float topStrip(const engine::World& world);

private:
    // The world's UI system, made on first use and kept: a world's systems last as long as it.
    engine::UiSystem* ui_ = nullptr;
};

}  // namespace game
