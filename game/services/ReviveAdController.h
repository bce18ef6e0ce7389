#pragma once
// Loads and shows the rewarded interstitial of the revive offer. Its reward brings the player's
// wrestler back through the result screen's "ReviveAdSuccessful".
#include <memory>
#include <string_view>

#include "engine/platform/ads.h"
#include "engine/core/object.h"

namespace game {

class ReviveAdController : public engine::Component {
public:
    // The revive ad's own unit: not taken from the ad-id asset, not switched by its test flag.
    static constexpr std::string_view _adUnitId = "wrestle/revive";

    std::shared_ptr<engine::FullScreenAd> _reviveAd;

    const engine::OpTable& operations() const override;
    void onDestroy() override;

    void LoadAd();
    void ShowAd();
    void DestroyAd();
};

// Calls "ReviveAdSuccessful" on the result screen's UI component; false (logged) when there is none.
bool CallReviveAdSuccessful(engine::World& world);

}  // namespace game
