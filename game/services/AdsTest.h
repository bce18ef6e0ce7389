#pragma once
// An ad test panel: its buttons call the ad manager. Without a manager a press does nothing.
#include "engine/core/object.h"

namespace game {

class AdsTest : public engine::Component {
public:
    const engine::OpTable& operations() const override;

    void VexoBanner();
    void VexoAdaptiveBanner();
    void VexoIntersitial();
    void VexoReward();
    void VexoOpenapp();
    void VexoBigBanner() {}
    void VexoDestroyBigBanner() {}
    void VexoTopBannerDestroy() {}
};

}  // namespace game
