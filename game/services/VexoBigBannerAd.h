#pragma once
// Shows the medium-rectangle banner while its screen is open, through the ad manager.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/world_local.h"
#include "engine/platform/ads.h"

namespace game {

enum class adsize { banner = 0, smartbanner = 1, bigbanner = 2 };

class VexoBigBannerAd : public engine::Component {
public:
    // The last big-banner component that started.
    static engine::WorldLocal<engine::Ref<VexoBigBannerAd>> instance;

    engine::AdPosition adPosition = engine::AdPosition::BottomLeft;
    adsize bannerstyle = adsize::bigbanner;
    engine::AdSize size = engine::AdSize::mediumRectangle();

    void start() override;
    // Shows the manager's big banner; without an ad manager nothing happens (logged).
    void onEnable() override;
    void onDisable() override;
    const engine::OpTable& operations() const override;

    // Requests a banner of `bannerstyle` at `adPosition` into the manager's standard slot.
    void BigBanner();
    void setBannerSize();
};

}  // namespace game
