// The ad manager against a recording ad network: what it requests and when, what it shows after its
// real-time waits, and what it logs.
#include "game/services/AdsManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/core/assets.h"
#include "game/scenes/builders.h"
#include "game/services/AdsIDS.h"
#include "game/services/BannerBgManager.h"
#include "game/services/PlumoInitializer.h"
#include "game/state/scenes.h"
#include "tests/support/service_doubles.h"

namespace game {
namespace {

using engine::AdFormat;
using engine::LogLevel;
using testing::ElementsAre;

// Ad-id asset text with distinct "own/..." units, so that a mixed-up id shows in an assertion. The
// doubled braces are literal ones for fmt, and its true and false are valid JSON as they stand. By
// default the app-open feature is on and interstitials reload.
std::string adIds(bool testAds, bool openApp = true, bool singleRequest = false) {
    return fmt::format(R"({{"TestAds": {}, "OpenApp": {}, "VexoSingelInterstialRequest": {},
        "vexoAapID": "app", "vexoBannerID": "own/banner", "vexoBigBannerID": "own/big",
        "vexoAdeptiveBannerID": "own/adaptive", "vexoIntertestialID": "own/interstitial",
        "vexoRewadedAdId": "own/rewarded", "appOpenID": "own/app-open"}})",
                       testAds, openApp, singleRequest);
}

// Builds managers on demand, because many tests need a different asset, switch or network state
// before start runs. `bg` follows the latest manager built; `paid` counts rewards only after
// rewardedVideoOnScreen() has subscribed.
class AdsManagerTest : public testing_support::ServicesTest {
protected:
    // The manager as a scene would hold it; `ids` replaces the ad-id asset ("" removes it).
    AdsManager* makeManager(const std::optional<std::string>& ids = adIds(false)) {
        // Three cases: no value leaves the catalog untouched, an empty string removes the asset,
        // and other text replaces it.
        if (ids) {
            if (ids->empty())
                engine::AssetCatalog::global().remove("resources/Ad ids.json");
            else
                engine::AssetCatalog::global().add("resources/Ad ids.json", *ids);
        }
        // Lets go of the ids held from an earlier manager. Tests that build several managers with
        // different assets depend on each one seeing its own.
        AdsIDS::instance.reset();
        AdsManager* m = nullptr;
        world->build([&] {
            engine::GameObject* o = world->createObject("AdsManager");
            engine::GameObject* feature = world->createObject("Adsfeature", o);
            // Both panels start hidden, so a test that finds one shown knows the manager did it.
            feature->setActive(false);
            engine::GameObject* reward = world->createObject("Adsreward", o);
            reward->setActive(false);
            bg = world->createObject("BannerBackground", o)->addComponent<BannerBgManager>();
            m = o->addComponent<AdsManager>();
            m->Adsfeature = feature;
            m->Adsreward = reward;
            m->bannerBGScript = bg;
        });
        frames(1);  // start
        frames(1);  // the network's answers to what start asked
        return m;
    }
    // A manager holding the app-open ad the network gave it for its first request.
    struct HoldingAd {
        // The manager keeps the ad in its _appOpenAd; the second pointer lets a test inspect the
        // ad even after the manager has destroyed it.
        AdsManager* manager;
        std::shared_ptr<testing_support::FakeAd> ad;
    };
    HoldingAd managerWithAppOpenAd() {
        AdsManager* m = makeManager();
        // Answers the request that start made by itself. The frame after it lets the manager take
        // the ad in.
        auto ad = ads().fill(AdFormat::AppOpen);
        frames(1);
        return {m, ad};
    }
    // A manager that counts its rewards in `paid`, 5.1 s after it asked for a rewarded video and
    // the network answered with one at once.
    std::shared_ptr<testing_support::FakeAd> rewardedVideoOnScreen() {
        AdsManager* m = makeManager();
        // Subscribes before the request, so no reward can be missed. The callback writes to the
        // fixture, which outlives the manager.
        m->OnUserEarnedReward.add([this] { ++paid; });
        m->ShowRewardedAds();
        auto video = ads().fill(AdFormat::Rewarded);
        // Just past the 5 s wait, at which a video that has loaded is put on screen.
        seconds(5.1);
        return video;
    }
    // Destroys the manager; it is gone once the frame this runs is over.
    void dropManager(AdsManager* m) {
        world->destroy(&m->gameObject());
        frames(1);
    }
    // The panels are usually inactive, so the search has to include such objects. The result is
    // used unchecked: call these two only while a manager from makeManager() exists.
    bool featureShown() { return world->findIncludingInactive("Adsfeature")->activeSelf(); }
    bool rewardShown() { return world->findIncludingInactive("Adsreward")->activeSelf(); }

