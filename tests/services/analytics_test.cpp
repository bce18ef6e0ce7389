// Analytics: every event as one JSON line, and a file that cannot be written.
#include "engine/services/json_lines_analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "tests/support/world_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public testing_support::WorldTest {
protected:
    // The random number in the name keeps runs from sharing a folder. The folder is only named
    // here, not created, so a test that needs it to exist must make it.
    AnalyticsTest() : dir(fs::temp_directory_path() / ("wrestle-analytics-" + std::to_string(std::random_device{}()))) {}
    ~AnalyticsTest() override { fs::remove_all(dir); }

    // Parses each line on its own, so a line that is not complete JSON throws and fails the test.
    // A file that cannot be opened gives an empty list.
    std::vector<nlohmann::json> lines(const fs::path& file) const {
        std::ifstream in(file);
        std::vector<nlohmann::json> out;
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    fs::path dir;
    // 1714566605 s after the epoch is 2024-05-01 12:30:05 UTC, and the extra 250 ms show that the
    // written time keeps its milliseconds as ".250Z".
    WallTime at = WallTime{} + std::chrono::seconds(1714566605) + std::chrono::milliseconds(250);
};

TEST_F(AnalyticsTest, BothBackEndsAppendOneLineAnEventWithTimeBackEndNameAndParameters) {
    const fs::path file = analyticsFileIn(dir / "made-on-demand");
    JsonLinesAnalytics a(file, [this] { return at; });
    a.logEvent("cp_slot1_clicked");
    a.logEvent("Start_btn_click", "Home", "Start_Button");
    a.logEvent("Level Selection", "Level No.", std::int64_t{4});
    a.logEvent("mixed", {{"x", 1.5}, {"y", std::string("z")}});
    a.customEvent("E_LevelStart", {{"GamePlay", std::int64_t{3}}});

    const auto got = lines(file);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], nlohmann::json::parse(R"({"time": "2024-05-01T12:30:05.250Z", "backend": "service",
                                                 "name": "cp_slot1_clicked", "parameters": {}})"));
    EXPECT_EQ(got[1]["parameters"], nlohmann::json::parse(R"({"Home": "Start_Button"})"));
    EXPECT_EQ(got[2]["parameters"]["Level No."], 4);
    EXPECT_EQ(got[3]["parameters"], nlohmann::json::parse(R"({"x": 1.5, "y": "z"})"));
    EXPECT_EQ(got[4]["backend"], "engine");
    EXPECT_EQ(got[4]["parameters"], nlohmann::json::parse(R"({"GamePlay": 3})"));

    // The first object still exists here. Opening the same file again must keep its five lines, so
    // one more event makes 5 + 1 = 6.
    JsonLinesAnalytics again(file, [this] { return at; });
    again.logEvent("later");
    EXPECT_EQ(lines(file).size(), 6u) << "a new run appends";
}

TEST_F(AnalyticsTest, AnUnwritableFileIsLoggedOnceAndEventsKeepComing) {
    fs::create_directories(dir);
    // A regular file cannot have children, so the path below it can be neither created nor opened,
    // whatever rights the test runs with.
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    JsonLinesAnalytics a(dir / "blocker" / "analytics.jsonl");
    a.logEvent("one");
    a.logEvent("two");
    a.logEvent("three");
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Analytics: cannot write events to"));
}

TEST_F(AnalyticsTest, WithoutABackEndEventsAreDroppedWithOneWarning) {
    analytics(*world).logEvent("a");
    // The second event must add no warning of its own. The one line therefore names "a", the event
    // that met the missing back end first.
    analytics(*world).logEvent("b");
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains("\"a\" and later events are dropped"));
}

}  // namespace
}  // namespace engine
