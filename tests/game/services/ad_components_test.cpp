// The small ad components placed in scenes: the big banner, the revive ad, the banner background,
// the ad test panel and the ad-break holder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/ui/ui.h"
#include "game/services/AdBreaks.h"
#include "game/services/AdsManager.h"
#include "game/services/AdsTest.h"
#include "game/services/BannerBgManager.h"
#include "game/services/ReviveAdController.h"
#include "game/services/VexoBigBannerAd.h"
#include "tests/support/service_doubles.h"

namespace game {
namespace {

using engine::AdFormat;
using engine::AdPosition;
using engine::AdSize;
using engine::LogLevel;

// Ad components on top of the shared services fixture. A test that skips manager() runs in a world
// with no ad manager, which the log-only cases rely on and the revive ad does not mind.
class AdComponentsTest : public testing_support::ServicesTest {
protected:
    // Builds a manager on its own ad ids, with the background already wired to it before its first
    // frame. The asset goes into the catalog first, so that the units seen later are the "own/..."
    // ones.
    AdsManager* manager() {
        engine::AssetCatalog::global().add("resources/Ad ids.json", R"({"TestAds": false, "vexoBannerID": "own/banner",
            "vexoBigBannerID": "own/big", "vexoIntertestialID": "own/interstitial", "vexoRewadedAdId": "own/rewarded",
            "appOpenID": "own/app-open", "vexoAdeptiveBannerID": "own/adaptive"})");
        AdsManager* m = nullptr;
        world->build([&] {
            engine::GameObject* o = world->createObject("AdsManager");
            bg = world->createObject("BannerBackground", o)->addComponent<BannerBgManager>();
            m = o->addComponent<AdsManager>();
            m->bannerBGScript = bg;
        });
        frames(2);
        // Drops the requests the manager makes by itself at start, so that a test's load counts
        // begin at zero.
        ads().loads.clear();
        return m;
    }

    BannerBgManager* bg = nullptr;
};

// ---------------------------------------------------------------- the big banner

TEST_F(AdComponentsTest, TheBigBannerIsThereExactlyWhileItsComponentIsActive) {
    AdsManager* m = manager();
    engine::GameObject* screen = world->createObject("Screen");
    auto* big = screen->addComponent<VexoBigBannerAd>();
    // No frame has run yet: adding the component to an active object is enough to bring the banner
    // up.
    ASSERT_EQ(ads().banners.size(), 1u);
    EXPECT_EQ(ads().banners[0]->unitId(), "own/big");
    EXPECT_EQ(ads().banners[0]->position(), AdPosition::BottomLeft);
    EXPECT_EQ(ads().banners[0]->size(), AdSize::mediumRectangle());
    EXPECT_EQ(m->bigBanneradPosition, AdPosition::BottomLeft);
    EXPECT_EQ(bg->nativeWidht, 300);
    // The instance is read only after a frame, unlike the banner, which is checked before one.
    frames(1);
    EXPECT_EQ(VexoBigBannerAd::instance.get(), big);

    // Deactivating the screen must both destroy the banner and empty the native slot, or the
    // background would go on framing an ad that is gone.
    screen->setActive(false);
    EXPECT_TRUE(ads().banners[0]->destroyed());
    EXPECT_EQ(bg->nativeWidht, 0);
    EXPECT_EQ(bg->nativeHeight, 0);
    EXPECT_TRUE(bg->nativeTexture.empty());

    // Changed while the screen is inactive, so that the next activation picks it up. The fake
    // network keeps destroyed banners in its list, hence the new one is at index 1.
    big->adPosition = AdPosition::TopRight;
    screen->setActive(true);
    ASSERT_EQ(ads().banners.size(), 2u);
    EXPECT_EQ(m->bigBanneradPosition, AdPosition::TopRight) << "recorded";
    EXPECT_EQ(ads().banners[1]->position(), AdPosition::BottomLeft) << "but the big banner stays bottom-left";
}

// BigBanner() puts its ad in the manager's bannerView, the slot of the standard banner, and there
// the chosen position does count: Top is passed on, where activation alone gives bottom-left.
TEST_F(AdComponentsTest, BigBannerRequestsTheChosenSizeIntoTheStandardSlot) {
    struct Case {
        adsize style;
        AdSize size;
        std::string unit;
        std::string line;
    };
    // The unit follows the size: 320x50 asks for "own/banner", while the smart banner and the
    // 300x250 rectangle both ask for "own/big".
    const std::vector<Case> cases{
        {adsize::banner, AdSize::banner(), "own/banner", "VexoBigBannerAd Script banner 320x50"},
        {adsize::smartbanner, AdSize::smartBanner(), "own/big", "VexoBigBannerAd Script smart banner full-width x50"},
        {adsize::bigbanner, AdSize::mediumRectangle(), "own/big", "VexoBigBannerAd Script medium rectangle 300x250"},
    };
    AdsManager* m = manager();
    auto* big = world->createObject("Screen")->addComponent<VexoBigBannerAd>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        big->bannerstyle = c.style;
        big->adPosition = AdPosition::Top;
        big->BigBanner();
        EXPECT_EQ(m->bannerView->size(), c.size);
        EXPECT_EQ(m->bannerView->unitId(), c.unit);
        EXPECT_EQ(m->bannerView->position(), AdPosition::Top);
        EXPECT_TRUE(log.contains(c.line));
    }
    // 7 matches no style. The last row of the table left 300x250 in the size, so that is what must
    // still be there.
    big->bannerstyle = static_cast<adsize>(7);
    big->setBannerSize();
    EXPECT_EQ(big->size, AdSize::mediumRectangle()) << "an unknown style leaves the size as it was";
}

