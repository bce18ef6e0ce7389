// The desktop's keys and controller end to end without a window: a key bound on the main menu's
// settings panel is the key of the next launch's match, the way in plays on the keys alone and on
// the controller alone, the script's controller lines are checked, and with no display and no
// --headless the program says so in one line and exits 3.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <sys/wait.h>

#include "app/script.h"
#include "tests/app/run_program.h"

namespace fs = std::filesystem;

namespace desktop_run {

using Result = app_testing::ProgramRun;  // standard output and standard error together

class DesktopRun : public testing::Test {
protected:
    DesktopRun() {
        dir = fs::temp_directory_path() / ("wrestle-desktop-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "save");
    }
    ~DesktopRun() override { fs::remove_all(dir); }

    // `environment` goes before the program (env's own syntax: "-u DISPLAY").
    Result run(const std::string& args, const std::string& environment = "") {
        const std::string cmd = (environment.empty() ? "" : "env " + environment + " ") + std::string(WRESTLE_BINARY) +
                                " " + args;
        return app_testing::runCommand(cmd);
    }
    std::string save() const { return "--data-dir " + (dir / "save").string(); }
    std::string file(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    static long count(const std::string& text, const std::string& what) { return app_testing::countOf(text, what); }
    fs::path dir;
};

TEST_F(DesktopRun, AKeyBoundOnTheSettingsPanelIsTheKeyOfTheNextLaunch) {
    const Result bind = run("--headless --scene MainMenu --seconds 3 --dump-prefs " + save() + " --script " +
                            file("bind.txt",
                                 "0.5 click SettingButton\n"
                                 "1.0 click DesktopSettingsButton\n"
                                 "1.5 click KeyPunchButton\n"
                                 "2.0 key down p\n"
                                 "2.1 key up p\n"));
    ASSERT_EQ(bind.exitCode, 0) << bind.out;
    ASSERT_THAT(bind.out, testing::HasSubstr("\"Desktop_Key_Punch\":\"p\""));

    // A new launch on the same saved game: P punches, J does nothing any more.
    const std::string walk = "5.5 key down d\n8.5 key up d\n";
    const Result withP = run("--headless --quick-fight --seconds 12 " + save() + " --script " +
                             file("p.txt", walk + "8.5 key down p\n11.5 key up p\n"));
    ASSERT_EQ(withP.exitCode, 0) << withP.out;
    EXPECT_GE(count(withP.out, "Player0 lands a blow"), 3) << withP.out;
    const Result withJ = run("--headless --quick-fight --seconds 12 " + save() + " --script " +
                             file("j.txt", walk + "8.5 key down j\n11.5 key up j\n"));
    ASSERT_EQ(withJ.exitCode, 0) << withJ.out;
    EXPECT_EQ(count(withJ.out, "Player0 lands a blow"), 0) << withJ.out;
}

// Escape in the match is the HUD's own pause: the clock and the fighters stop until it is pressed
// again (the pause panel's RESUME).
TEST_F(DesktopRun, EscapePausesTheMatchAndEscapeAgainResumesIt) {
    const Result r = run("--headless --quick-fight --seconds 16 " + save() + " --script " +
                         file("escape.txt", "8 key down escape\n8.1 key up escape\n12 key down escape\n"
                                            "12.1 key up escape\n"));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto paused = r.out.find("paused at 8.03 s of game time");
    const auto resumed = r.out.find("resumed at 8.03 s of game time");
    ASSERT_NE(paused, std::string::npos) << r.out;
    ASSERT_NE(resumed, std::string::npos) << r.out;
    ASSERT_LT(paused, resumed);
    const std::string during = r.out.substr(paused, resumed - paused);
    EXPECT_EQ(count(during, "lands a blow"), 0) << during;
    EXPECT_EQ(count(during, "takes damage"), 0) << during;
}

// The scripts in docs/ press no pointer at all: keys, or the controller's buttons and stick.
TEST_F(DesktopRun, TheWayInAndAFightPlayOnTheKeysAloneAndOnTheControllerAlone) {
    for (const char* script : {"keys-only.txt", "pad-only.txt"}) {
        SCOPED_TRACE(script);
        const fs::path path = fs::path(WRESTLE_DOCS) / script;
        std::ifstream in(path);
        const app::ScriptParse parsed = app::parseScript(in);
        ASSERT_EQ(parsed.error, "");
        for (const app::ScriptAction& a : parsed.actions)
            EXPECT_TRUE(a.kind == app::ScriptAction::Kind::Key || a.kind == app::ScriptAction::Kind::Pad) << a.text;

        fs::remove_all(dir / "save");
        const Result r = run("--headless --scene MainMenu --seconds 62 " + save() + " --script " + path.string());
        ASSERT_EQ(r.exitCode, 0) << r.out;
        for (const char* step : {"focus pressed: PlayButton", "wrestler chosen: 0", "scene \"Level Selection\" loaded",
                                 "focus pressed: NextBtn", "scene \"GamePlay\" loaded", "round starts"})
            EXPECT_THAT(r.out, testing::HasSubstr(step));
        EXPECT_GE(count(r.out, "Player0 lands a blow"), 3) << r.out;
    }
}

TEST(PadScriptLines, AreCheckedLikeEveryOtherLine) {
    const struct {
        const char* line;
        const char* error;  // empty: accepted
    } cases[] = {
        {"1 pad down a", ""},
        {"1 pad up rightshoulder", ""},
        {"1 pad stick 1 -0.5", ""},
        {"1 pad down z", "\"z\" is not a game-controller button"},
        {"1 pad press a", "pad needs down or up and a button"},
        {"1 pad stick 2 0", "pad stick needs x and y from -1 to 1"},
        {"1 pad stick left", "pad needs down or up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::istringstream in(c.line);
        const app::ScriptParse parsed = app::parseScript(in);
        if (*c.error) EXPECT_THAT(parsed.error, testing::HasSubstr(c.error));
        else EXPECT_EQ(parsed.error, "");
    }
}

TEST_F(DesktopRun, AFrameRateOutsideOneToAThousandOrWithoutAWindowIsRefused) {
    for (const char* args : {"--fps 0", "--fps 1001", "--fps sixty", "--headless --fps 30"}) {
        SCOPED_TRACE(args);
        const Result r = run(std::string(args) + " --frames 3 " + save());
        EXPECT_EQ(r.exitCode, 2) << r.out;
        EXPECT_THAT(r.out, testing::HasSubstr("--fps"));
    }
}

TEST_F(DesktopRun, WithoutADisplayAWindowRunSaysSoInOneLineAndExitsThree) {
    const Result r = run("--scene MainMenu --frames 30 " + save(), "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_EQ(count(r.out, "\n"), 1) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("no display"));
    EXPECT_THAT(r.out, testing::HasSubstr("--headless"));
    EXPECT_FALSE(fs::exists(dir / "save" / "prefs.sqlite3")) << "no game was started";
}

}  // namespace desktop_run
