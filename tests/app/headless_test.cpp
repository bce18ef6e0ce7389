// The headless program end to end: its options, its transcript, its saved game and exit codes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <variant>
#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/services/sqlite_prefs.h"
#include "tests/app/run_program.h"

namespace fs = std::filesystem;

namespace {

using Result = app_testing::ProgramRun;  // standard output and standard error together

class HeadlessRun : public testing::Test {
protected:
    HeadlessRun() {
        dir = fs::temp_directory_path() / ("wrestle-headless-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    ~HeadlessRun() override { fs::remove_all(dir); }

    Result run(const std::string& args) {
        const std::string cmd = std::string(WRESTLE_BINARY) + " " + args;
        return app_testing::runCommand(cmd);
    }
    std::string data() const { return "--data-dir " + dir.string(); }
    std::string file(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    static std::string lastLine(const std::string& s) {
        auto end = s.find_last_not_of('\n');
        auto start = s.rfind('\n', end);
        return s.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
    }

    fs::path dir;
};

TEST_F(HeadlessRun, SixtyFramesLoadTheFirstSceneAndDumpThePrefsAsJson) {
    const Result r = run("--headless --frames 60 --dump-prefs " + data());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("[    0.000] scene \"Startup\" loaded (build index 0)"));
    EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("is empty")));
    EXPECT_THAT(r.out, testing::HasSubstr("run ended: 60 frames, 1.000 s simulated"));
    const auto json = nlohmann::json::parse(lastLine(r.out));
    EXPECT_TRUE(json.is_object());
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3"));
}

TEST_F(HeadlessRun, StartSceneSecondsAndTheLogFile) {
    const std::string logPath = (dir / "run.log").string();
    const Result r = run("--headless --scene Adsinitialization --seconds 0.5 --seed 3 --log-out " + logPath + " " + data());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("scene \"Adsinitialization\" loaded (build index 1)"));
    EXPECT_THAT(r.out, testing::HasSubstr("run ended: 30 frames, 0.500 s"));
    std::ifstream log(logPath);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, testing::HasSubstr("0.033 info Remote configuration is available"));
}

TEST_F(HeadlessRun, ScriptNamingAMissingObjectIsReportedAndTheRunFails) {
    const std::string script = file("s.txt", "0.1 click playComboButton\n");
    const Result r = run("--headless --frames 30 --script " + script + " " + data());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("script line 1 failed: no active object is named \"playComboButton\""));
    EXPECT_THAT(r.out, testing::HasSubstr("1 script problems"));
}