    BannerBgManager* bg = nullptr;
    int paid = 0;
};

// ---------------------------------------------------------------- identifiers and start

TEST_F(AdsManagerTest, TheTestFlagSwitchesEveryUnitAndAllThreeBannerKindsShareTheTestBannerUnit) {
    struct Case {
        bool testAds;
        std::string interstitial, rewarded, appOpen, adaptive, standard, big;
    };
    // With test ads the three banner kinds collapse into one unit; with own ads each has a
    // different one. Interstitial, rewarded and app-open units stay distinct either way.
    const std::vector<Case> cases{
        {true, "local-test/interstitial", "local-test/rewarded", "local-test/app-open", "local-test/banner",
         "local-test/banner", "local-test/banner"},
        {false, "own/interstitial", "own/rewarded", "own/app-open", "own/adaptive", "own/banner", "own/big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testAds ? "test ads" : "own ads");
        // The fake network records across passes, and ElementsAre below accepts no extra entry, so
        // both lists must start empty.
        ads().loads.clear();
        ads().banners.clear();
        // Start itself asks for the interstitial and the app-open ad. The rewarded video and the
        // banners need the calls below, whose order fixes the banner indices: adaptive, standard,
        // big.
        AdsManager* m = makeManager(adIds(c.testAds));
        m->ShowRewardedAds();
        m->TopAdeptiveBanner();
        m->TopBannerVexo();
        m->Show_Big_Banner();
        EXPECT_THAT(ads().unitsOf(AdFormat::Interstitial), ElementsAre(c.interstitial));
        EXPECT_THAT(ads().unitsOf(AdFormat::AppOpen), ElementsAre(c.appOpen));
        EXPECT_THAT(ads().unitsOf(AdFormat::Rewarded), ElementsAre(c.rewarded));
        ASSERT_EQ(ads().banners.size(), 3u);
        EXPECT_EQ(ads().banners[0]->unitId(), c.adaptive);
        EXPECT_EQ(ads().banners[1]->unitId(), c.standard);
        EXPECT_EQ(ads().banners[2]->unitId(), c.big);
        dropManager(m);
    }
}

TEST_F(AdsManagerTest, AMissingAdIdAssetTurnsEveryAdOff) {
    // The empty string takes the asset out of the catalog.
    AdsManager* m = makeManager("");
    EXPECT_FALSE(m->AdsEnabled());
    EXPECT_TRUE(log.contains(LogLevel::Error, "The ad-id asset \"Ad ids\" is missing"));
    m->ShowInterstialAds();
    m->ShowRewardedAds();
    m->ShowAppOpen();
    m->TopAdeptiveBanner();
    m->TopBannerVexo();
    m->RequestBanner(engine::AdSize::banner(), engine::AdPosition::Top);
    m->Show_Big_Banner();
    // Longer than the 0.2 s and the 5 s waits, so a delayed show or load would have surfaced by
    // now.
    seconds(6.0);
    EXPECT_TRUE(ads().loads.empty());
    EXPECT_TRUE(ads().banners.empty());
    EXPECT_EQ(ads().initializations, 0);
    EXPECT_FALSE(rewardShown());
    EXPECT_FALSE(featureShown());
    // Unlike the silent calls above, this one reports that it has nothing to show, even with ads
    // turned off.
    m->ShowAdIfAvailable();
    EXPECT_TRUE(log.contains(LogLevel::Error, "App open ad is not ready yet."));
}

TEST_F(AdsManagerTest, StartAsksForAnInterstitialAndAnAppOpenAdThenSetsConsentAndInitialises) {
    // Set before the manager exists, because start initialises the network and logs the adapters
    // it finds. Two entries, one of them not ready, give the count of 2 and one line of each
    // level.
    ads().status.adapters = {{"adapter.alpha", engine::AdapterState::Ready, ""},
                             {"adapter.beta", engine::AdapterState::NotReady, ""}};
    makeManager();
    EXPECT_EQ(ads().loadsOf(AdFormat::Interstitial), 1);
    EXPECT_EQ(ads().loadsOf(AdFormat::AppOpen), 1);
    std::vector<std::string> consents;
    for (const auto& c : ads().adapterConsents()) consents.push_back(c.adapter + " " + c.setting + " " + c.value);
    // Each adapter has its own setting name and its own spelling of consent: true, 1 or a word.
    // ElementsAre also pins their order.
    EXPECT_THAT(consents, ElementsAre("adapter.alpha has-user-consent true", "adapter.beta gdpr.consent true",
                                      "adapter.gamma gdpr-consent 1", "adapter.delta gdpr-consent 1",
                                      "adapter.epsilon data-use-consent non-behavioral", "adapter.zeta ccpa-status true"));
    EXPECT_EQ(ads().initializations, 1);
    EXPECT_TRUE(log.contains("#Code001 : Adapter: 2"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "Adapter: adapter.alpha is initialized."));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Adapter: adapter.beta not ready."));
}

TEST_F(AdsManagerTest, WithOpenAppOffTheNetworkIsNotInitialisedAndAReturnToTheForegroundShowsNothing) {
    // The remote switch is on, so only the asset's OpenApp flag can be what keeps the app-open ad
    // away.
    remote().setActive({{"appOpen_Minimize", "Yes"}});
    makeManager(adIds(false, false));
    EXPECT_EQ(ads().loadsOf(AdFormat::Interstitial), 1);
    // OpenApp stops initialisation, consent and the foreground rule, but not the first app-open
    // request.
    EXPECT_EQ(ads().loadsOf(AdFormat::AppOpen), 1);
    EXPECT_EQ(ads().initializations, 0);
    EXPECT_TRUE(ads().adapterConsents().empty());
    auto appOpen = ads().fill(AdFormat::AppOpen);
    ads().notifyAppState(engine::AppState::Background);
    ads().notifyAppState(engine::AppState::Foreground);
    // Outlasts the 5 s wait that a foreground return would start.
    seconds(6.0);
    EXPECT_EQ(ads().loadsOf(AdFormat::AppOpen), 1);
    EXPECT_EQ(appOpen->shows, 0);
    EXPECT_FALSE(featureShown());
}

TEST_F(AdsManagerTest, ALaterManagerReplacesTheInstanceAndEveryManagerSurvivesSceneLoads) {
    AdsManager* first = makeManager();
    EXPECT_EQ(AdsManager::Instance.get(), first);
    EXPECT_TRUE(first->gameObject().survivesSceneLoads());
    // The first manager is still alive here; the newer one takes over the instance all the same.
    AdsManager* second = makeManager();
    EXPECT_EQ(AdsManager::Instance.get(), second);
}

// ---------------------------------------------------------------- interstitial

TEST_F(AdsManagerTest, AClosedInterstitialIsReloadedUnlessTheAssetAsksForASingleRequest) {
    // After the close the total is 2 when reloading, start's request plus one more, and stays at 1
    // with the single-request flag.
    for (bool single : {false, true}) {
        SCOPED_TRACE(single ? "single request" : "reload");
        ads().loads.clear();
        AdsManager* m = makeManager(adIds(false, true, single));
        auto ad = ads().fill(AdFormat::Interstitial);
        frames(1);
        EXPECT_TRUE(log.contains("Interstitial ad loaded with response : "));
        m->ShowInterstialAds();
        seconds(0.3);
        ASSERT_TRUE(ad->shown);
        // Showing the ad requests nothing; the next load is tied to the close.
        EXPECT_EQ(ads().loadsOf(AdFormat::Interstitial), 1);
        ad->close();
        frames(1);
        EXPECT_EQ(ads().loadsOf(AdFormat::Interstitial), single ? 1 : 2);
        dropManager(m);
    }
}

TEST_F(AdsManagerTest, AnInterstitialIsShownAfterPointTwoSecondsOfRealTimeWhilePaused) {
    AdsManager* m = makeManager();
    auto ad = ads().fill(AdFormat::Interstitial);
    frames(1);
    // With game time stopped, a wait measured in scaled time would never end.
    world->time().timeScale = 0.0f;
    m->ShowInterstialAds();
    // 0.15 s is short of the 0.2 s wait; with the next 0.1 s the total is 0.25 s and the ad must
    // be up.
    seconds(0.15);
    EXPECT_FALSE(ad->shown);
    seconds(0.1);
    EXPECT_TRUE(ad->shown);
    EXPECT_TRUE(transcriptHas("ad shown: interstitial"));
}

TEST_F(AdsManagerTest, AskingForAnInterstitialWithNoneLoadedDoesNothing) {
    AdsManager* m = makeManager();
    m->ShowInterstialAds();
    // The free function is a second way to ask for an interstitial and has to behave the same.
    RequestInterstitialAd();
    auto late = ads().fill(AdFormat::Interstitial);  // arrives after the requests
    // Neither request is remembered: the ad has arrived, and a full second passes without it being
    // shown.
    seconds(1.0);
    EXPECT_EQ(late->shows, 0);
}

TEST_F(AdsManagerTest, LoadFailuresAreLoggedAndNeverRetried) {
    struct Case {
        AdFormat format;
        bool neither;
        std::string line;
    };
    // Each format is tried with a real error and with a callback that carries neither ad nor
    // error. The texts are compared as logged, double space included.
    const std::vector<Case> cases{
        {AdFormat::Interstitial, false, "Interstitial ad failed to load an ad with error : code 3: No fill."},
        {AdFormat::Interstitial, true, "Unexpected error: Interstitial load event fired with null ad and null error."},
        {AdFormat::Rewarded, false, "Rewarded ad failed to load an ad with error : code 3: No fill."},
        {AdFormat::Rewarded, true, "Unexpected error: Rewarded load event fired with null ad and null error."},
        {AdFormat::AppOpen, false, "App open ad failed to load an ad with error : code 3: No fill."},
        {AdFormat::AppOpen, true, "Unexpected error: App open ad load event fired with  null ad and null error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Earlier cases log too; clearing makes sure the expected line comes from this one.
        log.clear();
        ads().loads.clear();
        AdsManager* m = makeManager();
        // Start requests the other two formats by itself, but a rewarded video is requested only
        // when asked for.
        if (c.format == AdFormat::Rewarded) m->ShowRewardedAds();
        // Taken before the answer. An unchanged count 6 s later shows that the failure led to no
        // new request.
        const int asked = ads().loadsOf(c.format);
        if (c.neither)
            ads().answerNeither(c.format);
        else
            ads().fail(c.format);
        seconds(6.0);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.line));
        EXPECT_EQ(ads().loadsOf(c.format), asked);
        dropManager(m);
    }
}

