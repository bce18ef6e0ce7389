// The road after a decided bout, end to end in the headless program: each script of
// tests/app/road (and the README's fight) prints its scene loads and result lines in order, and
// the saved game holds what the road stored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/services/sqlite_prefs.h"
#include "tests/app/run_program.h"

namespace fs = std::filesystem;

namespace road_run {

using Result = app_testing::ProgramRun;  // standard output and standard error together

// Each test gets a data directory of its own: store writes the saved game there before the program
// starts, run plays the program on that same directory, and the helpers below read what it
// printed. Nothing is kept in memory between store and run, so the two meet only through the
// preferences file.
class RoadRun : public testing::Test {
protected:
    RoadRun() {
        // The random number keeps tests running side by side from sharing a saved game, and the
        // destructor from deleting another test's files.
        dir = fs::temp_directory_path() / ("wrestle-road-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    ~RoadRun() override { fs::remove_all(dir); }

    // A saved game holding these keys, as a player's would after the way in.
    void store(const std::vector<std::pair<std::string, int>>& keys,
               const std::vector<std::pair<std::string, std::string>>& texts = {}) {
        // The store is a local, so it is destroyed when this call returns, before run starts a
        // second process on the same file.
        engine::SqlitePrefs prefs(engine::prefsFileIn(dir));
        for (const auto& [key, value] : keys) prefs.setInt(key, value);
        for (const auto& [key, value] : texts) prefs.setString(key, value);
    }
    Result run(const std::string& args) {
        // A shell splits this line, so a caller must quote an argument with a space in it, as the
        // scene name "Level Selection" is. --dump-prefs is needed on each run because prefsOf
        // parses what it prints.
        const std::string cmd = std::string(WRESTLE_BINARY) + " --headless --dump-prefs --data-dir " + dir.string() +
                                " " + args;
        return app_testing::runCommand(cmd);
    }
    static std::string road(const std::string& name) { return std::string(WRESTLE_ROAD) + "/" + name; }
    // Each line appears, in this order.
    static void expectInOrder(const Result& r, const std::vector<std::string>& lines) {
        // The search for a line begins where the previous match ended, so a text listed twice,
        // such as the loading of "GamePlay", must be printed twice. Other output may stand between
        // matches. A failed ASSERT leaves this helper alone; the calling test goes on.
        std::size_t at = 0;
        for (const std::string& line : lines) {
            const std::size_t found = r.out.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
            at = found + line.size();
        }
    }
    static nlohmann::json prefsOf(const Result& r) {
        // The preferences are the last line of the output that is not blank. For "a\n{}\n", end is
        // 3 and start is 1, so the text parsed is the two characters from 2, "{}". With no line
        // before it, start is npos, and the unsigned sums wrap round to take the text from 0.
        const auto end = r.out.find_last_not_of('\n');
        const auto start = r.out.rfind('\n', end);
        return nlohmann::json::parse(r.out.substr(start + 1, end - start));
    }
    static std::size_t count(const std::string& text, const std::string& what) {
        return static_cast<std::size_t>(app_testing::countOf(text, what));
    }

    fs::path dir;
};

TEST_F(RoadRun, LevelOneWonCountsTheCoinsAndOpensLevelTwo) {
    store({{"Mode", 1}, {"E_LevelNumber", 0}, {"E_UnlockLevel", 1}, {"Coin", 500}});
    // From the level screen through the opening; the run stops in the next match's opening.
    const Result r = run("--scene \"Level Selection\" --seed 3 --seconds 70 --script " WRESTLE_DOCS "/fight-back.txt");
    EXPECT_THAT(r.out, testing::HasSubstr(", 0 errors"));
    // The second text contains the first, so equal counts mean that each failure printed is a "not
    // reached" one, which a run cut off at 70 seconds may have.
    EXPECT_EQ(count(r.out, " failed"), count(r.out, " failed: not reached")) << r.out;
    expectInOrder(r, {"scene \"GamePlay\" loaded", "EnemyE1 (Enemy) is beaten", "result: level complete",
                      "level complete: E_LevelNumber 1, E_UnlockLevel 2", "click \"claim_button\"",
                      "coins counted: ", "next: the next match", "scene \"GamePlay\" loaded",
                      "match line-up: level 2, one on one, player 0"});
    const auto prefs = prefsOf(r);
    EXPECT_EQ(prefs.at("E_LevelNumber"), 1);
    EXPECT_EQ(prefs.at("E_UnlockLevel"), 2);
    EXPECT_GT(prefs.at("Coin").get<int>(), 500) << "the level's coins are paid";
    EXPECT_EQ(prefs.at("pelmo"), 0);
}

TEST_F(RoadRun, ALostBoutRetriesThroughTheLoadingScreenKeepingTheOpponent) {
    // The line-up a match of the way in stored: the lead opponent E3, alone.
    store({{"Mode", 1}, {"Players", 1}}, {{"Enemy1", "E3"}, {"Enemy2", "No_Enemy"}});
    const Result r = run("--quick-fight --seconds 24 --script " + road("lose-and-retry.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    expectInOrder(r, {"scene \"GamePlay\" loaded", "line-up: player 0 against E3", "Player0 (Player) is beaten",
                      "result: level failed", "click \"RetryButton\"", "retry: the same opponent again",
                      "scene \"Loading\" loaded", "scene \"GamePlay\" loaded",
                      "match line-up: level 1, one on one, player 0 against E3"});
    EXPECT_EQ(prefsOf(r).at("pelmo"), 1);
    EXPECT_EQ(prefsOf(r).at("Enemy1"), "E3");
}

TEST_F(RoadRun, PauseFreezesTheClockAndTheFightersAndResumeGoesOn) {
    const Result r = run("--quick-fight --seconds 20 --script " + road("pause.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    expectInOrder(r, {"paused at 8.02 s of game time", "resumed at 8.02 s of game time"});
    // The slice holds only what was printed between the pause and the resume, so blows before the
    // pause do not count against it.
    const std::string during = r.out.substr(r.out.find("paused at"), r.out.find("resumed at") - r.out.find("paused at"));
    EXPECT_EQ(count(during, "lands a blow"), 0u) << during;
    EXPECT_EQ(count(during, "combo"), 0u) << during;
    const std::string after = r.out.substr(r.out.find("resumed at"));
    EXPECT_GE(count(after, "lands a blow"), 1u) << "the bout goes on\n" << after;
}

TEST_F(RoadRun, AReviveThroughTheRewardedAdBringsThePlayerBackToFullHealth) {
    const Result r = run("--quick-fight --seconds 40 --script " + road("revive.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    expectInOrder(r, {"health 100 -> 25", "revive offered at health 25", "click \"ReviveButton\"", "revive panel open",
                      "ad shown: rewarded interstitial", "reward paid:", "revive: the player's health is back to 100",
                      "Player0 (Player) takes damage"});
    // Cutting here drops the earlier "health 100 -> 25", which would otherwise satisfy the next
    // check without any blow after the revive.
    const std::string after = r.out.substr(r.out.find("revive: the player's"));
    EXPECT_THAT(after, testing::HasSubstr("health 100 -> ")) << "the next blow lands on a full bar";
    EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("is beaten")));
}

TEST_F(RoadRun, TheLastLevelWonEndsTheLadderOnTheMainMenu) {
    // E_LevelNumber counts from zero, so 24 is the twenty-fifth level. Winning it moves the number
    // on to 25 but leaves E_UnlockLevel at 25, where the first test's win raised both.
    store({{"Mode", 1}, {"E_LevelNumber", 24}, {"E_UnlockLevel", 25}, {"Coin", 500}});
    const Result r = run("--quick-fight --seconds 22 --script " + road("win-last-level.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    expectInOrder(r, {"EnemyE1 (Enemy) is beaten", "result: level complete",
                      "level complete: E_LevelNumber 25, E_UnlockLevel 25", "click \"claim_button\"", "coins counted: ",
                      "next: the main menu", "scene \"MainMenu\" loaded"});
    const auto prefs = prefsOf(r);
    EXPECT_EQ(prefs.at("E_UnlockLevel"), 25);
    EXPECT_GT(prefs.at("Coin").get<int>(), 500);
}

}  // namespace road_run