TEST_F(HeadlessRun, BadInputGivesOneLineAndExitCodeTwo) {
    const std::string badScript = file("bad.txt", "0.5 click ok\nsoon click ok\n");
    const std::string fifo = (dir / "script.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string hugeScript = file("huge.txt", std::string(5u << 20, '#'));
    const std::vector<std::pair<std::string, std::string>> cases{
        {"--headless --frames abc", "wrestle: --frames: \"abc\" is not a positive number"},
        {"--headless --frames 10 --seconds 1", "excludes"},
        {"--headless --unknown", "--unknown"},
        {"--headless --script " + (dir / "missing.txt").string(), "wrestle: cannot read the script"},
        {"--headless --script " + badScript, "line 2: \"soon\" is not a time in seconds"},
        {"--headless --scene Arena", "wrestle: there is no scene \"Arena\""},
        {"--headless --log-out " + (dir / "no" / "such" / "x.log").string(), "cannot write the log file"},
        {"--headless --remote-config ftp://example.test/rc.json", "wrestle: --remote-config: \"ftp://example.test/rc.json\" is neither"},
        {"--headless --screenshot " + (dir / "x.png").string(), "wrestle: --screenshot needs the window (drop --headless)"},
        {"--headless --fullscreen", "wrestle: --fullscreen needs the window"},
        {"--headless --frame-times", "wrestle: --frame-times needs the window"},
        {"--headless --resolution 800x600", "wrestle: --resolution needs the window"},
        // Checked before any window opens, so these need no display.
        {"--resolution 800", "wrestle: --resolution: \"800\" is not WxH (each side 64 to 16384)"},
        {"--resolution 10x10", "is not WxH"},
        {"--resolution 800x600x2", "is not WxH"},
        {"--resolution x600", "is not WxH"},
        // Lengths whose frame count would overflow, and seeds outside 0 .. 2^64 - 1.
        {"--headless --seconds 2e17", "wrestle: --seconds: \"2e17\" is not a positive number up to"},
        {"--headless --seconds 1e300", "is not a positive number up to"},
        {"--headless --frames 1e30", "is not a positive number up to"},
        {"--headless --seed -1", "wrestle: --seed: \"-1\" is not a whole number from 0 to 18446744073709551615"},
        {"--headless --seed 18446744073709551616", "--seed: \"18446744073709551616\" is not a whole number"},
        {"--headless --seed 1.5", "--seed: \"1.5\" is not a whole number"},
        // Only a regular file of a sensible size is read as a script.
        {"--headless --script " + dir.string(), "cannot read the script " + dir.string() + ": it is a folder"},
        {"--headless --script /dev/zero", "cannot read the script /dev/zero: it is not a regular file"},
        {"--headless --script " + fifo, "it is not a regular file"},
        {"--headless --script " + hugeScript, "it is larger than 4194304 bytes"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        const Result r = run(args + " " + data());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_THAT(r.out, testing::HasSubstr(message));
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

TEST_F(HeadlessRun, TheAdStartUpSceneFetchesTheRemoteFileAndLoadsAds) {
    const std::string config = file("rc.json", R"({"interstitial_pausebtn": "Yes", "appOpen_Start": false})");
    const std::string script = file("s.txt", "0.5 call PlumoInitializer FetchDataAsync\n2 call AdsManager ShowInterstialAds\n");
    const std::string logPath = (dir / "run.log").string();
    const Result r = run("--headless --scene Adsinitialization --seconds 3 --remote-config " + config + " --script " +
                         script + " --log-out " + logPath + " " + data());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("remote config: fetch done, values active"));
    EXPECT_THAT(r.out, testing::HasSubstr("ad loaded: interstitial"));
    EXPECT_THAT(r.out, testing::HasSubstr("ad loaded: app open"));
    EXPECT_THAT(r.out, testing::HasSubstr("ad shown: interstitial"));
    EXPECT_THAT(r.out, testing::HasSubstr("0 script problems, 0 errors"));
    std::ifstream log(logPath);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    for (const char* line : {"info Fetching data...", "info Fetch completed successfully!",
                             "info Remote data loaded and ready (last fetch time ", "info #Code001 : Adapter: 6",
                             "info Interstitial ad loaded with response : ", "info App open ad loaded with response : "})
        EXPECT_THAT(text, testing::HasSubstr(line));
}

TEST_F(HeadlessRun, AMissingRemoteFileIsAFailedFetchNotAFailedRun) {
    const std::string script = file("s.txt", "0.5 call PlumoInitializer FetchDataAsync\n");
    const std::string logPath = (dir / "run.log").string();
    const Result r = run("--headless --scene Adsinitialization --seconds 2 --remote-config " + (dir / "none.json").string() +
                         " --script " + script + " --log-out " + logPath + " " + data());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("remote config: fetch failed"));
    std::ifstream log(logPath);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, testing::HasSubstr("info Fetch encountered an error."));
    EXPECT_THAT(text, testing::HasSubstr("info Fetch failed for unknown reason"));
}

TEST_F(HeadlessRun, TheLargestLengthsAndSeedsAndAnUpperCaseSchemeAreTaken) {
    for (const std::string args : {"--seed 18446744073709551615 --frames 1", "--seed 0 --frames 1",
                                   "--frames 1 --remote-config HTTP://127.0.0.1:1/rc.json",
                                   "--frames 1 --remote-config Https://example.test/rc.json"}) {
        SCOPED_TRACE(args);
        const Result r = run("--headless " + args + " " + data());
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_THAT(r.out, testing::HasSubstr("run ended: 1 frames"));
    }
}

// One damaged byte in a stored string must not stop the program on every start after.
TEST_F(HeadlessRun, AStoredStringThatIsNotUtf8IsDumpedWithAReplacementCharacter) {
    {
        engine::SqlitePrefs store(engine::prefsFileIn(dir));
        store.setString("PlayerName", "Ro\xffk");
        store.setInt("Coins", 40);
    }
    const Result r = run("--headless --frames 2 --dump-prefs " + data());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto json = nlohmann::json::parse(lastLine(r.out));
    EXPECT_EQ(json.at("PlayerName"), "Ro\xef\xbf\xbdk");
    EXPECT_EQ(json.at("Coins"), 40);
    engine::SqlitePrefs reopened(engine::prefsFileIn(dir));
    EXPECT_EQ(reopened.getString("PlayerName"), "Ro\xffk") << "the store keeps the bytes as they were";
}

// The program's end: the run's teardown still runs every hook, and the saved game is written and
// closed whole (its journal folded back in, no side file left), so the store read back afterwards
// holds every key the run reported at its end, and nothing else. A run that won and claimed its
// coins writes keys in the last seconds, and again from a fresh saved game in a second run.
TEST_F(HeadlessRun, TheSavedGameReadBackAfterTheProgramEndsHoldsWhatTheRunReported) {
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        SCOPED_TRACE(runNumber);
        const Result r = run("--headless --quick-fight --seconds 50 --seed 3 --dump-prefs --script " WRESTLE_DOCS
                             "/fight-quick.txt " +
                             data());
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const auto dumped = nlohmann::json::parse(lastLine(r.out));
        ASSERT_GE(dumped.size(), 5u) << r.out;
        for (const char* side : {"prefs.sqlite3-wal", "prefs.sqlite3-shm", "prefs.sqlite3-journal"})
            EXPECT_FALSE(fs::exists(dir / side)) << side << " was left: the store was not closed";
        engine::SqlitePrefs reopened(engine::prefsFileIn(dir));
        nlohmann::json stored = nlohmann::json::object();
        for (const auto& [key, value] : reopened.all())
            std::visit([&stored, k = key](const auto& v) { stored[k] = v; }, value);
        EXPECT_EQ(stored, dumped);
    }
}