// ---------------------------------------------------------------- rewarded video

TEST_F(AdsManagerTest, AVideoThatLoadsAfterFiveSecondsIsNotShownButWaitsForTheNextRequest) {
    AdsManager* m = makeManager();
    // Pausing the game shows that the wait and the hiding of the panel run on real time.
    world->time().timeScale = 0.0f;
    m->ShowRewardedAds();
    EXPECT_TRUE(rewardShown());
    const double asked = world->time().unscaledTime;
    // Negative means the panel has not been seen hidden yet, so only the first such frame is
    // recorded.
    double hiddenAt = -1.0;
    std::shared_ptr<testing_support::FakeAd> late;
    while (world->time().unscaledTime - asked < 7.0) {
        frames(1);
        if (hiddenAt < 0.0 && !rewardShown()) hiddenAt = world->time().unscaledTime - asked;
        // The video arrives at 6 s, after the 5 s mark has passed and the panel has gone.
        if (!late && world->time().unscaledTime - asked >= 6.0) late = ads().fill(AdFormat::Rewarded);
    }
    // Two frames of tolerance at 60 per second, about 0.033 s: anything from roughly 5.017 to
    // 5.083 s passes.
    EXPECT_NEAR(hiddenAt, 5.05, 2.0 / 60.0);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->shows, 0);
    ASSERT_EQ(m->VexoRewardVideo, late) << "the late video is held";

    m->ShowRewardedAds();  // its own load never answers; the held video is shown at its 5 s mark
    // 4.9 s is still before the mark, and the further 0.2 s makes 5.1 s, just after it.
    seconds(4.9);
    EXPECT_EQ(late->shows, 0);
    seconds(0.2);
    EXPECT_EQ(late->shows, 1);
}