// Activation, an explicit request and deactivation all run here with no manager to reach, and each
// has to get by without creating a banner.
TEST_F(AdComponentsTest, WithoutAnAdManagerTheBigBannerOnlyLogs) {
    engine::GameObject* screen = world->createObject("Screen");
    screen->addComponent<VexoBigBannerAd>()->BigBanner();
    screen->setActive(false);
    EXPECT_TRUE(ads().banners.empty());
    EXPECT_TRUE(log.contains(LogLevel::Error, "there is no ad manager"));
}

// ---------------------------------------------------------------- the revive ad

// The result screen's component, as the revive reward finds it.
class UI : public engine::Component {
public:
    int revived = 0;
    void ReviveAdSuccessful() { ++revived; }
    const engine::OpTable& operations() const override {
        static const engine::OpTable table{engine::op("ReviveAdSuccessful", &UI::ReviveAdSuccessful)};
        return table;
    }
};

TEST_F(AdComponentsTest, TheReviveAdLoadsItsOwnUnitAndItsRewardRevivesThePlayer) {
    auto* ui = world->createObject("UI")->addComponent<UI>();
    auto* revive = world->createObject("Revive")->addComponent<ReviveAdController>();
    revive->LoadAd();
    EXPECT_TRUE(log.contains("Loading rewarded interstitial ad."));
    // No manager and no ad-id asset are set up in this test, so the unit is the controller's own.
    EXPECT_THAT(ads().unitsOf(AdFormat::RewardedInterstitial), testing::ElementsAre("wrestle/revive"));
    auto ad = ads().fill(AdFormat::RewardedInterstitial);
    // The answer to a load is looked for only after a frame has run; the same holds for the
    // opened, closed and reward events below.
    frames(1);
    EXPECT_TRUE(log.contains("Rewarded interstitial ad loaded with response : "));

    revive->ShowAd();
    frames(1);
    EXPECT_TRUE(ad->shown);
    EXPECT_TRUE(log.contains("Rewarded interstitial ad full screen content opened."));
    ad->watchToEnd();
    frames(1);
    EXPECT_EQ(ui->revived, 1);
    EXPECT_TRUE(log.contains("Rewarded interstitial ad full screen content closed."));
    // The count is still the one explicit LoadAd() call. Another revive ad needs another call.
    EXPECT_EQ(ads().loadsOf(AdFormat::RewardedInterstitial), 1) << "not reloaded after it closes";
}

