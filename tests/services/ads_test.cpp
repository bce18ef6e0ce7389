// The local ad network: latency and fill per format, the published test units, full-screen ads
// that close and pay only when watched to the end, banners, consent and app-state notices.
#include "engine/services/local_ad_network.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/world_fixture.h"

namespace engine {
namespace {

// Runs the network against the test world's clock, so load times and ad lengths pass by running
// frames and not by waiting.
class LocalAdsTest : public testing_support::WorldTest {
protected:
    // Installs a network with the given settings and returns it. The reference outlasts the local
    // pointer because the ads system holds the network from then on.
    LocalAdNetwork& use(LocalAdNetworkSettings s = {}) {
        auto n = std::make_shared<LocalAdNetwork>(s, mainThreadPoster(*world));
        world->system<AdsSystem>().install(n);
        return *n;
    }

    // The answer to one load. `answered` is kept apart from `ad` and `error` so that a test can
    // tell "no answer yet" from either result, and `at` stays -1 until then.
    struct Loaded {
        std::shared_ptr<FullScreenAd> ad;
        std::optional<AdError> error;
        bool answered = false;
        double at = -1.0;
    };
    std::shared_ptr<Loaded> load(AdNetwork& n, AdFormat format, std::string unit) {
        auto out = std::make_shared<Loaded>();
        // The callback shares ownership of the result, because the answer comes frames after
        // load() has returned.
        n.loadFullScreen(format, std::move(unit), AdRequest{}, [this, out](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> e) {
            out->ad = std::move(ad);
            out->error = std::move(e);
            out->answered = true;
            out->at = world->time().unscaledTime;
        });
        return out;
    }
    // Subscribes to an ad's events, writing "opened", "closed", "failed", "paid" into `journal`.
    void watch(FullScreenAd& ad) {
        // Subscribe before show(), or the first events are missed. Events of each watched ad go
        // into the one journal, without saying which ad they came from.
        ad.onFullScreenOpened.add([this] { journal.push_back("opened"); });
        ad.onFullScreenClosed.add([this] { journal.push_back("closed"); });
        ad.onFullScreenFailed.add([this](const AdError& e) { journal.push_back("failed: " + e.message); });
        ad.onPaid.add([this](const AdValue& v) { journal.push_back("paid " + v.currencyCode); });
    }
};

TEST_F(LocalAdsTest, EachFormatLoadsAfterItsLatencyOnTheMainThread) {
    LocalAdNetworkSettings s;
    s.interstitial.loadSeconds = 0.5;
    s.rewarded.loadSeconds = 2.0;
    LocalAdNetwork& n = use(s);
    auto inter = load(n, AdFormat::Interstitial, "wrestle/interstitial");
    auto rewarded = load(n, AdFormat::Rewarded, "wrestle/rewarded");
    seconds(0.45);
    EXPECT_FALSE(inter->answered);
    seconds(0.1);
    ASSERT_TRUE(inter->answered);
    EXPECT_TRUE(inter->ad && inter->ad->canShow());
    EXPECT_FALSE(rewarded->answered);
    seconds(1.5);
    EXPECT_TRUE(rewarded->answered);
    // Answers arrive on a frame, not at the exact moment, hence the tolerance.
    EXPECT_NEAR(rewarded->at, 2.0, 0.05);
    EXPECT_THAT(n.loadRequests(), testing::ElementsAre("interstitial wrestle/interstitial", "rewarded wrestle/rewarded"));
}

// A fill of 0 refuses the game's own unit, while the published test unit loads all the same. An
// empty unit and a test unit of another format fail with messages of their own, so a set-up
// mistake isn't taken for a lack of ads.
TEST_F(LocalAdsTest, NoFillFailsAGamesOwnUnitButTestUnitsAlwaysFill) {
    LocalAdNetworkSettings s;
    s.interstitial.fill = 0.0;
    LocalAdNetwork& n = use(s);
    auto own = load(n, AdFormat::Interstitial, "wrestle/interstitial");
    auto test = load(n, AdFormat::Interstitial, std::string(test_ads::InterstitialUnit));
    auto empty = load(n, AdFormat::Interstitial, "");
    auto wrong = load(n, AdFormat::Rewarded, std::string(test_ads::BannerUnit));
    seconds(1.0);
    ASSERT_TRUE(own->error);
    EXPECT_EQ(own->error->describe(), "code 3: No fill.");
    EXPECT_FALSE(own->ad);
    EXPECT_TRUE(test->ad);
    ASSERT_TRUE(empty->error);
    EXPECT_THAT(empty->error->message, testing::HasSubstr("empty"));
    ASSERT_TRUE(wrong->error);
    EXPECT_THAT(wrong->error->message, testing::HasSubstr("test unit for banner ads"));
}

// The ad runs for 3 s: a little over 2.8 s after show() it is still open, and 0.3 s later it has
// closed. Showing it again reports a failure through the event and opens nothing.
TEST_F(LocalAdsTest, AShownAdClosesByItselfAfterItsLengthAndCannotBeShownTwice) {
    LocalAdNetworkSettings s;
    s.interstitial.showSeconds = 3.0;
    LocalAdNetwork& n = use(s);
    auto l = load(n, AdFormat::Interstitial, "wrestle/interstitial");
    seconds(1.0);
    watch(*l->ad);
    l->ad->show();
    frames(2);
    // Payment is reported when the ad opens, not when it closes.
    EXPECT_THAT(journal, testing::ElementsAre("opened", "paid USD"));
    ASSERT_TRUE(n.onScreen());
    EXPECT_FALSE(l->ad->canShow());
    seconds(2.8);
    EXPECT_THAT(journal, testing::Not(testing::Contains("closed")));
    seconds(0.3);
    EXPECT_THAT(journal, testing::Contains("closed"));
    EXPECT_FALSE(n.onScreen());
    l->ad->show();
    frames(2);
    EXPECT_EQ(journal.back(), "failed: The ad was already shown or destroyed.");
}

// The first ad is closed after 5 of its 10 s. The further 6 s carry the clock past the moment it
// would have paid, which shows that closing cancels the reward. The second is left running for
// 10.1 s and pays.
TEST_F(LocalAdsTest, ARewardedAdPaysOnlyWhenWatchedToItsEnd) {
    LocalAdNetworkSettings s;
    // With auto-close off, reaching the end and closing are separate steps, so the reward can be
    // seen while the ad is still up.
    s.autoClose = false;
    s.rewarded.showSeconds = 10.0;
    LocalAdNetwork& n = use(s);
    auto first = load(n, AdFormat::Rewarded, "wrestle/rewarded");
    auto second = load(n, AdFormat::Rewarded, "wrestle/rewarded");
    seconds(1.0);
    std::vector<std::string> rewards;
    first->ad->show([&](const Reward& r) { rewards.push_back(r.type); });
    seconds(5.0);
    n.closeOnScreen();  // the player gives up half way
    seconds(6.0);
    EXPECT_TRUE(rewards.empty());

    second->ad->show([&](const Reward& r) { rewards.push_back(r.type); });
    seconds(10.1);
    EXPECT_THAT(rewards, testing::ElementsAre("coins"));
    EXPECT_TRUE(n.onScreen()) << "without auto-close the player closes it";
    n.closeOnScreen();
    EXPECT_FALSE(n.onScreen());
}

// Being loaded is not enough: while `a` is up, `b` reports that it can't be shown.
TEST_F(LocalAdsTest, OnlyOneFullScreenAdIsOnScreenAtATime) {
    LocalAdNetwork& n = use();
    auto a = load(n, AdFormat::Interstitial, "wrestle/interstitial");
    auto b = load(n, AdFormat::AppOpen, "wrestle/app-open");
    seconds(1.0);
    a->ad->show();
    frames(1);
    EXPECT_FALSE(b->ad->canShow());
    // Only `b` is watched, so the journal would show an "opened" if it had been displayed in spite
    // of the failure.
    watch(*b->ad);
    b->ad->show();
    frames(2);
    EXPECT_THAT(journal, testing::ElementsAre("failed: Another ad is on screen."));
}

// A banner needs no show call: it appears when its load ends and leaves as soon as it is
// destroyed.
TEST_F(LocalAdsTest, BannersShowOnceLoadedAndGoWhenDestroyed) {
    LocalAdNetwork& n = use();
    auto adaptive = n.createBanner("wrestle/adaptive-banner", AdSize::anchoredAdaptive(n.screenWidth()), AdPosition::Top);
    auto smart = n.createBanner("wrestle/banner", AdSize::smartBanner(), AdPosition::Bottom);
    int loaded = 0;
    adaptive->onLoaded.add([&] { ++loaded; });
    adaptive->load({});
    smart->load({});
    // load() only asks; nothing may be on screen before the latency has passed.
    EXPECT_TRUE(n.bannersOnScreen().empty());
    seconds(0.6);
    EXPECT_EQ(loaded, 1);
    ASSERT_EQ(n.bannersOnScreen().size(), 2u);
    // Banners are listed in the order they were made, so index 0 is the adaptive one, as wide as
    // the screen. Once it is destroyed the smart banner moves to index 0, which the Bottom
    // position confirms.
    EXPECT_EQ(n.bannersOnScreen()[0].width, 1280);
    EXPECT_EQ(n.bannersOnScreen()[0].height, 90);
    EXPECT_EQ(smart->widthOnScreen(), 1280);
    adaptive->destroy();
    ASSERT_EQ(n.bannersOnScreen().size(), 1u);
    EXPECT_EQ(n.bannersOnScreen()[0].position, AdPosition::Bottom);

    auto gone = n.createBanner("wrestle/banner", AdSize::banner(), AdPosition::Top);
    gone->onLoaded.add([&] { ++loaded; });
    gone->load({});
    // Destroyed before its answer is due. The count stays at the 1 from the adaptive banner, as a
    // late callback must not reach a banner the game has given up.
    gone->destroy();
    seconds(1.0);
    EXPECT_EQ(loaded, 1) << "a banner destroyed while loading reports nothing";
}

// An adapter that is switched off still appears in the report, as NotReady, so the list keeps its
// full length and order. Initialisation itself succeeds with one adapter missing.
TEST_F(LocalAdsTest, InitialisationReportsEveryAdapterAndTheOnesSwitchedOff) {
    LocalAdNetworkSettings s;
    s.adaptersNotReady = {"adapter.gamma"};
    LocalAdNetwork& n = use(s);
    std::optional<InitializationStatus> status;
    n.initialize([&](const InitializationStatus& st) { status = st; });
    seconds(0.5);
    ASSERT_TRUE(status);
    ASSERT_EQ(status->adapters.size(), kMediationAdapters.size());
    EXPECT_EQ(status->adapters[2].state, AdapterState::NotReady);
    EXPECT_EQ(status->adapters[0].state, AdapterState::Ready);
}

// The steps build on each other: the update finds that consent is required, then a form can be
// loaded, and only the player's answer to it changes the status to Obtained.
TEST_F(LocalAdsTest, ConsentIsRequiredInTheDebugRegionAndObtainedOnceTheFormIsAnswered) {
    LocalAdNetworkSettings s;
    s.consentFormSeconds = 2.0;
    LocalAdNetwork& n = use(s);
    ConsentRequestParameters eea;
    eea.debugSettings.geography = DebugGeography::EEA;
    bool updated = false;
    // Set only when the update ends without an error, so the assertion below covers both the
    // answer and its success.
    n.requestConsentInfoUpdate(eea, [&](std::optional<FormError> e) { updated = !e; });
    seconds(0.5);
    ASSERT_TRUE(updated);
    EXPECT_TRUE(n.isConsentFormAvailable());
    EXPECT_EQ(n.consentStatus(), ConsentStatus::Required);

    std::shared_ptr<ConsentForm> form;
    n.loadConsentForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
    seconds(0.5);
    ASSERT_TRUE(form);
    // The outer optional says whether the form has been answered and the inner one holds an error,
    // if there was one. A form closed without trouble is therefore a set outer value around an
    // empty inner one.
    std::optional<std::optional<FormError>> answered;
    form->show([&](std::optional<FormError> e) { answered = e; });
    // Halfway through the form's 2 s it counts as the content on screen; 1.1 s later it has been
    // answered.
    seconds(1.0);
    EXPECT_TRUE(n.onScreen() && n.onScreen()->consentForm);
    seconds(1.1);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(*answered);
    EXPECT_EQ(n.consentStatus(), ConsentStatus::Obtained);
}

// With default parameters no debug region is set and consent isn't required. Loading a form then
// still calls back, with an error and no form, so a caller waiting for the answer isn't left
// hanging.
TEST_F(LocalAdsTest, OutsideTheConsentRegionNoFormLoads) {
    LocalAdNetwork& n = use();
    n.requestConsentInfoUpdate({}, {});
    seconds(0.5);
    EXPECT_EQ(n.consentStatus(), ConsentStatus::NotRequired);
    std::optional<FormError> error;
    n.loadConsentForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError> e) {
        EXPECT_FALSE(f);
        error = e;
    });
    seconds(0.5);
    EXPECT_TRUE(error);
}