TEST_F(AdsManagerTest, AVideoWatchedToItsEndPaysOnceAndTellsTheSubscribers) {
    auto video = rewardedVideoOnScreen();
    ASSERT_TRUE(video->shown);
    // Being on screen earns nothing yet; only watching to the end does.
    EXPECT_EQ(paid, 0);
    video->watchToEnd();
    // A second frame gives a repeated payment the chance to show up before the count is checked.
    frames(2);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(log.contains("Rewarded ad granted a reward: 10 coins"));
    EXPECT_TRUE(transcriptHas("reward paid: 10 coins"));
    EXPECT_TRUE(log.contains("Rewarded ad full screen content closed."));
}

TEST_F(AdsManagerTest, AVideoClosedBeforeItsEndPaysNothing) {
    auto video = rewardedVideoOnScreen();
    // The same steps as a full viewing except for how it ends, so the missing reward comes from
    // the early close.
    video->close();
    frames(2);
    EXPECT_EQ(paid, 0);
}

TEST_F(AdsManagerTest, WithoutANetworkARewardedRequestDoesNothing) {
    AdsManager* m = makeManager();
    // Cut only after the manager has started, so the check concerns the rewarded request alone.
    // Not even the waiting panel may appear.
    device().reachable = false;
    m->ShowRewardedAds();
    frames(1);
    EXPECT_EQ(ads().loadsOf(AdFormat::Rewarded), 0);
    EXPECT_FALSE(rewardShown());
}

