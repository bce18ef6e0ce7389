// The game against the real services a run installs: the saved game in the SQLite store across
// launches, and the start-up fetch of the remote switches from a server on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/platform/remote_config.h"
#include "engine/services/http_remote_config.h"
#include "engine/services/sqlite_prefs.h"
#include "game/services/PlumoInitializer.h"
#include "game/services/RemoteSwitches.h"
#include "game/state/keys.h"
#include "tests/services/loopback_server.h"
#include "tests/support/service_doubles.h"

namespace fs = std::filesystem;

namespace game {
namespace {

// Runs game code on the SQLite store and the HTTP remote config. The first test writes saved keys
// through one store and reads them through another on the same folder, as two launches would. The
// others point the world's remote config at a loopback server, create a PlumoInitializer, call its
// fetch and let time pass, then check the log lines and the switches.
TEST(SavedKeys, BoughtWrestlerStaysOwnedAcrossLaunches) {
    const fs::path dir = fs::temp_directory_path() / ("wrestle-owned-" + std::to_string(std::random_device{}()));
    {
        // The block closes this store before the next one opens, so the values read there must
        // have come from the file.
        engine::SqlitePrefs prefs(engine::prefsFileIn(dir));
        game::write(prefs, game::keys::FirstUser, 1);
        game::write(prefs, *game::keys::wrestlerPriceKey(3), 0);
        // A second price shows that setting one wrestler's to 0 leaves another's alone.
        game::write(prefs, *game::keys::wrestlerPriceKey(4), 2500);
    }
    {
        engine::SqlitePrefs prefs(engine::prefsFileIn(dir));
        EXPECT_EQ(game::read(prefs, game::keys::FirstUser), 1);
        EXPECT_EQ(game::read(prefs, *game::keys::wrestlerPriceKey(3)), 0);
        EXPECT_EQ(game::read(prefs, *game::keys::wrestlerPriceKey(4)), 2500);
    }
    fs::remove_all(dir);
}

// ---------------------------------------------------------------- the initializer and a real server

class InitializerOnLoopbackTest : public testing_support::ServicesTest {
protected:
    // Call this before creating the initializer. The 0.3 s timeout is well under the 1 s the tests
    // play after a fetch, so an unanswered request has failed by the time they look.
    void useServer(const std::string& url) {
        engine::RemoteConfigSettings s;
        s.server = url;
        s.lockstep = true;
        s.timeoutSeconds = 0.3;
        s.http = engine::httpDownload;
        world->system<engine::RemoteConfigSystem>().install(
            std::make_shared<engine::LocalRemoteConfig>(s, engine::mainThreadPoster(*world)));
    }

    testing_support::LoopbackServer server;
};

TEST_F(InitializerOnLoopbackTest, EveryServerOutcomeEndsInItsLogLinesAndTheSwitchesFollow) {
    // The text "Yes" has to read as true. The second switch is false here and in each case below,
    // so turning on one must not turn on the other.
    server.answer("/ok", 200, R"({"interstitial_pausebtn": "Yes", "appOpen_Start": false})");
    server.answer("/garbage", 200, "<html>");
    server.answer("/busy", 429, "", {{"Retry-After", "30"}});
    server.answerNever("/slow");
    struct Case {
        std::string url;
        std::vector<std::string> lines;
        bool pause;
    };
    // The good answer comes first, so a later case that expects false also fails if the switch
    // kept its value from the earlier server.
    const std::vector<Case> cases{
        {server.url("/ok"), {"Fetch completed successfully!", "Remote data loaded and ready (last fetch time "}, true},
        {server.url("/garbage"), {"Fetch encountered an error.", "Fetch failed for unknown reason"}, false},
        {server.url("/slow"), {"Fetch encountered an error.", "Fetch failed for unknown reason"}, false},
        {"http://127.0.0.1:" + std::to_string(testing_support::closedLoopbackPort()) + "/rc",
         {"Fetch encountered an error.", "Fetch failed for unknown reason"},
         false},
        {server.url("/busy"), {"Fetch encountered an error.", "Fetch throttled until "}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Several cases expect the same lines, so one left from an earlier case would hide a
        // missing one.
        log.clear();
        useServer(c.url);
        auto* p = world->createObject("PlumoInitializer")->addComponent<PlumoInitializer>();
        frames(2);
        p->FetchDataAsync();
        seconds(1.0);
        for (const std::string& line : c.lines) EXPECT_TRUE(log.contains(line)) << "missing: " << line;
        EXPECT_EQ(readRemoteSwitch(*world, switches::interstitial_pausebtn), c.pause);
        EXPECT_FALSE(readRemoteSwitch(*world, switches::appOpen_Start));
        world->destroy(&p->gameObject());
        // Lets the destroy take effect before the next case creates its own initializer.
        frames(1);
    }
}

TEST_F(InitializerOnLoopbackTest, TwoFetchesInARowLeaveTheFirstOnePending) {
    server.answer("/ok", 200, R"({"interstitial_pausebtn": "Yes"})");
    useServer(server.url("/ok"));
    auto* p = world->createObject("PlumoInitializer")->addComponent<PlumoInitializer>();
    frames(2);
    p->FetchDataAsync();
    // One frame is too short for the first fetch to be finished with, so the second call meets it
    // still pending. That call is only logged, and the first fetch still delivers its data.
    frames(1);
    p->FetchDataAsync();
    seconds(1.0);
    EXPECT_TRUE(log.contains("Latest Fetch call still pending."));
    EXPECT_TRUE(log.contains("Remote data loaded and ready"));
    EXPECT_TRUE(readRemoteSwitch(*world, switches::interstitial_pausebtn));
}

}  // namespace
}  // namespace game
