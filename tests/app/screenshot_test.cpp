// The window end to end: under a virtual X server the program plays the match scene into a combo,
// saves a screenshot, and the picture shows the ring, both fighters in their colours and the HUD;
// and a picture of the line-up shows every roster wrestler in an outfit unlike every other's.
// Exits 77 (ctest's skip) with a message when no X server can be started here.
//   screenshot_test <path of the wrestle program>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/view/look.h"
#include "app/view/png.h"
#include "app/view/scene_view.h"
#include "app/view/ui_view.h"
#include "tests/app/virtual_display.h"

extern char** environ;

namespace fs = std::filesystem;
using engine::vec3;

namespace {

using namespace window_testing;


struct Shot {
    int exitCode = -1;
    std::string output;  // standard output and standard error of the run
    std::optional<app::view::RgbImage> image;
    std::vector<std::string> fighters;  // as the run reported them
};
Shot shot, lineUp;

// Plays `scene` for `frames` frames (with `script`, when there is one) and takes the picture.
Shot takeShot(const std::string& program, const std::string& display, const std::string& scene, int frames,
              const std::string& script) {
    const fs::path dir = fs::temp_directory_path() / ("wrestle-shot-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // The match is photographed at its fight, as the practice way in (--quick-fight) opens it.
    std::vector<std::string> args{program, "--scene", scene, "--data-dir", (dir / "data").string(), "--frames",
                                  std::to_string(frames), "--screenshot", (dir / "shot.png").string()};
    if (scene == "GamePlay") {
        args.erase(args.begin() + 1, args.begin() + 3);
        args.insert(args.begin() + 1, "--quick-fight");
    }
    if (!script.empty()) {
        std::ofstream(dir / "script.txt") << script;
        args.insert(args.end(), {"--script", (dir / "script.txt").string()});
    }
    const fs::path log = dir / "run.log";
    Shot s;
    const pid_t pid = spawn(args, environmentWith(display), &log);
    s.exitCode = pid ? waitFor(pid, std::chrono::seconds(240)) : -1;
    std::ifstream in(log);
    s.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    s.image = app::view::readPng(dir / "shot.png");
    const std::string mark = "fighters drawn: ";
    if (const auto at = s.output.find(mark); at != std::string::npos) {
        std::stringstream names(s.output.substr(at + mark.size(), s.output.find('\n', at) - at - mark.size()));
        for (std::string n; std::getline(names, n, ',');) s.fighters.push_back(n.substr(n.find_first_not_of(' ')));
    }
    fs::remove_all(dir);
    return s;
}

struct Pixel {
    int r, g, b;
};
Pixel pixel(const app::view::RgbImage& im, int x, int y) {
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(x)) * 3;
    return {im.pixels[i], im.pixels[i + 1], im.pixels[i + 2]};
}

// Pixels of a lit surface of colour `c`: the light is white, so a lit colour keeps its share of
// each channel (its chromaticity) however bright it is.
int countLit(const app::view::RgbImage& im, vec3 c, float tolerance, int minBrightness) {
    const vec3 want = c / (c.x + c.y + c.z);
    int n = 0;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            const Pixel p = pixel(im, x, y);
            const int sum = p.r + p.g + p.b;
            if (sum < minBrightness) continue;
            const vec3 got = vec3(static_cast<float>(p.r), static_cast<float>(p.g), static_cast<float>(p.b)) / static_cast<float>(sum);
            if (glm::length(got - want) < tolerance) ++n;
        }
    return n;
}

class Screenshot : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(shot.exitCode, 0) << shot.output;
        ASSERT_TRUE(shot.image) << "no picture was saved\n" << shot.output;
    }
    const app::view::RgbImage& image() const { return *shot.image; }
};

TEST_F(Screenshot, TheRunSavesAPictureOfTheWindowAndNamesTheFightersInIt) {
    EXPECT_EQ(image().width, 1280);
    EXPECT_EQ(image().height, 720);
    EXPECT_THAT(shot.fighters, testing::ElementsAre("ComboPlayer0", "ComboEnemyE1")) << shot.output;
    EXPECT_THAT(shot.output, testing::HasSubstr("combo fighters closed in")) << "the picture is taken mid-combo";
}

TEST_F(Screenshot, ThePictureIsNotBlank) {
    std::set<int> colours;
    double sum = 0.0, squares = 0.0;
    for (int y = 0; y < image().height; y += 2)
        for (int x = 0; x < image().width; x += 2) {
            const Pixel p = pixel(image(), x, y);
            colours.insert(p.r << 16 | p.g << 8 | p.b);
            const double l = 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
            sum += l;
            squares += l * l;
        }
    const double n = static_cast<double>(image().width / 2) * (image().height / 2);
    EXPECT_GT(colours.size(), 500u);
    EXPECT_GT(std::sqrt(squares / n - (sum / n) * (sum / n)), 20.0) << "light and dark parts, not one flat colour";
}

TEST_F(Screenshot, TheRingFillsTheMiddleOfThePicture) {
    const int mat = countLit(image(), app::view::ArenaColors::mat, 0.012f, 300);
    EXPECT_GT(mat, image().width * image().height / 8) << "the lit mat";
}