// Saved indices out of their range (a damaged store, another build's) never stop a match: each falls
// back to its default with one warning naming key and value, and the bout starts.
TEST_F(HeadlessRun, SavedIndicesOutOfRangeFallBackAndTheBoutStarts) {
    const struct {
        std::vector<std::pair<std::string, engine::PrefValue>> stored;
        std::string lineUp;
        std::vector<std::string> warned;
    } cases[] = {
        {{{"Players", 1}, {"PlayerID", 99}}, "line-up: player 0 against E1", {"\"PlayerID\" holds 99, outside 0 to 9"}},
        {{{"Players", 1}, {"PlayerID", -1}, {"Enemy1", std::string("E3")}}, "line-up: player 0 against E3",
         {"\"PlayerID\" holds -1"}},
        {{{"Players", 1}, {"PlayerID", 4}, {"Enemy1", std::string("Boss")}}, "line-up: player 4 against E1",
         {"\"Enemy1\" holds \"Boss\", which is not one the game knows; playing with \"E1\""}},
        {{{"Players", 7}, {"PlayerID", 2}}, "line-up: player 0 against E1", {"\"Players\" holds 7, outside 0 to 3"}},
        {{{"Players", 1}, {"PlayerID", 3}, {"Mode", 1}, {"E_LevelNumber", -3}}, "line-up: player 3 against E1",
         {"\"E_LevelNumber\" holds -3, outside 0 to 24"}},
        {{{"Players", 1}, {"Mode", 1}, {"E_LevelNumber", 1000}, {"Entry", 7}}, "line-up: player 0 against E1",
         {"\"E_LevelNumber\" holds 1000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warned.front());
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            engine::SqlitePrefs store(engine::prefsFileIn(dir));
            for (const auto& [key, value] : c.stored)
                std::visit([&, k = key](const auto& v) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>) store.setInt(k, v);
                    else store.setString(k, v);
                }, value);
        }
        const std::string logPath = (dir / "run.log").string();
        const Result r = run("--headless --quick-fight --seconds 6 --log-out " + logPath + " " + data());
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_THAT(r.out, testing::HasSubstr(c.lineUp));
        EXPECT_THAT(r.out, testing::HasSubstr("round starts"));
        EXPECT_THAT(r.out, testing::HasSubstr("0 script problems, 0 errors"));
        std::ifstream log(logPath);
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        for (const std::string& w : c.warned) {
            EXPECT_THAT(text, testing::HasSubstr(w));
            EXPECT_EQ(text.find(w), text.rfind(w)) << "warned more than once: " << w;
        }
    }
}

TEST_F(HeadlessRun, AnActionDueInTheLastFrameIsCarriedOut) {
    const std::string script = file("s.txt", "0.99 key down j\n1.0 key up j\n");
    const Result r = run("--headless --seconds 1 --script " + script + " " + data());
    EXPECT_THAT(r.out, testing::HasSubstr("script line 1: key down j"));
    EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("script line 1 failed")));
    // The run ends at 1 s: an action due then falls after its last frame.
    EXPECT_THAT(r.out, testing::HasSubstr("script line 2 failed: not reached: due at 1.000 s"));
    EXPECT_EQ(r.exitCode, 1);
}

