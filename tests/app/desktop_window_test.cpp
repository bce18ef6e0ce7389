// The desktop's keys and game controller in the window, under a virtual X server: the way in and
// a fight played on the keys alone (handed to SDL as key events) and on a virtual game controller
// alone (SDL's own, so its events, mapping and rumble are SDL's), F11, and the focus drawn as a
// ring on the main menu.
// Exits 77 (ctest's skip) with a message when no X server can be started here.
//   desktop_window_test <path of the wrestle program> <folder of the docs' scripts>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

#include "app/view/png.h"
#include "tests/app/virtual_display.h"

namespace {

using namespace window_testing;


struct Played {
    int exitCode = -1;
    std::string output;
    std::optional<app::view::RgbImage> image;
};

std::string program, docs, display;

// A run started from the main menu on a fresh saved game, playing the script for `frames` frames
// (1/60 s each) and taking the last one's picture; finish() waits for it.
class WindowRun {
public:
    WindowRun(const std::string& script, int frames, const std::string& size = "1280x720", bool dumpPrefs = false,
              const std::vector<std::string>& extraEnv = {})
        : dir_(fs::temp_directory_path() / ("wrestle-desktop-window-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(dir_);
        const fs::path output = log();
        std::vector<std::string> args{program, "--scene", "MainMenu", "--data-dir", (dir_ / "data").string(), "--frames",
                                      std::to_string(frames), "--resolution", size, "--screenshot",
                                      (dir_ / "shot.png").string(), "--script", script};
        if (dumpPrefs) args.push_back("--dump-prefs");
        std::vector<std::string> env = environmentWith(display);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        pid_ = spawn(args, env, &output);
    }
    Played finish() {
        Played p;
        p.exitCode = pid_ ? waitFor(pid_, std::chrono::seconds(400)) : -1;
        std::ifstream in(log());
        p.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        p.image = app::view::readPng(dir_ / "shot.png");
        fs::remove_all(dir_);
        return p;
    }

private:
    fs::path log() const { return dir_ / "run.log"; }
    fs::path dir_;
    pid_t pid_ = 0;
};

// The two long runs play in a small window, so software drawing costs little.
Played keysRun, padRun;

long count(const std::string& text, const std::string& what) {
    long n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

void expectTheWayInAndBlows(const Played& p) {
    ASSERT_EQ(p.exitCode, 0) << p.output;
    for (const char* step : {"focus pressed: PlayButton", "focus pressed: nextButton", "wrestler chosen: 0",
                             "focus pressed: SinglePlayerMode", "scene \"Level Selection\" loaded", "level chosen: 1",
                             "focus pressed: NextBtn", "scene \"GamePlay\" loaded", "round starts"})
        EXPECT_THAT(p.output, testing::HasSubstr(step));
    EXPECT_GE(count(p.output, "Player0 lands a blow"), 3) << p.output;
    EXPECT_THAT(p.output, testing::HasSubstr("0 script problems, 0 errors"));
}

TEST(DesktopWindow, TheKeysAloneWalkFromTheMainMenuIntoAMatchAndLandBlows) { expectTheWayInAndBlows(keysRun); }

TEST(DesktopWindow, AGameControllerAloneDoesTheSameAndRumblesWithTheGamesVibration) {
    const Played& p = padRun;
    expectTheWayInAndBlows(p);
    EXPECT_THAT(p.output, testing::ContainsRegex("the game controller rumbled [1-9][0-9]* times"))
        << "the opponent's combo vibrates, and the controller rumbles with it";
}

TEST(DesktopWindow, TheFocusIsDrawnAsABrightRingAroundItsButton) {
    // One Enter: the focus shows on PLAY (canvas 640, 290 from the bottom; 320 x 100).
    const fs::path script = fs::temp_directory_path() / ("wrestle-enter-" + std::to_string(std::random_device{}()) + ".txt");
    std::ofstream(script) << "1.0 key down return\n1.1 key up return\n";
    const Played p = WindowRun(script.string(), 90).finish();
    fs::remove(script);
    ASSERT_EQ(p.exitCode, 0) << p.output;
    ASSERT_THAT(p.output, testing::HasSubstr("focus: PlayButton"));
    ASSERT_TRUE(p.image);
    const auto& im = *p.image;
    auto ringPixels = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(x)) * 3;
                if (im.pixels[i] > 230 && im.pixels[i + 1] > 195 && im.pixels[i + 1] < 240 && im.pixels[i + 2] < 90) ++n;
            }
        return n;
    };
    // The picture's rows run from the top: PLAY spans rows 380 .. 480 from the top on a 720 high picture.
    const int around = ringPixels(460, 820, 225, 355);
    const int elsewhere = ringPixels(460, 820, 360, 530);
    EXPECT_GT(around, 1500) << "the ring around PLAY";
    EXPECT_LT(elsewhere, 100) << "no ring around the buttons below it";
}

