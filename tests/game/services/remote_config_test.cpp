// The remote switches and the start-up component that fetches them: the switch reading, and every
// way a fetch ends with its log lines, against the double (tests/app has them against a real server).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/platform/remote_config.h"
#include "game/services/AdsIDS.h"
#include "game/services/AdsManager.h"
#include "game/services/PlumoInitializer.h"
#include "game/services/RemoteSwitches.h"
#include "tests/support/service_doubles.h"

namespace game {
namespace {

using engine::LogLevel;

// Adds nothing to the shared fixture; the name keeps the switch tests in a group of their own.
class RemoteSwitchTest : public testing_support::ServicesTest {};

// A switch turns a feature on, so before the first fetch each one has to read as off.
TEST_F(RemoteSwitchTest, UnfetchedSwitchesReadFalse) {
    for (std::string_view key : switches::kAll) {
        SCOPED_TRACE(std::string(key));
        EXPECT_FALSE(readRemoteSwitch(*world, key));
    }
}

// "Yes", "TRUE" and "1" count as true whatever their case. "off", an empty value and a missing key
// are false without a warning, while an unknown word such as "later" is false with a warning that
// quotes the key and the value.
TEST_F(RemoteSwitchTest, ActiveValuesReadByTheBooleanConversion) {
    remote().setActive({{"interstitial_pausebtn", "Yes"},
                        {"interstitial_playbtn", "TRUE"},
                        {"interstitial_modebtn", "1"},
                        {"Resume_btn_interstitial", "off"},
                        {"interstitial_levelbackbtn", ""},
                        {"appOpen_Start", "later"}});
    EXPECT_TRUE(readRemoteSwitch(*world, switches::interstitial_pausebtn));
    EXPECT_TRUE(readRemoteSwitch(*world, switches::interstitial_playbtn));
    EXPECT_TRUE(readRemoteSwitch(*world, switches::interstitial_modebtn));
    EXPECT_FALSE(readRemoteSwitch(*world, switches::Resume_btn_interstitial));
    EXPECT_FALSE(readRemoteSwitch(*world, switches::interstitial_levelbackbtn));
    EXPECT_FALSE(readRemoteSwitch(*world, switches::interstitial_fail_retrybtn)) << "a key missing from the values";
    // Checked before the last read, because that one is meant to log a warning and would spoil the
    // count of zero.
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
    EXPECT_FALSE(readRemoteSwitch(*world, switches::appOpen_Start));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"appOpen_Start\" holds \"later\""));
}

// The ad is loaded first, so the switch is the only thing that can decide between the two
// requests.
TEST_F(RemoteSwitchTest, AGatedPlacementRequestsAnInterstitialOnlyWhenItsSwitchIsOn) {
    // The ad settings go into the catalog before the manager exists, so that they are there when
    // it starts in the next frame.
    engine::AssetCatalog::global().add("resources/Ad ids.json", R"({"TestAds": true})");
    auto* manager = world->createObject("AdsManager")->addComponent<AdsManager>();
    frames(1);
    // Answers the manager's interstitial load with an ad. The frame after it lets the answer
    // arrive, and the assertion makes sure the manager holds this very ad.
    auto ad = ads().fill(engine::AdFormat::Interstitial);
    frames(1);
    ASSERT_EQ(manager->interstitial, ad);

    EXPECT_FALSE(RequestInterstitialIf(*world, switches::interstitial_pausebtn));  // nothing fetched yet
    // The same half second is allowed here as after the accepted request below, so a late show
    // would be noticed and the refusal isn't passed too early.
    seconds(0.5);
    EXPECT_FALSE(ad->shown);
    remote().setActive({{"interstitial_pausebtn", "Yes"}});
    EXPECT_TRUE(RequestInterstitialIf(*world, switches::interstitial_pausebtn));
    seconds(0.5);
    EXPECT_TRUE(ad->shown);
}

// ---------------------------------------------------------------- the initializer and the double

class InitializerTest : public testing_support::ServicesTest {
protected:
    // Returns the component once it has the answer about its dependencies, so the tests can look
    // at its state or start a fetch straight away.
    PlumoInitializer* make(const char* name = "PlumoInitializer") {
        auto* p = world->createObject(name)->addComponent<PlumoInitializer>();
        frames(2);  // start, then the dependency check's answer
        return p;
    }
};

// A second initializer neither replaces the instance nor is destroyed. It also goes through its
// own set-up, which is why the defaults are installed twice.
TEST_F(InitializerTest, TheFirstInitializerIsTheInstanceAndEachSurvivesSceneLoads) {
    PlumoInitializer* first = make("first");
    PlumoInitializer* second = make("second");
    EXPECT_EQ(PlumoInitializer::instance.get(), first);
    EXPECT_TRUE(first->gameObject().survivesSceneLoads());
    EXPECT_TRUE(second->gameObject().survivesSceneLoads());
    EXPECT_EQ(first->serviceState(), PlumoInitializer::ServiceState::Ready);
    EXPECT_EQ(remote().defaultsInstalled, 2);
    EXPECT_TRUE(log.contains("Remote configuration is available (app [TEST])"));
}