// ---------------------------------------------------------------- app-open ad

TEST_F(AdsManagerTest, AnAppOpenAdIsShownWithinFourHoursOfItsLoadAndNotAfter) {
    struct Case {
        std::chrono::seconds age;
        bool shown;
    };
    // The limit is exclusive: one second short of four hours still shows, exactly four hours is
    // already too old.
    for (const Case& c : {Case{std::chrono::hours(4) - std::chrono::seconds(1), true}, Case{std::chrono::hours(4), false},
                          Case{std::chrono::hours(30), false}}) {
        SCOPED_TRACE(c.age.count());
        log.clear();
        ads().loads.clear();
        auto [m, ad] = managerWithAppOpenAd();
        // Moves the app's clock on after the ad was loaded, which ages the ad without running
        // hours of frames.
        app().clock += c.age;
        m->ShowAdIfAvailable();
        // Read without running a frame, because ShowAdIfAvailable() shows at once, with none of
        // the 5 s wait of a foreground return.
        EXPECT_EQ(ad->shown, c.shown);
        EXPECT_EQ(log.contains(LogLevel::Info, "Showing app open ad."), c.shown);
        EXPECT_EQ(log.contains(LogLevel::Error, "App open ad is not ready yet."), !c.shown);
        dropManager(m);
    }
}