// A notice is queued and not delivered inside notifyAppState. Both arrive in the one frame in the
// order sent, and the earlier is not replaced by the later.
TEST_F(LocalAdsTest, AppStateNoticesReachSubscribersOnTheNextFrame) {
    LocalAdNetwork& n = use();
    std::vector<AppState> heard;
    n.onAppStateChanged.add([&](AppState s) { heard.push_back(s); });
    n.notifyAppState(AppState::Background);
    n.notifyAppState(AppState::Foreground);
    EXPECT_TRUE(heard.empty());
    frames(1);
    EXPECT_THAT(heard, testing::ElementsAre(AppState::Background, AppState::Foreground));
}

// Both kinds of setting go into one list, with the value kept as text, so NonBehavioral is read
// back as "non-behavioral" at index 1.
TEST_F(LocalAdsTest, AdapterConsentSettingsAreKeptInTheOrderGiven) {
    LocalAdNetwork& n = use();
    n.setHasUserConsent("adapter.alpha", true);
    n.setDataUseConsent("adapter.epsilon", DataUseConsent::NonBehavioral);
    ASSERT_EQ(n.adapterConsents().size(), 2u);
    EXPECT_EQ(n.adapterConsents()[1].value, "non-behavioral");
}

}  // namespace
}  // namespace engine