// The status has to be set before make(), as the dependency check runs inside it. A failed check
// stops before the defaults are installed.
TEST_F(InitializerTest, AnUnusableServiceIsLoggedAndLeavesEverySwitchFalse) {
    remote().dependency = engine::DependencyStatus::UnavailableMissing;
    PlumoInitializer* p = make();
    EXPECT_EQ(p->serviceState(), PlumoInitializer::ServiceState::Unusable);
    EXPECT_TRUE(log.contains(LogLevel::Error, "UnavailableMissing"));
    EXPECT_EQ(remote().defaultsInstalled, 0);
}

TEST_F(InitializerTest, EachOutcomeOfAFetchLogsItsLines) {
    // This moment is 45005 s into its day, and 12 h 30 min 5 s is the time the expected lines
    // show. A fixed value keeps the text the same on each run.
    const engine::WallTime at = engine::WallTime{} + std::chrono::seconds(1714566605);
    // In `info` the third field is the end of throttling and the fourth the time of the last
    // fetch, so the throttled case fills one and the success case the other.
    struct Case {
        const char* name;
        engine::TaskOutcome outcome;
        engine::FetchInfo info;
        std::vector<std::string> lines;
        int activations;
    };
    // Two things decide the lines: how the task ended and what the fetch status says. Only a
    // completed task with status Success activates the values. The pending case completes as a
    // task and yet activates nothing, and a failure without a reason logs no third line.
    const std::vector<Case> cases{
        {"success", engine::TaskOutcome::Completed,
         {engine::LastFetchStatus::Success, engine::FetchFailureReason::None, {}, at},
         {"Fetching data...", "Fetch completed successfully!",
          "Remote data loaded and ready (last fetch time 2024-05-01 12:30:05 UTC)."},
         1},
        {"throttled", engine::TaskOutcome::Faulted,
         {engine::LastFetchStatus::Failure, engine::FetchFailureReason::Throttled, at, {}},
         {"Fetching data...", "Fetch encountered an error.", "Fetch throttled until 2024-05-01 12:30:05 UTC"},
         0},
        {"error", engine::TaskOutcome::Faulted,
         {engine::LastFetchStatus::Failure, engine::FetchFailureReason::Error, {}, {}},
         {"Fetching data...", "Fetch encountered an error.", "Fetch failed for unknown reason"},
         0},
        {"no reason", engine::TaskOutcome::Faulted,
         {engine::LastFetchStatus::Failure, engine::FetchFailureReason::None, {}, {}},
         {"Fetching data...", "Fetch encountered an error."},
         0},
        {"cancelled", engine::TaskOutcome::Cancelled,
         {engine::LastFetchStatus::Failure, engine::FetchFailureReason::None, {}, {}},
         {"Fetching data...", "Fetch canceled."},
         0},
        {"pending", engine::TaskOutcome::Completed,
         {engine::LastFetchStatus::Pending, engine::FetchFailureReason::None, {}, {}},
         {"Fetching data...", "Fetch completed successfully!", "Latest Fetch call still pending."},
         0},
    };
    // One initializer serves all the cases, so this also shows that a fetch can follow a failed or
    // cancelled one.
    PlumoInitializer* p = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the start-up lines and those of the previous case, since the whole log is compared
        // below and one extra line would fail the case.
        log.clear();
        remote().activations = 0;
        p->FetchDataAsync();
        ASSERT_EQ(remote().fetchExpirations.back(), 0.0) << "always asks the server";
        // The same values are offered for each outcome, so the activation count depends on the
        // outcome and not on what was fetched.
        remote().finishFetch(c.outcome, c.info, {{"interstitial_pausebtn", "on"}});
        // The completion runs in a later frame than the answer; the frames let it finish before
        // the lines are collected.
        frames(3);
        std::vector<std::string> lines;
        for (const auto& r : log.records()) lines.push_back(r.message);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(remote().activations, c.activations);
    }
}

// The switch is read at three points: while the fetch is running, after the server's answer but
// before a frame, and after the completion has run. Only the last sees "Yes", so fetched values
// don't take effect until they are activated.
TEST_F(InitializerTest, ActivatedValuesAreSeenByTheNextSwitchRead) {
    PlumoInitializer* p = make();
    p->FetchDataAsync();
    EXPECT_FALSE(readRemoteSwitch(*world, switches::interstitial_pausebtn));
    remote().finishFetch(engine::TaskOutcome::Completed,
                         {engine::LastFetchStatus::Success, engine::FetchFailureReason::None, {}, {}},
                         {{"interstitial_pausebtn", "Yes"}});
    EXPECT_FALSE(readRemoteSwitch(*world, switches::interstitial_pausebtn)) << "the completion has not run yet";
    frames(2);
    EXPECT_TRUE(readRemoteSwitch(*world, switches::interstitial_pausebtn));
    EXPECT_TRUE(transcriptHas("remote config: fetch done, values active"));
}

// The fetch outlives the object that asked for it, so its completion must check that the
// initializer still exists before using it.
TEST_F(InitializerTest, AFetchEndingAfterTheInitializerIsGoneIsIgnored) {
    PlumoInitializer* p = make();
    p->FetchDataAsync();
    world->destroy(&p->gameObject());
    // Lets the destruction take effect before the answer comes; otherwise the completion might
    // still find the component.
    frames(1);
    remote().finishFetch(engine::TaskOutcome::Completed,
                         {engine::LastFetchStatus::Success, engine::FetchFailureReason::None, {}, {}});
    frames(2);
    EXPECT_FALSE(log.contains("Fetch completed successfully!"));
}

}  // namespace
}  // namespace game