// The run ends (the window closes) while the punch button is held: the release reaches the match
// while it still stands, not a button torn down after its listeners.
TEST_F(HeadlessRun, EndingWhileAFightButtonIsHeldLogsNoError) {
    const std::string script = file("s.txt", "5.5 pointer down 1130 110\n");
    const Result r = run("--headless --quick-fight --seconds 6 --script " + script + " " + data());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("0 script problems, 0 errors"));
    EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("wrestle: error"))) << "no error line, before or after the summary";
}

// The start-up's consent lines go to the log file within the first second.
TEST_F(HeadlessRun, ALogFileThatCannotBeWrittenFailsTheRun) {
    const Result r = run("--headless --seconds 1 --log-out /dev/full " + data());
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("the log file /dev/full could not be written in full"));
}

// A remote-configuration "file" that is a FIFO nobody writes to, and an address with a user and
// password: the fetch fails at once, the run ends on time, and the password stays out of the log.
TEST_F(HeadlessRun, RemoteServersThatMustNotHangOrLeakIntoTheLog) {
    const std::string fifo = (dir / "rc.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string script = file("s.txt", "0.5 call PlumoInitializer FetchDataAsync\n");
    for (const std::string& server : {fifo, std::string("http://player:s3cret@127.0.0.1:1/rc.json")}) {
        SCOPED_TRACE(server);
        const std::string logPath = (dir / "run.log").string();
        const Result r = run("--headless --scene Adsinitialization --seconds 2 --remote-config " + server +
                             " --script " + script + " --log-out " + logPath + " " + data());
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_THAT(r.out, testing::HasSubstr("remote config: fetch failed"));
        std::ifstream log(logPath);
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_THAT(text + r.out, testing::Not(testing::HasSubstr("s3cret")));
        const std::string shown = server == fifo ? "it is not a regular file" : "http://***@127.0.0.1:1/rc.json";
        EXPECT_THAT(text, testing::HasSubstr(shown));
    }
}

// --ad-network sets each format's load latency and fill: an interstitial that never fills, an
// app-open ad that takes two seconds, and the app sent away and back by the script.
TEST_F(HeadlessRun, TheAdNetworkFileSetsLatencyAndFillPerFormat) {
    const std::string config = file("rc.json", R"({"appOpen_Start": false})");
    const std::string ads = file("ads.json", R"({"interstitial": {"fill": 0}, "appOpen": {"loadSeconds": 2.0}})");
    const std::string script = file("s.txt", "0.5 call PlumoInitializer FetchDataAsync\n4 app background\n"
                                             "4.5 app foreground\n");
    const Result r = run("--headless --scene Adsinitialization --seconds 6 --remote-config " + config +
                         " --ad-network " + ads + " --script " + script + " " + data());
    EXPECT_THAT(r.out, testing::HasSubstr("ad failed to load: interstitial"));
    EXPECT_THAT(r.out, testing::HasSubstr("[    2.017] ad loaded: app open"));  // two seconds instead of half a second
    EXPECT_THAT(r.out, testing::HasSubstr("script line 3: app foreground"));
    EXPECT_THAT(r.out, testing::HasSubstr("0 script problems"));

    const std::vector<std::pair<std::string, std::string>> bad{
        {"[1]", "it is not a JSON object"},
        {R"({"popup": {}})", "\"popup\" is not an ad format"},
        {R"({"banner": {"fill": 1.5}})", "banner.fill must be a number from 0 to 1"},
        {R"({"rewarded": {"loadSeconds": -1}})", "rewarded.loadSeconds must be a number of seconds"},
        {R"({"appOpen": {"delay": 1}})", "appOpen: \"delay\" is not a setting"},
        {"{", "it is not valid JSON"},
    };
    for (const auto& [text, message] : bad) {
        SCOPED_TRACE(text);
        const Result b = run("--headless --frames 1 --ad-network " + file("bad.json", text) + " " + data());
        EXPECT_EQ(b.exitCode, 2);
        EXPECT_THAT(b.out, testing::HasSubstr("wrestle: --ad-network " + (dir / "bad.json").string() + ": " + message));
    }
}

TEST_F(HeadlessRun, HelpAndVersionExitZero) {
    EXPECT_EQ(run("--version").out, "wrestle 0.1.0\n");
    const Result help = run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, testing::HasSubstr("--dump-prefs"));
}