TEST_F(AdComponentsTest, AReviveAdThatIsNotReadyOnlyLogs) {
    auto* revive = world->createObject("Revive")->addComponent<ReviveAdController>();
    // Nothing has been requested yet, so this first call is already the "not ready" case.
    revive->ShowAd();
    revive->LoadAd();
    ads().fail(AdFormat::RewardedInterstitial);
    frames(1);
    revive->ShowAd();
    EXPECT_TRUE(log.contains(LogLevel::Error, "Rewarded interstitial ad failed to load an ad with error : code 3: No fill."));
    // One error for showing before any load, one for the failed load and one for showing after it:
    // 1 + 1 + 1 = 3.
    EXPECT_EQ(log.count(LogLevel::Error), 3);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Rewarded interstitial ad is not ready yet."));

    revive->LoadAd();
    // The network calls back with neither an ad nor an error, which has to be reported apart from
    // an ordinary failure.
    ads().answerNeither(AdFormat::RewardedInterstitial);
    frames(1);
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "Unexpected error: Rewarded interstitial load event fired with null ad and null error."));
}

TEST_F(AdComponentsTest, LoadingAgainDestroysTheHeldReviveAdAndARewardWithoutUIIsLogged) {
    auto* revive = world->createObject("Revive")->addComponent<ReviveAdController>();
    revive->LoadAd();
    auto first = ads().fill(AdFormat::RewardedInterstitial);
    frames(1);
    revive->LoadAd();
    // Checked without running a frame: LoadAd() destroys the held ad during the call, before the
    // replacement has arrived.
    EXPECT_TRUE(first->destroyed);
    EXPECT_TRUE(log.contains("Destroying rewarded interstitial ad."));
    auto second = ads().fill(AdFormat::RewardedInterstitial);
    frames(1);
    revive->ShowAd();
    frames(1);
    // This world has no UI component, so the reward finds nobody to revive and must end in a
    // logged error.
    second->watchToEnd();
    frames(1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "found no UI with ReviveAdSuccessful"));
}

// ---------------------------------------------------------------- the banner background

TEST_F(AdComponentsTest, TheBackgroundFramesEachBannerWithItsLabelInsideTheSafeArea) {
    auto* painter = world->createObject("BannerBackground")->addComponent<BannerBgManager>();
    // The 40 unit side insets push a bottom-left banner in from the screen edge; the zero insets
    // leave the top and bottom edges alone.
    painter->safeAreaInsets = {40.0f, 0.0f, 40.0f, 0.0f};
    // A slot has no frame until a banner size has been set for it.
    EXPECT_FALSE(painter->frameOf(BannerBgManager::Slot::Native));

    painter->SetDefaultNativeSize();
    const auto native = painter->frameOf(BannerBgManager::Slot::Native);
    ASSERT_TRUE(native);
    // The border is 4 wide and the label strip 18 high. For a 300x250 banner at x 40: left 40 - 4
    // = 36, bottom 0 - 4 = -4, right 40 + 300 + 4 = 344, top 250 + 4 + 18 = 272. The label starts
    // at 272 - 18 = 254.
    EXPECT_EQ(native->min, engine::vec2(36.0f, -4.0f)) << "bottom-left inside the left inset, the border around it";
    EXPECT_EQ(native->max, engine::vec2(344.0f, 272.0f));
    EXPECT_EQ(native->labelMin, engine::vec2(36.0f, 254.0f)) << "the label strip on top of a bottom banner";
    EXPECT_EQ(native->label, "Advertisement");

    // 1200 is the 1280 wide screen less both insets. The fake banner is 90 high, so its frame runs
    // from 608 up to 720 + 4 = 724.
    painter->SetAdaptivBannerSize(std::make_shared<testing_support::FakeBanner>(
        engine::mainThreadPoster(*world), "u", AdSize::anchoredAdaptive(1200), AdPosition::Top));
    const auto adaptive = painter->frameOf(BannerBgManager::Slot::Adaptive);
    ASSERT_TRUE(adaptive);
    EXPECT_EQ(adaptive->max.y, 724.0f);
    EXPECT_EQ(adaptive->min.y, 720.0f - 90.0f - 4.0f - 18.0f) << "the label strip under a top banner";

    // frameOf() answers straight from the sizes, but the scene objects are compared only after a
    // frame has brought them up to date.
    frames(1);
    engine::GameObject* frame = painter->frameObject(BannerBgManager::Slot::Native);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->activeSelf());
    const engine::Rect r = frame->getComponent<engine::RectTransform>()->rect();
    EXPECT_EQ(r.min, native->min);
    EXPECT_EQ(r.max, native->max);
    EXPECT_EQ(frame->getComponent<engine::Image>()->sprite, "AdFrame");
    EXPECT_EQ(frame->transform().find("Advertisement")->gameObject().getComponent<engine::Text>()->text, "Advertisement");
    // The standard slot was never sized: its object exists but stays inactive.
    EXPECT_FALSE(painter->frameObject(BannerBgManager::Slot::Banner)->activeSelf());

    painter->ClearNative();
    frames(1);
    // Clearing a slot hides its frame object and keeps it, so the pointer taken earlier is still
    // good.
    EXPECT_FALSE(frame->activeSelf());
}

