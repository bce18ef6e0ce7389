// A bout recorded in the window replays headless to the same digests: a few seconds of the quick
// fight in a window under a virtual X server, on the wall clock with frames of varying length,
// the keys handed to SDL as key events; then the recording played headless.
// Exits 77 (ctest's skip) with a message when no X server can be started here.
//   replay_window_test <path of the wrestle program>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <random>
#include <regex>

#include "tests/app/run_program.h"
#include "tests/app/virtual_display.h"

namespace {

using namespace window_testing;


std::string program, display;

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WindowRecording : public testing::Test {
protected:
    WindowRecording() : dir(fs::temp_directory_path() / ("wrestle-replay-window-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(dir);
    }
    ~WindowRecording() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(WindowRecording, ABoutPlayedInTheWindowReplaysHeadlessToTheSameDigests) {
    // The round starts 5 s in; the player walks at the opponent and punches and kicks on the keys.
    std::ofstream(dir / "keys.txt") << "5.2 key down d\n5.9 key down j\n6.3 key up j\n6.5 key down j\n6.9 key up j\n"
                                       "7.0 key up d\n7.1 key down k\n7.4 key up k\n";
    const fs::path rec = dir / "bout.rec", windowLog = dir / "window.txt";
    const pid_t pid = spawn({program, "--quick-fight", "--seconds", "8", "--resolution", "640x360", "--data-dir",
                             (dir / "window-data").string(), "--script", (dir / "keys.txt").string(), "--record",
                             rec.string()},
                            environmentWith(display), &windowLog);
    ASSERT_NE(pid, 0);
    ASSERT_EQ(waitFor(pid, std::chrono::seconds(120)), 0) << readAll(windowLog);
    const std::string window = readAll(windowLog);
    const std::string recording = readAll(rec);
    EXPECT_THAT(recording, testing::HasSubstr("ads wait-for-player"));
    // The window's frames are as long as the wall clock made them, and the keys came through SDL.
    // (A loaded machine draws fewer frames in the 8 s, each at most 0.1 s long: 80 at the least.)
    EXPECT_GT(app_testing::countOf(recording, " dt "), 40) << recording;
    EXPECT_THAT(recording, testing::HasSubstr("key down j"));
    EXPECT_THAT(window, testing::HasSubstr("Player0 lands a blow")) << window;

    const app_testing::ProgramRun replayed = app_testing::runCommand(
        "{ " + program + " --headless --data-dir " + (dir / "replay-data").string() + " --replay " + rec.string() +
        " > " + (dir / "replayed.txt").string() + "; }");
    EXPECT_EQ(replayed.exitCode, 0) << replayed.out;
    std::smatch m;
    const std::regex verdict("^replay: ([0-9]+) frames, ([0-9]+) hashes matched\n$");
    ASSERT_TRUE(std::regex_match(replayed.out, m, verdict)) << replayed.out;
    EXPECT_EQ(std::stol(m[2]), app_testing::countOf(recording, " hash ")) << "every digest of the recording matched";
    EXPECT_GE(std::stol(m[2]), 2) << "one digest every 60 frames and one after the last";

    // The transcript is the window's, less the window's own complaints (no sound device here).
    std::string windowTranscript;
    std::istringstream lines(window);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("wrestle: ", 0) != 0) windowTranscript += line + '\n';
    EXPECT_EQ(readAll(dir / "replayed.txt"), windowTranscript);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::cerr << "usage: replay_window_test <path of the wrestle program>\n";
        return 2;
    }
    program = argv[1];
    VirtualDisplay own;
    display = displayForTests(own);
    if (display.empty()) return kSkipped;
    return RUN_ALL_TESTS();
}