TEST(DesktopWindow, F11SwitchesFullScreenAndTheSettingIsSaved) {
    const fs::path script = fs::temp_directory_path() / ("wrestle-f11-" + std::to_string(std::random_device{}()) + ".txt");
    std::ofstream(script) << "0.5 key down f11\n0.6 key up f11\n";
    const Played p = WindowRun(script.string(), 60, "640x360", true).finish();
    fs::remove(script);
    ASSERT_EQ(p.exitCode, 0) << p.output;
    EXPECT_THAT(p.output, testing::HasSubstr("\"Desktop_Fullscreen\":1"));
}

// The frame log (for finding which frames are late): a header, then one line a frame in order,
// each stepped 1/60 s on (a screenshot's clock), its work the sum of its parts, and the time to
// the next frame's start on every line but the last.
TEST(DesktopWindow, TheFrameLogHasALineForEveryFrameInOrder) {
    const fs::path logFile = fs::temp_directory_path() / ("wrestle-frame-log-" + std::to_string(std::random_device{}()) + ".tsv");
    const fs::path script = fs::temp_directory_path() / ("wrestle-frame-log-" + std::to_string(std::random_device{}()) + ".txt");
    std::ofstream(script) << "0.2 key down down\n0.3 key up down\n";
    constexpr int kFrames = 40;
    const Played p = WindowRun(script.string(), kFrames, "640x360", false, {"WRESTLE_FRAME_LOG=" + logFile.string()}).finish();
    fs::remove(script);
    ASSERT_EQ(p.exitCode, 0) << p.output;
    std::ifstream in(logFile);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << "no frame log at " << logFile;
    EXPECT_THAT(line, testing::StartsWith("frame\tstart_ms\tinterval_ms\tgame_s\ttime_scale\twork_ms\tworld_ms\tdescribe_ms\tswap_ms\tdraw_ms\trest_ms\t"));
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::istringstream fields(line);
        // The numbers up to the HUD's pixels; the passes' column is empty without WRESTLE_PASS_TIMES.
        for (double v = 0.0; row.size() < 20 && fields >> v;) row.push_back(v);
        ASSERT_EQ(row.size(), 20u) << line;
        rows.push_back(row);
    }
    fs::remove(logFile);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kFrames));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<double>& r = rows[i];
        EXPECT_EQ(r[0], static_cast<double>(i + 1));
        EXPECT_NEAR(r[3], static_cast<double>(i + 1) / 60.0, 1e-3) << "frame " << i + 1;
        EXPECT_NEAR(r[5], r[6] + r[7] + r[8] + r[9] + r[10], 0.01) << "frame " << i + 1;
        if (i + 1 < rows.size()) {
            EXPECT_NEAR(r[2], rows[i + 1][1] - r[1], 0.01) << "frame " << i + 1;
            EXPECT_GT(r[2], 0.0);
        } else {
            EXPECT_EQ(r[2], 0.0);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::cerr << "usage: desktop_window_test <path of the wrestle program> <folder of the docs' scripts>\n";
        return 2;
    }
    program = argv[1];
    docs = argv[2];
    VirtualDisplay own;
    display = displayForTests(own);
    if (display.empty()) return kSkipped;
    // One after the other: SDL hands a game controller's events only to the window with the focus.
    keysRun = WindowRun(docs + "/keys-only.txt", 3720, "640x360").finish();
    padRun = WindowRun(docs + "/pad-only.txt", 3720, "640x360").finish();
    return RUN_ALL_TESTS();
}