TEST_F(HeadlessRun, GarbageStoreIsMovedAsideAndTheRunGoesOn) {
    file("prefs.sqlite3", std::string(4096, '\x7f') + "not a store");
    const Result r = run("--headless --frames 5 --dump-prefs " + data());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out, testing::ContainsRegex("is not a valid store.*moved it to"));
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.sqlite3.broken-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
}

}  // namespace

TEST_F(HeadlessRun, TheComboButtonPlaysAWholeComboInTheMatchScene) {
    const std::string script = file("combo.txt", "0.5 click playerComboButton\n");
    const Result r = run("--headless --quick-fight --seconds 12 --seed 5 --dump-prefs --script " + script + " " + data());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::size_t at = 0;
    for (const char* line : {"click \"playerComboButton\"", "combo requested by Player", "combo staged: Player attacks with",
                             "combo fighters closed in", "combo hit effect", "(Enemy) takes damage",
                             "combo over", "free fighters back"}) {
        const std::size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
        at = found;
    }
    const auto json = nlohmann::json::parse(lastLine(r.out));
    EXPECT_EQ(json.at("ComboHint"), 2);
    EXPECT_EQ(json.at("ComboCount"), 3);
    EXPECT_EQ(json.at("P2Player"), 0);
}

// The README's opening: clicks through the line-up, the objective, the loadout (a pick taken out
// again by its chip) and the entrance chooser reach the fight, which then begins; the loadout is
// written in the row's order and the chosen entrance is the one played and kept.
TEST_F(HeadlessRun, ClicksThroughTheOpeningReachTheFight) {
    const Result r = run("--headless --scene GamePlay --seconds 60 --dump-prefs --script " WRESTLE_DOCS
                         "/to-the-fight.txt " +
                         data());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::size_t at = 0;
    for (const std::string line : {"scene \"GamePlay\" loaded", "match line-up: level 1, one on one, player 0",
                                   "click \"OkayButton\"", "click \"LetsFightButton\"", "entrance: car",
                                   "entrance over: the fight begins", "line-up: player 0 against", "round starts",
                                   "takes damage"}) {
        const std::size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
        at = found;
    }
    EXPECT_NE(r.out.find("0 script problems, 0 errors"), std::string::npos) << r.out;
    const auto json = nlohmann::json::parse(lastLine(r.out));
    EXPECT_EQ(json.at("combo1"), "Combo2");
    EXPECT_EQ(json.at("combo2"), "Combo3");
    EXPECT_EQ(json.at("combo3"), "Nothing");
    EXPECT_EQ(json.at("Entry"), 2);
    EXPECT_EQ(json.at("inapppanel"), 1);
    EXPECT_NE(json.at("S_Player"), json.at("PlayerID"));
}

