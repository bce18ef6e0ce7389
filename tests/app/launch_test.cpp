// The two programs: wrestle runs headless without the window's libraries and hands a window run
// to wrestle-window beside it; without that program beside it, a window run says so and exits 3.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "tests/app/run_program.h"

namespace fs = std::filesystem;

namespace launch {
namespace {

using Result = app_testing::ProgramRun;  // standard output and standard error together

Result run(const std::string& command) { return app_testing::runCommand(command); }

class Launch : public testing::Test {
protected:
    Launch() {
        dir = fs::temp_directory_path() / ("wrestle-launch-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    ~Launch() override { fs::remove_all(dir); }
    fs::path dir;
};

// What the dynamic loader reports loading, one library a line, for a headless run of a few frames.
TEST_F(Launch, AHeadlessRunLoadsNoneOfTheWindowsLibraries) {
    const Result r = run("LD_DEBUG=libs " + std::string(WRESTLE_BINARY) + " --headless --quick-fight --frames 5 --data-dir " +
                         dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_THAT(r.out, testing::HasSubstr("calling init: ")) << "the loader reported nothing";
    ASSERT_THAT(r.out, testing::HasSubstr("libc.so")) << "the loader's report is not the one expected";
    for (const char* library : {"libSDL2", "libepoxy", "libGL", "libfreetype", "libfontconfig", "libpulse", "libasound",
                                "libX11", "libwayland", "libssl", "libcrypto", "libcpp-httplib", "libwrestle_https"})
        EXPECT_THAT(r.out, testing::Not(testing::HasSubstr(library))) << "a headless run loaded " << library;
}

// The formatting library's compiled half and SQLite are built into the headless program, so its
// start-up loads neither shared object (and binds none of their symbols).
TEST_F(Launch, AHeadlessRunLoadsNeitherTheFormattingLibraryNorSqlite) {
    const Result r = run("LD_DEBUG=libs " + std::string(WRESTLE_BINARY) + " --headless --quick-fight --frames 1 --data-dir " +
                         dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_THAT(r.out, testing::HasSubstr("calling init: ")) << "the loader reported nothing";
    for (const char* library : {"libfmt", "libsqlite3"})
        EXPECT_THAT(r.out, testing::Not(testing::HasSubstr(library))) << "a headless run loaded " << library;
}

// The https transport (and with it the TLS libraries) is opened when an https address is first
// fetched, and then does the fetch.
TEST_F(Launch, TheHttpsTransportIsLoadedWhenAnHttpsAddressIsFetched) {
    const Result r = run("LD_DEBUG=libs " + std::string(WRESTLE_BINARY) +
                         " --headless --seconds 25 --remote-config https://127.0.0.1:1/rc.json --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("remote config: fetch failed")) << "no fetch was made";
    const auto initialised = [&](const std::string& library) {
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            if (line.find("calling init: ") != std::string::npos && line.find(library) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(initialised("libwrestle_https.so")) << r.out;
    EXPECT_TRUE(initialised("libssl")) << "the transport fetched without TLS";
    EXPECT_LT(r.out.find("transferring control"), r.out.find("libwrestle_https.so"))
        << "the transport was loaded before the program started, not on first use";
}

TEST_F(Launch, AWindowRunWithoutTheWindowProgramBesideItSaysSoAndExitsThree) {
    const fs::path lonely = dir / "wrestle";
    fs::copy_file(WRESTLE_BINARY, lonely);
    const Result r = run(lonely.string() + " --scene GamePlay --frames 3 --data-dir " + dir.string());
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("the window program " + (dir / "wrestle-window").string() + " is missing"));
    EXPECT_THAT(r.out, testing::HasSubstr("--headless"));
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3")) << "nothing ran before the window program was looked for";

    const Result headless = run(lonely.string() + " --headless --frames 3 --data-dir " + dir.string());
    EXPECT_EQ(headless.exitCode, 0) << "the headless program alone still plays: " << headless.out;
}

TEST_F(Launch, BadArgumentsAreRefusedBeforeTheWindowProgramIsLookedFor) {
    const fs::path lonely = dir / "wrestle";
    fs::copy_file(WRESTLE_BINARY, lonely);
    const Result r = run(lonely.string() + " --frames -4");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("window program")));
}

}  // namespace
}  // namespace launch
