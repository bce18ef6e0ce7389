/*
 * Loads, shows and disposes of the game's ads: interstitial, rewarded, app-open and banner.
 * Enabling the component copies the unit ids from the ad-id asset and turns ads on, and start then
 * requests the first ads and sets up the network. Network calls answer later through callbacks,
 * which store the loaded ad in a member; the show methods test that member before using it. The
 * callbacks hold a reference to the manager and check it, because the manager may be gone by the
 * time they run.
 */
#include "game/services/AdsManager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/device.h"
#include "game/common/objects.h"
#include "game/services/AdEventLogs.h"
#include "game/services/AdsIDS.h"
#include "game/services/BannerBgManager.h"
#include "game/services/RemoteSwitches.h"

namespace game {

engine::WorldLocal<engine::Ref<AdsManager>> AdsManager::Instance;

namespace {
bool reachable(engine::World& world) { return engine::device(world).networkReachable(); }
}  // namespace

// Maps names to methods so that they can be called by text. The table is built once and shared by
// all instances; a method renamed in the class keeps its old name for callers as long as the
// string here is unchanged.
const engine::OpTable& AdsManager::operations() const {
    static const engine::OpTable table{
        engine::op("ShowInterstialAds", &AdsManager::ShowInterstialAds),
        engine::op("ShowRewardedAds", &AdsManager::ShowRewardedAds),
        engine::op("ShowAppOpen", &AdsManager::ShowAppOpen),
        engine::op("ShowAdIfAvailable", &AdsManager::ShowAdIfAvailable),
        engine::op("TopAdeptiveBanner", &AdsManager::TopAdeptiveBanner),
        engine::op("TopBannerVexo", &AdsManager::TopBannerVexo),
        engine::op("Show_Big_Banner", &AdsManager::Show_Big_Banner),
        engine::op("DestorybIGBanner", &AdsManager::DestorybIGBanner),
        engine::op("DestorySmallBanner", &AdsManager::DestorySmallBanner),
        engine::op("DestoryBanner", &AdsManager::DestoryBanner),
        engine::op("OnButtonClick", &AdsManager::OnButtonClick),
        engine::op("MainVexo", &AdsManager::MainVexo),
        engine::op("ShowVexoRewardAds", &AdsManager::ShowVexoRewardAds),
        engine::op("RequestInterstitial", &AdsManager::RequestInterstitial),
        engine::op("RequestRewardedVideo", &AdsManager::RequestRewardedVideo),
        engine::op("LoadAppOpenAd", &AdsManager::LoadAppOpenAd),
    };
    return table;
}

void AdsManager::note(const std::string& line) { world().transcript(line); }

// ---------------------------------------------------------------- lifecycle

void AdsManager::awake() {
    Instance = this;
    // Called for its effect: it loads the asset if this world has none yet. The next line then
    // takes the shared pointer, so the manager keeps the asset alive even if another one is
    // registered later. It stays null when loading failed.
    AdsIDS::Instance();
    adsIds = AdsIDS::instance;
    // Keeps the object through scene changes, so loaded ads and waiting routines are not lost with
    // the scene that created them.
    world().dontDestroyOnLoad(&gameObject());
}

// Fills in the unit ids, either the network's test units or the asset's own. Without an asset it
// returns early and leaves the ids and the flags as they were.
void AdsManager::onEnable() {
    if (!adsIds) return;
    if (adsIds->TestAds) {
        vexoAapID = engine::test_ads::AppId;
        // One test unit serves all three banner kinds, while the asset has a separate id for each.
        vexoBannerID = vexoBigBannerID = vexoAdeptiveBannerID = engine::test_ads::BannerUnit;
        vexoIntertestialID = engine::test_ads::InterstitialUnit;
        vexoRewadedAdId = engine::test_ads::RewardedUnit;
        appOpenId = engine::test_ads::AppOpenUnit;
    } else {
        vexoAapID = adsIds->vexoAapID;
        vexoBannerID = adsIds->vexoBannerID;
        vexoBigBannerID = adsIds->vexoBigBannerID;
        vexoAdeptiveBannerID = adsIds->vexoAdeptiveBannerID;
        vexoIntertestialID = adsIds->vexoIntertestialID;
        vexoRewadedAdId = adsIds->vexoRewadedAdId;
        appOpenId = adsIds->appOpenID;
    }
    // Set only after the ids are in place, because most requests below test this flag and then use
    // an id straight away.
    adsEnabled = true;
    showAppOpen = adsIds->OpenApp;
}

// Relies on onEnable having filled in the ids and the flags.
void AdsManager::start() {
    if (!adsEnabled) return;
    RequestInterstitial();
    LoadAppOpenAd();
    // With OpenApp off, the work ends here: no listener for app-state changes is added, so coming
    // back to the foreground shows no ad.
    if (!showAppOpen) return;

    engine::AdNetwork& network = engine::adNetwork(world());
    // Adapters are picked by their position in this list, so reordering it would hand a setting to
    // a different adapter.
    const auto& adapter = engine::kMediationAdapters;
    network.setHasUserConsent(adapter[0], true);
    network.setConsentMetadata(adapter[1], "gdpr.consent", true);
    network.setGdprConsent(adapter[2], 1);
    network.setGdprConsent(adapter[3], 1);
    network.setDataUseConsent(adapter[4], engine::DataUseConsent::NonBehavioral);
    network.setCcpaStatus(adapter[5], true);

    network.initialize([self = engine::Ref<AdsManager>(this)](const engine::InitializationStatus& status) {
        if (!self) return;
        engine::Debug::log(fmt::format("#Code001 : Adapter: {}", status.adapters.size()));
        for (const auto& a : status.adapters) {
            if (a.state == engine::AdapterState::NotReady)
                engine::Debug::logError("Adapter: " + a.name + " not ready.");
            else
                engine::Debug::log("Adapter: " + a.name + " is initialized.");
        }
        // Zero means not subscribed. The test keeps a second answer from adding a second listener,
        // which would react twice to each return to the foreground.
        if (self->appStateSubscription_ == 0)
            self->appStateSubscription_ = engine::adNetwork(self->world()).onAppStateChanged.add(
                [weak = self](engine::AppState state) {
                    if (weak) weak->OnAppStateChanged(state);
                });
    });
}

void AdsManager::onDestroy() {
    DestroyAppOpenAd();
    // The listener belongs to the network and not to this object, so it has to be taken off by its
    // id.
    if (appStateSubscription_ != 0) engine::adNetwork(world()).onAppStateChanged.remove(appStateSubscription_);
    appStateSubscription_ = 0;
}

// Shows an app-open ad on the return to the foreground. The remote switch is read only once the
// state and the network connection have passed.
void AdsManager::OnAppStateChanged(engine::AppState state) {
    if (state != engine::AppState::Foreground || !reachable(world())) return;
    if (readRemoteSwitch(world(), switches::appOpen_Minimize)) ShowAppOpen();
}

// ---------------------------------------------------------------- interstitial

void AdsManager::RequestInterstitial() {
    // Starts a load and returns at once; the ad is stored when the callback runs. A failed load
    // leaves the ad stored earlier in place and does not retry.
    if (!adsEnabled) return;
    engine::adNetwork(world()).loadInterstitial(
        vexoIntertestialID, engine::AdRequest{},
        [self = engine::Ref<AdsManager>(this)](std::shared_ptr<engine::FullScreenAd> ad, std::optional<engine::AdError> error) {
            if (!self) return;
            if (error) {
                engine::Debug::logError("Interstitial ad failed to load an ad with error : " + error->describe());
                self->note("ad failed to load: interstitial");
                return;
            }
            if (!ad) {
                engine::Debug::logError("Unexpected error: Interstitial load event fired with null ad and null error.");
                return;
            }
            engine::Debug::log("Interstitial ad loaded with response : " + ad->responseInfo().describe());
            self->note("ad loaded: interstitial");
            self->interstitial = ad;
            // The shared closed line is left out here, and the handler below records the closing
            // in the transcript.
            attachFullScreenLogs(*ad, "Interstitial ad", false);
            // The handlers capture the manager and not the ad: an ad whose own events held its
            // shared pointer would keep itself alive.
            ad->onFullScreenOpened.add([self] {
                if (self) self->note("ad shown: interstitial");
            });
            ad->onFullScreenClosed.add([self] {
                if (!self) return;
                self->note("ad closed: interstitial");
                // Closing one interstitial requests the next, so that one can be ready for the
                // following placement. The single-request option stops this chain after the first
                // ad; with no asset the reload goes ahead.
                if (!self->adsIds || !self->adsIds->VexoSingelInterstialRequest) self->RequestInterstitial();
            });
        });
}

// Does nothing unless an ad is ready now, so no routine is started in vain.
void AdsManager::ShowInterstialAds() {
    if (adsEnabled && interstitial && interstitial->canShow()) startCoroutine(InterstitialDelay());
}

engine::Routine AdsManager::InterstitialDelay() {
    // The wait counts real time, so it does not depend on the game's time scale.
    co_await engine::realtimeSeconds(0.2f);
    MainVexo();
}

// Tests everything again, because the ad's state can change during the 0.2 s delay and because the
// operation table lets others call it directly.
void AdsManager::MainVexo() {
    if (adsEnabled && interstitial && interstitial->canShow()) interstitial->show();
}

// ---------------------------------------------------------------- rewarded video

void AdsManager::ShowRewardedAds() {
    // Rewarded ads are loaded on demand, as start does not request one. With no network it stops
    // here, before the waiting overlay appears.
    if (!adsEnabled || !reachable(world())) return;
    // The load is requested before the routine starts, so the routine's wait gives it time to
    // land.
    RequestRewardedVideo();
    startCoroutine(RewardedWait());
}

void AdsManager::RequestRewardedVideo() {
    if (!adsEnabled) return;
    engine::adNetwork(world()).loadRewarded(
        vexoRewadedAdId, engine::AdRequest{},
        [self = engine::Ref<AdsManager>(this)](std::shared_ptr<engine::FullScreenAd> ad, std::optional<engine::AdError> error) {
            if (!self) return;
            if (error) {
                engine::Debug::logError("Rewarded ad failed to load an ad with error : " + error->describe());
                self->note("ad failed to load: rewarded");
                return;
            }
            if (!ad) {
                engine::Debug::logError("Unexpected error: Rewarded load event fired with null ad and null error.");
                return;
            }
            engine::Debug::log("Rewarded ad loaded with response : " + ad->responseInfo().describe());
            self->note("ad loaded: rewarded");
            // Replaces the ad held before. Until a new load succeeds the earlier one stays, and it
            // can still be shown if the network allows it.
            self->VexoRewardVideo = ad;
            attachFullScreenLogs(*ad, "Rewarded ad");
            ad->onFullScreenOpened.add([self] {
                if (self) self->note("ad shown: rewarded");
            });
            ad->onFullScreenClosed.add([self] {
                if (self) self->note("ad closed: rewarded");
            });
        });
}

// Covers the screen while the ad loads, for a fixed time however soon it arrives. An ad that lands
// after 3 s is shown at 5 s, and the overlay goes at about 5.05 s. One that lands after 6 s misses
// the test and stays stored for a later call.
engine::Routine AdsManager::RewardedWait() {
    setActive(Adsreward.get(), true);
    co_await engine::realtimeSeconds(5.0f);
    if (VexoRewardVideo && VexoRewardVideo->canShow()) ShowVexoRewardAds();
    // The overlay outlasts the show call by a moment, and it is taken down whether or not an ad
    // was shown.
    co_await engine::realtimeSeconds(0.05f);
    setActive(Adsreward.get(), false);
}

void AdsManager::ShowVexoRewardAds() {
    if (!adsEnabled || !VexoRewardVideo || !VexoRewardVideo->canShow()) return;
    // The reward is paid from this callback alone; closing the ad only writes a note. The log line
    // needs no manager, so it comes before the check.
    VexoRewardVideo->show([self = engine::Ref<AdsManager>(this)](const engine::Reward& reward) {
        engine::Debug::log(fmt::format("Rewarded ad granted a reward: {} {}", reward.amount, reward.type));
        if (!self) return;
        self->note(fmt::format("reward paid: {} {}", reward.amount, reward.type));
        if (!self->OnUserEarnedReward.empty()) self->OnUserEarnedReward.invoke();
    });
}

// ---------------------------------------------------------------- app-open ad

void AdsManager::DestroyAppOpenAd() {
    // Having no ad is a normal case, which lets loading and onDestroy call it without checking
    // first.
    if (!_appOpenAd) return;
    engine::Debug::log("Destroying app open ad.");
    _appOpenAd->destroy();
    _appOpenAd.reset();
}

// Drops the current ad before asking for another, so no app-open ad is ready from here until the
// new load lands.
void AdsManager::LoadAppOpenAd() {
    if (!adsEnabled) return;
    DestroyAppOpenAd();
    engine::adNetwork(world()).loadAppOpen(
        appOpenId, engine::AdRequest{},
        [self = engine::Ref<AdsManager>(this)](std::shared_ptr<engine::FullScreenAd> ad, std::optional<engine::AdError> error) {
            if (!self) return;
            if (error) {
                engine::Debug::logError("App open ad failed to load an ad with error : " + error->describe());
                self->note("ad failed to load: app open");
                return;
            }
            if (!ad) {
                engine::Debug::logError("Unexpected error: App open ad load event fired with  null ad and null error.");
                return;
            }
            engine::Debug::log("App open ad loaded with response : " + ad->responseInfo().describe());
            self->note("ad loaded: app open");
            // A load that lands after a newer one began replaces nothing it should not: the newest wins.
            if (self->_appOpenAd && self->_appOpenAd != ad) self->DestroyAppOpenAd();
            self->_appOpenAd = ad;
            // The lifetime counts from the moment the ad landed, not from the request, so a slow
            // load does not shorten it.
            self->_expireTime = engine::application(self->world()).now() + TIMEOUT;
            attachFullScreenLogs(*ad, "App open ad");
            ad->onFullScreenOpened.add([self] {
                if (self) self->note("ad shown: app open");
            });
            ad->onFullScreenClosed.add([self] {
                if (self) self->note("ad closed: app open");
            });
        });
}

// The ad must exist, be showable and be younger than its limit. If it landed at time 100, it is
// ready while the clock is below 100 + TIMEOUT and no longer at exactly that time.
bool AdsManager::AppOpenReady() const {
    return _appOpenAd && _appOpenAd->canShow() && engine::application(world()).now() < _expireTime;
}

// Begins a fresh load, which discards an ad loaded earlier, such as the one from start. Calling
// ShowAdIfAvailable instead uses the ad already held.
void AdsManager::ShowAppOpen() {
    if (!adsEnabled) return;
    LoadAppOpenAd();
    startCoroutine(AppOpenWait());
}

// The same fixed wait as for rewarded ads, with an overlay of its own: up at 0 s, the ad shown at
// 5 s if it is ready, the overlay down about 0.05 s later.
engine::Routine AdsManager::AppOpenWait() {
    setActive(Adsfeature.get(), true);
    co_await engine::realtimeSeconds(5.0f);
    if (AppOpenReady()) ShowAdIfAvailable();
    co_await engine::realtimeSeconds(0.05f);
    setActive(Adsfeature.get(), false);
}

// Tests readiness itself, because it can also be called by name without the routine's check; an ad
// that is absent or expired is logged and not shown.
void AdsManager::ShowAdIfAvailable() {
    if (AppOpenReady()) {
        engine::Debug::log("Showing app open ad.");
        _appOpenAd->show();
    } else {
        engine::Debug::logError("App open ad is not ready yet.");
    }
}

// ---------------------------------------------------------------- banners

void AdsManager::TopAdeptiveBanner() {
    if (!adsEnabled) return;
    // Both top banners share one member, so the one on screen is destroyed before the other takes
    // its place.
    DestoryBanner();
    engine::AdNetwork& network = engine::adNetwork(world());
    const std::string unit = adsIds->TestAds ? std::string(engine::test_ads::BannerUnit) : adsIds->vexoAdeptiveBannerID;
    // The size is worked out from the screen width the network reports, unlike the fixed size of
    // the plain banner.
    bannerView = network.createBanner(unit, engine::AdSize::anchoredAdaptive(network.screenWidth()), adeptiveBanneradPosition);
    attachBannerLogs(*bannerView);
    // Added before the load is requested, so the event finds its handler however soon it fires.
    bannerView->onLoaded.add([self = engine::Ref<AdsManager>(this)] {
        if (self) self->note("ad loaded: adaptive banner");
    });
    bannerView->load(engine::AdRequest{});
    // The background takes its size from the banner itself, so the banner has to exist first.
    // Offline, the background is left alone.
    if (reachable(world()) && bannerBGScript) bannerBGScript->SetAdaptivBannerSize(bannerView);
}

void AdsManager::TopBannerVexo() {
    if (!adsEnabled) return;
    DestoryBanner();
    bannerView = engine::adNetwork(world()).createBanner(vexoBannerID, engine::AdSize::banner(), smallBanneradPosition);
    attachBannerLogs(*bannerView);
    bannerView->onLoaded.add([self = engine::Ref<AdsManager>(this)] {
        if (self) self->note("ad loaded: banner");
    });
    // The plain banner has a fixed size, so its background can be set before the load and without
    // the banner object.
    if (reachable(world()) && bannerBGScript) bannerBGScript->SetDefaultBannerSize();
    bannerView->load(engine::AdRequest{});
}

void AdsManager::RequestBanner(engine::AdSize size, engine::AdPosition position) {
    if (!adsEnabled) return;
    // Only the standard banner size uses the small banner's id; every other size, the medium
    // rectangle among them, uses the big banner's.
    const std::string& unit = size == engine::AdSize::banner() ? vexoBannerID : vexoBigBannerID;
    engine::Debug::log(
        fmt::format("Requesting banner {} of size {} at {}", unit, size.describe(), engine::adPositionName(position)));
    bannerView = engine::adNetwork(world()).createBanner(unit, size, position);
    attachBannerLogs(*bannerView);
    bannerView->load(engine::AdRequest{});
}

// Guards on the id itself: an empty one is logged and nothing is created.
void AdsManager::Show_Big_Banner() {
    if (vexoBigBannerID.empty()) {
        engine::Debug::logWarning("The big banner is not requested: there is no unit id (the ad-id asset is missing)");
        return;
    }
    if (reachable(world()) && bannerBGScript) bannerBGScript->SetDefaultNativeSize();
    // Kept in a member of its own, so a big banner can stand beside a top banner and each is
    // destroyed separately.
    bigbannerview = engine::adNetwork(world()).createBanner(vexoBigBannerID, engine::AdSize::mediumRectangle(),
                                                            engine::AdPosition::BottomLeft);
    attachBannerLogs(*bigbannerview);
    bigbannerview->onLoaded.add([self = engine::Ref<AdsManager>(this)] {
        if (self) self->note("ad loaded: big banner");
    });
    bigbannerview->load(engine::AdRequest{});
}

void AdsManager::DestorybIGBanner() {
    if (bigbannerview) {
        bigbannerview->destroy();
        bigbannerview.reset();
    }
    // Cleared even when there is no big banner, since the background is set before the banner is
    // created.
    if (bannerBGScript) bannerBGScript->ClearNative();
}

// The shared member may hold a plain or an adaptive banner, so both kinds of background are
// cleared.
void AdsManager::DestorySmallBanner() {
    DestoryBanner();
    if (bannerBGScript) {
        bannerBGScript->ClearBanner();
        bannerBGScript->ClearAdaptive();
    }
}

// Removes only the banner and leaves its background, because the methods that replace a banner
// call it just before they make the new one. DestorySmallBanner takes both away.
void AdsManager::DestoryBanner() {
    if (!bannerView) return;
    bannerView->destroy();
    bannerView.reset();
}

void AdsManager::OnButtonClick() {
    // Opens the network's own inspector; the result is dropped, so a failure to open leaves no
    // trace here.
    engine::adNetwork(world()).openAdInspector([](std::optional<engine::AdError>) {});
}

// ---------------------------------------------------------------- placements

void RequestInterstitialAd() {
    // Without a manager the request is quietly dropped, so a scene can ask for an ad even when
    // none was created.
    if (AdsManager* m = AdsManager::Instance.get()) m->ShowInterstialAds();
}

// Answers whether the switch is on, not whether an ad appeared: with the switch on and no
// interstitial loaded it still returns true.
bool RequestInterstitialIf(engine::World& world, std::string_view remoteSwitch) {
    const bool on = readRemoteSwitch(world, remoteSwitch);
    if (on) RequestInterstitialAd();
    return on;
}

}  // namespace game