// The example bout of the README: a player who walks in with the joystick, holds the punch button
// in bursts and taps the combo button wins, with blows and combos both ways.
TEST_F(HeadlessRun, APlayerWhoFightsThroughTheHudWinsTheBout) {
    const Result r = run("--headless --quick-fight --seconds 300 --seed 3 --script " WRESTLE_DOCS
                         "/fight-quick.txt " +
                         data());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // The script claims the coins after the win: count the blows of the first match.
    const std::string first = r.out.substr(0, r.out.find("next: the next match"));
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = first.find(text); at != std::string::npos; at = first.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_GE(count("Player0 lands a blow on EnemyE1"), 5u);
    EXPECT_GE(count("EnemyE1 lands a blow on Player0"), 2u);
    EXPECT_GE(count("combo staged: Player attacks"), 1u);
    EXPECT_GE(count("combo staged: Enemy attacks"), 1u);
    EXPECT_EQ(count("is beaten"), 1u);
    EXPECT_NE(r.out.find("EnemyE1 (Enemy) is beaten"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("round over: EnemyE1 is down"), std::string::npos);
    // The result follows 7.7 s of game time later; the knock-out's 1.7 s at half speed make that
    // 9.4 s on the clock.
    const auto stampOf = [&](const std::string& text) {
        const std::size_t at = r.out.find(text);
        if (at == std::string::npos) return -1.0;
        const std::size_t open = r.out.rfind('[', at);
        return std::stod(r.out.substr(open + 1));
    };
    ASSERT_GT(stampOf("result: level complete"), 0.0) << r.out;
    EXPECT_NEAR(stampOf("result: level complete") - stampOf("is beaten"), 9.4, 1.0 / 60 + 1e-6);
    EXPECT_NE(r.out.find("0 script problems, 0 errors"), std::string::npos);
}

// The way in, end to end: a fresh install walks the start-up chain to the main menu by its timers,
// and the main menu's exit quits cleanly with the saved game on disk.
TEST_F(HeadlessRun, AFreshInstallReachesTheMainMenuByTheTimersWithTheFirstRunDefaults) {
    const std::string logPath = (dir / "run.log").string();
    const Result r = run("--headless --seconds 30 --dump-prefs --log-out " + logPath + " " + data());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> loads;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("] scene \"") != std::string::npos) loads.push_back(line);
    EXPECT_THAT(loads, testing::ElementsAre(testing::StartsWith("[    0.000] scene \"Startup\" loaded (build index 0)"),
                                            testing::StartsWith("[    6.017] scene \"Adsinitialization\" loaded"),
                                            testing::StartsWith("[   13.033] scene \"Splash\" loaded"),
                                            testing::StartsWith("[   17.050] scene \"MainMenu\" loaded")));
    EXPECT_THAT(r.out, testing::HasSubstr("scene \"MainMenu\", 0 script problems, 0 errors"));
    const auto prefs = nlohmann::json::parse(lastLine(r.out));
    const std::vector<std::pair<const char*, int>> prices{{"Big", 1200},  {"G1", 1500},    {"P5", 2000},
                                                          {"P4", 2500},   {"G2", 3500},    {"Vorn", 5000},
                                                          {"Brask", 6500}, {"Telvo", 8000}, {"Mirdu", 10000}};
    for (const auto& [key, price] : prices) EXPECT_EQ(prefs.value(key, -1), price) << key;
    EXPECT_EQ(prefs.value("Coin", -1), 500);
    EXPECT_EQ(prefs.value("Music", ""), "On");
    EXPECT_EQ(prefs.value("Sound", ""), "On");
    EXPECT_EQ(prefs.value("PrivacyPolicy", -1), 2);
    // The consent flow ran against the local ad network's consent API.
    std::ifstream log(logPath);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, testing::HasSubstr("Consent information updated: required, form available"));
    EXPECT_THAT(text, testing::HasSubstr("Consent form answered: obtained"));
}

TEST_F(HeadlessRun, ExitYesQuitsAtOnceWithStatusZeroAndTheSavedGameKeepsBothSwitchesOn) {
    const std::string script = file("exit.txt",
                                    "0.5 click SettingButton\n1 click musicOff\n1.5 click soundOff\n2 click SettingBack\n"
                                    "2.5 click ExitButton\n3 click YesButton\n");
    const Result r = run("--headless --scene MainMenu --seconds 60 --script " + script + " " + data());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("run ended: 181 frames"));  // quit in the frame of the click
    const Result next = run("--headless --scene Loading --frames 1 --dump-prefs " + data());
    ASSERT_EQ(next.exitCode, 0) << next.out;
    const auto prefs = nlohmann::json::parse(lastLine(next.out));
    EXPECT_EQ(prefs.value("Music", ""), "On");
    EXPECT_EQ(prefs.value("Sound", ""), "On");
    EXPECT_EQ(prefs.value("FirstUser", 0), 1);
}

// The way in of the README: from a fresh install the start-up timers reach the main menu, and
// clicks walk through the wrestler choice (a preview, a refused buy, the free wrestler), the game
// mode and the level ladder to the match.
TEST_F(HeadlessRun, AFreshInstallWalksFromTheMainMenuToTheMatchByClicks) {
    const Result r = run("--headless --seconds 36 --dump-prefs --script " WRESTLE_DOCS "/the-way-in.txt " + data());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::size_t at = 0;
    for (const std::string line :
         {"scene \"Startup\" loaded", "scene \"MainMenu\" loaded", "scene \"Character Selection\" loaded",
          "wrestler on show: 1", "not enough coins for wrestler 1: 500 of 1200", "wrestler on show: 0",
          "wrestler chosen: 0", "scene \"Level Selection\" loaded", "level chosen: 1", "scene \"Loading\" loaded",
          "scene \"GamePlay\" loaded", "match line-up: level 1, one on one, player 0"}) {
        const std::size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
        at = found;
    }
    const auto json = nlohmann::json::parse(lastLine(r.out));
    EXPECT_EQ(json.at("Coin"), 500) << "the refused buy took nothing";
    EXPECT_EQ(json.at("Big"), 1200);
    EXPECT_EQ(json.at("PlayerID"), 0);
    EXPECT_EQ(json.at("E_LevelNumber"), 0);
    EXPECT_EQ(json.at("GamePlay"), "SinglePlayer");
}