TEST_F(AdsManagerTest, ReturningToTheForegroundWithTheSwitchOnLoadsWaitsAndShowsAnAppOpenAd) {
    remote().setActive({{"appOpen_Minimize", "Yes"}});
    auto [m, first] = managerWithAppOpenAd();
    ASSERT_EQ(m->_appOpenAd, first);
    ads().notifyAppState(engine::AppState::Foreground);
    frames(1);
    // The held ad was fresh enough to show, but a return discards it and loads another. That makes
    // two loads: start's and this one.
    EXPECT_TRUE(first->destroyed);
    EXPECT_TRUE(log.contains("Destroying app open ad."));
    EXPECT_EQ(ads().loadsOf(AdFormat::AppOpen), 2);
    EXPECT_TRUE(featureShown());
    auto fresh = ads().fill(AdFormat::AppOpen);
    // With the frame above this is about 4.82 s after the notice, still within the 5 s wait. The
    // next 0.3 s passes the mark, and the panel is gone shortly after the ad opens.
    seconds(4.8);
    EXPECT_FALSE(fresh->shown);
    seconds(0.3);
    EXPECT_TRUE(fresh->shown);
    EXPECT_TRUE(log.contains("Showing app open ad."));
    seconds(0.1);
    EXPECT_FALSE(featureShown());
}

