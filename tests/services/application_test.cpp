// The application service: which links open, and that a link reaches the handler as one argument
// with no shell in between.
#include "engine/services/system_application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "tests/support/world_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(OpenableLink, OnlyWebAndStoreLinksWithoutSpacesOrControlCharacters) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"https://example.test/game", true},
        {"http://example.test/?id=1&x=2", true},
        {"market://details?id=wrestle", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.test", false},
        {"https://example.test/a b", false},
        {"https://example.test/\nrm", false},
        {"--help", false},
        {"", false},
        {"https://example.test/" + std::string(2100, 'a'), false},
    };
    for (const auto& [url, ok] : cases) {
        SCOPED_TRACE(url.substr(0, 60));
        EXPECT_EQ(isOpenableLink(url), ok);
    }
}

TEST(PercentEncode, KeepsUnreservedCharactersOnly) {
    // The percent sign is itself encoded, so "100%" becomes "100%25" and decoding gives the text
    // back unchanged.
    EXPECT_EQ(percentEncode("Play me: 100% fun & free!"), "Play%20me%3A%20100%25%20fun%20%26%20free%21");
}

class SystemApplicationTest : public testing_support::WorldTest {
protected:
    SystemApplicationTest() {
        dir = fs::temp_directory_path() / ("wrestle-app-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        // The script writes to args.tmp and then renames it to args. The rename happens in one
        // step, so once args exists it is complete and argsSeen cannot read half of it.
        handler = dir / "handler.sh";
        // Writes each argument on a line of its own, so the test sees how the link arrived.
        std::ofstream(handler) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (dir / "args").string()
                               << ".tmp\"\nmv \"" << (dir / "args").string() << ".tmp\" \"" << (dir / "args").string()
                               << "\"\n";
        // A newly written file has no execute bit, and without one the handler could not be
        // started.
        fs::permissions(handler, fs::perms::owner_all);
    }
    ~SystemApplicationTest() override { fs::remove_all(dir); }

    // The handler is a separate process, so its output is polled for up to 500 x 10 ms = 5 s. If
    // it never comes, the result is an empty string and the comparison in the test fails.
    std::string argsSeen() {
        for (int i = 0; i < 500 && !fs::exists(dir / "args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(dir / "args");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir, handler;
};

TEST_F(SystemApplicationTest, ALinkReachesTheHandlerAsOneArgumentAndNoShellReadsIt) {
    SystemApplication app(SystemApplicationOptions{handler.string(), {}});
    // A shell reading this link would run touch and create "pwned". ${IFS} takes the place of a
    // space, since a link with a real space would be refused before it reached the handler.
    const std::string link = "https://example.test/a;touch${IFS}" + (dir / "pwned").string() + "&b=$(id)|c`x`";
    EXPECT_TRUE(app.openUrl(link));
    EXPECT_EQ(argsSeen(), link + "\n");
    // This check comes after argsSeen has waited for the handler, so the handler had its chance to
    // create the file.
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(SystemApplicationTest, ARefusedLinkStartsNothing) {
    SystemApplication app(SystemApplicationOptions{handler.string(), {}});
    EXPECT_FALSE(app.openUrl("file:///etc/passwd"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Link refused"));
    // A handler started by mistake would need a moment to write its file, so looking at once could
    // miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(dir / "args"));
}

TEST_F(SystemApplicationTest, SharingHandsAMailLinkWithTheTextEncoded) {
    SystemApplication app(SystemApplicationOptions{handler.string(), {}});
    app.shareText("Wrestle", "Try it: https://example.test/?a=1&b=2");
    // The "&" and "=" of the shared text arrive as %26 and %3D. Left as they are, "&b=2" would be
    // read as another field of the mail link and cut the body short.
    EXPECT_EQ(argsSeen(), "mailto:?subject=Wrestle&body=Try%20it%3A%20https%3A%2F%2Fexample.test%2F%3Fa%3D1%26b%3D2\n");
}

TEST_F(SystemApplicationTest, AMissingHandlerIsLoggedAndReportedAsFailure) {
    // The link itself is acceptable, so the false result can come only from the handler that does
    // not exist.
    SystemApplication app(SystemApplicationOptions{(dir / "no-such-handler").string(), {}});
    EXPECT_FALSE(app.openUrl("https://example.test/"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Could not start"));
}

TEST_F(SystemApplicationTest, TheWorldsDefaultLogsLinksAndQuitsTheRun) {
    ApplicationService& app = application(*world);
    // The default service reports success although it opens nothing, so game code takes the same
    // path as with a real handler.
    EXPECT_TRUE(app.openUrl("https://example.test/"));
    EXPECT_TRUE(log.contains("Link not opened in this run: https://example.test/"));
    app.quit();
    EXPECT_TRUE(world->quitRequested());
}

// Ages the game measures (an app-open ad's four hours) follow the world's clock, so a headless run
// that plays ten minutes in a moment sees ten minutes pass, whatever the wall clock does.
TEST_F(SystemApplicationTest, TheTimeOfTheApplicationIsTheWorldsClock) {
    SystemApplicationOptions options;
    options.now = worldWallClock(*world);
    SystemApplication installed(options);
    ApplicationService& unlaunched = application(*world);
    // Both start times are read before the world moves on, so each service is measured against its
    // own start and the two need not agree on the date.
    const WallTime startUnlaunched = unlaunched.now();
    const WallTime startInstalled = installed.now();
    EXPECT_LT(std::chrono::abs(startUnlaunched - systemNow()), std::chrono::minutes(1)) << "it starts at today's date";

    seconds(600.0);
    const auto passed = [](WallTime from, WallTime to) { return std::chrono::duration<double>(to - from).count(); };
    EXPECT_NEAR(passed(startUnlaunched, unlaunched.now()), 600.0, 1e-3);
    EXPECT_NEAR(passed(startInstalled, installed.now()), 600.0, 1e-3);
}

}  // namespace
}  // namespace engine