// ---------------------------------------------------------------- the ad test panel and the holder

TEST_F(AdComponentsTest, TheTestPanelsButtonsReachTheManagerAndTheEmptyOnesDoNothing) {
    AdsManager* m = manager();
    auto* panel = world->createObject("AdsTest")->addComponent<AdsTest>();
    // callOperation() returns true when the name is known, which says nothing about an effect. The
    // effect shows in the banners: the second button's banner replaces and destroys the first.
    for (const char* name : {"VexoBanner", "VexoAdaptiveBanner"}) EXPECT_TRUE(panel->callOperation(name));
    ASSERT_EQ(ads().banners.size(), 2u);
    EXPECT_EQ(ads().banners[1]->size(), AdSize::banner()) << "the adaptive button asks for the standard banner";
    EXPECT_TRUE(ads().banners[0]->destroyed());
    // These names are accepted too, yet the banner count stays at 2 and the current banner stays
    // alive.
    for (const char* name : {"VexoBigBanner", "VexoDestroyBigBanner", "VexoTopBannerDestroy"})
        EXPECT_TRUE(panel->callOperation(name));
    EXPECT_EQ(ads().banners.size(), 2u);
    EXPECT_FALSE(ads().banners[1]->destroyed());

    panel->callOperation("VexoReward");
    EXPECT_EQ(ads().loadsOf(AdFormat::Rewarded), 1);
    panel->callOperation("VexoOpenapp");
    EXPECT_EQ(ads().loadsOf(AdFormat::AppOpen), 1);
    // The panel's interstitial button only shows an ad, so one has to be loaded first. The 0.3 s
    // then outlasts the manager's 0.2 s wait.
    m->RequestInterstitial();
    auto inter = ads().fill(AdFormat::Interstitial);
    frames(1);
    panel->callOperation("VexoIntersitial");
    seconds(0.3);
    EXPECT_TRUE(inter->shown);
}

TEST_F(AdComponentsTest, WithoutAManagerTheTestPanelDoesNothing) {
    auto* panel = world->createObject("AdsTest")->addComponent<AdsTest>();
    // Walks the panel's own table instead of a fixed list, so a button added later is covered as
    // well.
    for (const std::string& name : panel->operations().names()) EXPECT_TRUE(panel->callOperation(name)) << name;
    EXPECT_TRUE(ads().loads.empty());
    EXPECT_TRUE(ads().banners.empty());
}

TEST_F(AdComponentsTest, TheAdBreakHolderRegistersItselfWhenCreated) {
    auto* breaks = world->createObject("AdBreaks")->addComponent<AdBreaks>();
    // Holds at once, with no frame in between.
    EXPECT_EQ(AdBreaks::instance.get(), breaks);
}

}  // namespace
}  // namespace game