TEST_F(AdsManagerTest, TheForegroundRuleActsOnlyOnAForegroundNoticeWithANetworkAndTheSwitchOn) {
    struct Case {
        const char* name;
        engine::AppState state;
        std::map<std::string, std::string> values;
        bool reachable;
    };
    // Each row spoils one condition and keeps the others met, so a failing row names the check
    // that was lost. A missing or unreadable switch counts as off.
    const std::vector<Case> cases{
        {"background", engine::AppState::Background, {{"appOpen_Minimize", "Yes"}}, true},
        {"switch off", engine::AppState::Foreground, {{"appOpen_Minimize", "off"}}, true},
        {"switch not fetched", engine::AppState::Foreground, {}, true},
        {"switch unreadable", engine::AppState::Foreground, {{"appOpen_Minimize", "sometimes"}}, true},
        {"no network", engine::AppState::Foreground, {{"appOpen_Minimize", "Yes"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads().loads.clear();
        remote().setActive(c.values);
        // Set before the manager starts. In the "no network" row start still makes its app-open
        // request, which is why that row expects one load as well.
        device().reachable = c.reachable;
        AdsManager* m = makeManager();
        ads().notifyAppState(c.state);
        frames(2);
        // The one load is start's own; the notice must add none.
        EXPECT_EQ(ads().loadsOf(AdFormat::AppOpen), 1);
        EXPECT_FALSE(featureShown());
        dropManager(m);
    }
}

TEST_F(AdsManagerTest, ADestroyedManagerDestroysItsAppOpenAdAndStopsListening) {
    remote().setActive({{"appOpen_Minimize", "Yes"}});
    auto [m, ad] = managerWithAppOpenAd();
    dropManager(m);
    EXPECT_TRUE(ad->destroyed);
    // A subscription left behind would call into a manager that no longer exists at the next
    // change of app state.
    EXPECT_TRUE(ads().onAppStateChanged.empty());
    // The instance empties itself along with the manager, so callers can test it before use.
    EXPECT_FALSE(AdsManager::Instance);
}

// ---------------------------------------------------------------- banners

TEST_F(AdsManagerTest, AStandardOrAdaptiveBannerReplacesTheTrackedOneAndSizesTheBackground) {
    AdsManager* m = makeManager();
    m->TopAdeptiveBanner();
    auto adaptive = ads().banners.back();
    EXPECT_EQ(adaptive->size().kind, engine::AdSize::Kind::AnchoredAdaptive);
    EXPECT_EQ(adaptive->position(), engine::AdPosition::Top);
    // The adaptive banner spans the whole 1280 wide screen, and its height is taken from the
    // banner itself.
    EXPECT_EQ(bg->adaptiveBannerWidht, 1280);
    EXPECT_EQ(bg->adaptiveBannerHeight, adaptive->heightOnScreen());
    frames(1);
    EXPECT_TRUE(log.contains("Banner view loaded an ad with response : "));

    // Standard and adaptive banners share one tracked slot, so asking for either destroys the
    // other.
    m->TopBannerVexo();
    EXPECT_TRUE(adaptive->destroyed());
    EXPECT_EQ(bg->bannerWidht, 320);
    EXPECT_EQ(bg->bannerHeight, 50);

    // RequestBanner() only moves the tracking on to the new banner. The size picks the unit here
    // too: a medium rectangle uses the big banner's.
    m->RequestBanner(engine::AdSize::mediumRectangle(), engine::AdPosition::Center);
    EXPECT_FALSE(ads().banners[1]->destroyed()) << "a requested banner does not destroy the one before";
    EXPECT_EQ(ads().banners[2]->unitId(), "own/big");
    EXPECT_TRUE(log.contains("Requesting banner own/big of size medium rectangle 300x250 at centre"));

    // Destroys the tracked banner, here the one at index 2, and clears both the standard and the
    // adaptive slot of the background.
    m->DestorySmallBanner();
    EXPECT_TRUE(ads().banners[2]->destroyed());
    EXPECT_EQ(bg->bannerWidht, 0);
    EXPECT_TRUE(bg->bannerTexture.empty());
    EXPECT_EQ(bg->adaptiveBannerWidht, 0);
}

TEST_F(AdsManagerTest, TheBigBannerIsAMediumRectangleAtTheBottomLeftWhateverThePositionRecorded) {
    AdsManager* m = makeManager();
    // Recorded on the manager, but Show_Big_Banner() does not read it for placement.
    m->bigBanneradPosition = engine::AdPosition::TopRight;
    m->Show_Big_Banner();
    ASSERT_EQ(ads().banners.size(), 1u);
    EXPECT_EQ(ads().banners[0]->size(), engine::AdSize::mediumRectangle());
    EXPECT_EQ(ads().banners[0]->position(), engine::AdPosition::BottomLeft);
    EXPECT_EQ(bg->nativeWidht, 300);
    m->DestorybIGBanner();
    EXPECT_TRUE(ads().banners[0]->destroyed());
    EXPECT_EQ(bg->nativeWidht, 0);
    // The handle is emptied as well as the banner destroyed, so a later check does not take it for
    // a live one.
    EXPECT_FALSE(m->bigbannerview);
}

TEST_F(AdsManagerTest, WithoutANetworkTheBackgroundIsNotSized) {
    AdsManager* m = makeManager();
    // The banners are still created without a network; only the background is left unsized, so no
    // empty frame is drawn.
    device().reachable = false;
    m->TopAdeptiveBanner();
    m->Show_Big_Banner();
    EXPECT_EQ(ads().banners.size(), 2u);
    EXPECT_EQ(bg->adaptiveBannerWidht, 0);
    EXPECT_EQ(bg->nativeWidht, 0);
}

TEST_F(AdsManagerTest, TheInspectorButtonOpensTheNetworksInspector) {
    AdsManager* m = makeManager();
    // Goes through the operation table by name, the way a scene's button does, so the registration
    // is tested along with the call.
    EXPECT_TRUE(m->callOperation("OnButtonClick"));
    EXPECT_EQ(ads().inspectorOpenings, 1);
}

// ---------------------------------------------------------------- the start-up scene

TEST_F(AdsManagerTest, TheStartUpSceneMakesAManagerAndAnInitializerThatOutliveTheNextScene) {
    scenes::registerAll(*world);
    // Uses the real scene in place of makeManager(), so the wiring checked below is the scene
    // builder's own.
    world->loadSceneNow(scenes::Adsinitialization);
    frames(2);
    AdsManager* m = AdsManager::Instance.get();
    ASSERT_TRUE(m);
    ASSERT_TRUE(PlumoInitializer::instance);
    EXPECT_EQ(ads().loadsOf(AdFormat::Interstitial), 1);

    world->loadSceneNow(scenes::MainMenu);
    frames(1);
    EXPECT_EQ(AdsManager::Instance.get(), m);
    EXPECT_TRUE(PlumoInitializer::instance);
    // The children have to survive with the manager, or these references would be empty after the
    // change of scene.
    ASSERT_TRUE(m->Adsreward);
    ASSERT_TRUE(m->bannerBGScript);
    // Using the panel in the new scene shows that the reference leads to a working object; it
    // appears within the call.
    m->ShowRewardedAds();
    EXPECT_TRUE(m->Adsreward->activeSelf());
}

}  // namespace
}  // namespace game
