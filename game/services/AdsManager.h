#pragma once
// The one component through which the game shows ads: banners, interstitials, rewarded videos and
// app-open ads. It lives on an object that survives scene loads and is reached through
// AdsManager::Instance.
#include <chrono>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ops.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/service.h"
#include "engine/core/world_local.h"
#include "engine/platform/ads.h"

namespace game {

class AdsIDS;
class BannerBgManager;

class AdsManager : public engine::Component {
public:
    // The manager: set when one is created; a later one replaces it.
    static engine::WorldLocal<engine::Ref<AdsManager>> Instance;
    // Lifetime of a loaded app-open ad.
    static constexpr std::chrono::hours TIMEOUT{4};

    // ---- scene data
    engine::Ref<engine::GameObject> Adsfeature;  // shown while waiting to show an app-open ad
    engine::Ref<engine::GameObject> Adsreward;   // shown while waiting to show a rewarded video
    engine::Ref<BannerBgManager> bannerBGScript;
    engine::AdPosition smallBanneradPosition = engine::AdPosition::Top;
    engine::AdPosition bigBanneradPosition = engine::AdPosition::BottomLeft;
    engine::AdPosition adeptiveBanneradPosition = engine::AdPosition::Top;

    // Invoked when a rewarded video grants its reward.
    engine::Delegate<> OnUserEarnedReward;

    // ---- what the manager holds
    std::shared_ptr<engine::BannerView> bannerView;     // the standard, adaptive or requested banner
    std::shared_ptr<engine::BannerView> bigbannerview;  // the medium rectangle
    std::shared_ptr<engine::FullScreenAd> interstitial;
    std::shared_ptr<engine::FullScreenAd> VexoRewardVideo;
    std::shared_ptr<engine::FullScreenAd> _appOpenAd;
    engine::WallTime _expireTime{};
    std::shared_ptr<AdsIDS> adsIds;

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDestroy() override;
    const engine::OpTable& operations() const override;

    // ---- the game's ad calls
    // Shows the loaded interstitial 0.2 s (real time) later; nothing when none is ready.
    void ShowInterstialAds();
    // Loads a rewarded video and shows whichever video is ready 5 s (real time) later.
    void ShowRewardedAds();
    // Loads an app-open ad and shows it 5 s (real time) later if it is ready and fresh.
    void ShowAppOpen();
    // Shows the held app-open ad now if it is ready and fresh.
    void ShowAdIfAvailable();
    void TopAdeptiveBanner();
    void TopBannerVexo();
    void RequestBanner(engine::AdSize size, engine::AdPosition position);
    void Show_Big_Banner();
    void DestorybIGBanner();
    void DestorySmallBanner();
    void DestoryBanner();
    // Opens the network's ad inspector.
    void OnButtonClick();

    void MainVexo();
    void ShowVexoRewardAds();
    void OnAppStateChanged(engine::AppState state);

    void RequestInterstitial();
    void RequestRewardedVideo();
    void LoadAppOpenAd();

    bool AdsEnabled() const { return adsEnabled; }
    bool ShowsAppOpen() const { return showAppOpen; }
    const std::string& AppOpenUnit() const { return appOpenId; }
    const std::string& InterstitialUnit() const { return vexoIntertestialID; }
    const std::string& RewardedUnit() const { return vexoRewadedAdId; }
    const std::string& BannerUnit() const { return vexoBannerID; }
    const std::string& BigBannerUnit() const { return vexoBigBannerID; }
    const std::string& AdaptiveBannerUnit() const { return vexoAdeptiveBannerID; }

private:
    engine::Routine InterstitialDelay();
    engine::Routine RewardedWait();
    engine::Routine AppOpenWait();
    void DestroyAppOpenAd();
    bool AppOpenReady() const;
    void note(const std::string& line);

    std::string vexoAapID;
    std::string vexoBannerID;
    std::string vexoBigBannerID;
    std::string vexoAdeptiveBannerID;
    std::string vexoIntertestialID;
    std::string vexoRewadedAdId;
    std::string appOpenId;
    bool adsEnabled = false;
    bool showAppOpen = false;
    int appStateSubscription_ = 0;
};

// If the ad manager exists, asks it for an interstitial.
void RequestInterstitialAd();
// Reads the remote switch and, when it is true, asks for an interstitial; returns the switch.
bool RequestInterstitialIf(engine::World& world, std::string_view remoteSwitch);

}  // namespace game