TEST_F(Screenshot, BothFightersShowInTheirOwnColours) {
    ASSERT_EQ(shot.fighters.size(), 2u);
    for (const std::string& fighter : shot.fighters) {
        const int seen = countLit(image(), app::view::lookFor(fighter).primary, 0.04f, 90);
        EXPECT_GT(seen, 400) << fighter << "'s colours";
    }
    const int stranger = countLit(image(), app::view::lookFor("Player5").primary, 0.04f, 90);
    EXPECT_LT(stranger, 100) << "a wrestler who is not in the bout is not in the picture";
}

TEST_F(Screenshot, TheHudsButtonsAreDrawnOverTheScene) {
    const vec3 c = app::view::pictureColor("zoom_in") * 255.0f;
    int n = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x) {
            const Pixel p = pixel(image(), x, y);
            if (std::abs(p.r - static_cast<int>(c.x)) <= 3 && std::abs(p.g - static_cast<int>(c.y)) <= 3 &&
                std::abs(p.b - static_cast<int>(c.z)) <= 3)
                ++n;
        }
    EXPECT_GT(n, 2000) << "the zoom buttons at the top left";
}

// Pixels of a lit surface of colour `c` in the columns [x0, x1).
struct Seen {
    int count = 0;
    double x = 0.0;  // their mean column
};
Seen findLit(const app::view::RgbImage& im, vec3 c, float tolerance, int minBrightness, int x0 = 0, int x1 = 1 << 30) {
    const vec3 want = c / (c.x + c.y + c.z);
    Seen seen;
    for (int y = 0; y < im.height; ++y)
        for (int x = std::max(0, x0); x < std::min(im.width, x1); ++x) {
            const Pixel p = pixel(im, x, y);
            const int sum = p.r + p.g + p.b;
            if (sum < minBrightness) continue;
            const vec3 got = vec3(static_cast<float>(p.r), static_cast<float>(p.g), static_cast<float>(p.b)) / static_cast<float>(sum);
            if (glm::length(got - want) < tolerance) ++seen.count, seen.x += x;
        }
    if (seen.count) seen.x /= seen.count;
    return seen;
}

TEST(LineUp, EveryRosterWrestlersOutfitDiffersFromEveryOthersInThePicture) {
    ASSERT_EQ(lineUp.exitCode, 0) << lineUp.output;
    ASSERT_TRUE(lineUp.image) << "no picture was saved\n" << lineUp.output;
    const auto& im = *lineUp.image;
    constexpr int kRoster = app::view::kRosterLooks;
    ASSERT_EQ(lineUp.fighters.size(), static_cast<std::size_t>(app::view::kLookCount)) << lineUp.output;

    // Each wrestler's own colours are found, left to right in the order of the roster.
    std::vector<double> column;
    for (int i = 0; i < kRoster; ++i) {
        const Seen seen = findLit(im, app::view::fighterLooks()[static_cast<std::size_t>(i)].primary, 0.03f, 120);
        EXPECT_GT(seen.count, 300) << "Player" << i << "'s colours";
        if (!column.empty()) {
            EXPECT_GT(seen.x, column.back() + 40.0) << "Player" << i << " stands right of Player" << i - 1;
        }
        column.push_back(seen.x);
    }
    // And in each wrestler's place the picture shows that wrestler's outfit, not another's: of
    // the roster's colours, their own is the one seen most there, and every two places differ in
    // their average colour.
    std::vector<vec3> average;
    const int half = static_cast<int>(0.3 * (column.back() - column.front()) / (kRoster - 1));
    for (int i = 0; i < kRoster; ++i) {
        const int x0 = static_cast<int>(column[static_cast<std::size_t>(i)]) - half, x1 = x0 + 2 * half;
        int best = -1, bestCount = 0;
        for (int j = 0; j < kRoster; ++j) {
            const int n = findLit(im, app::view::fighterLooks()[static_cast<std::size_t>(j)].primary, 0.03f, 120, x0, x1).count;
            if (n > bestCount) best = j, bestCount = n;
        }
        EXPECT_EQ(best, i) << "the colours seen most where Player" << i << " stands";
        vec3 sum(0.0f);
        int n = 0;
        for (int y = im.height / 3; y < im.height * 4 / 5; ++y)
            for (int x = std::max(0, x0); x < std::min(im.width, x1); ++x) {
                const Pixel p = pixel(im, x, y);
                sum += vec3(static_cast<float>(p.r), static_cast<float>(p.g), static_cast<float>(p.b));
                ++n;
            }
        average.push_back(sum / static_cast<float>(std::max(n, 1)));
    }
    for (int i = 0; i < kRoster; ++i)
        for (int j = i + 1; j < kRoster; ++j)
            EXPECT_GT(glm::length(average[static_cast<std::size_t>(i)] - average[static_cast<std::size_t>(j)]), 4.0f)
                << "Player" << i << " and Player" << j << " look alike";
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::cerr << "usage: screenshot_test <path of the wrestle program>\n";
        return 2;
    }
    VirtualDisplay own;
    const std::string display = displayForTests(own);
    if (display.empty()) return kSkipped;
    // Into the combo: the attacker holds the opponent up high at 4 s.
    shot = takeShot(argv[1], display, "GamePlay", 240, "0.5 click playerComboButton\n");
    lineUp = takeShot(argv[1], display, "LineUp", 20, "");
    return RUN_ALL_TESTS();
}
