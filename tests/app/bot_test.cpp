// The autoplaying bot: what it sees of the screen (only buttons a pointer really reaches), how it
// presses them, and the program's --autoplay runs end to end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "app/bot/bot.h"
#include "app/bot/screen.h"
#include "engine/ui/ui.h"
#include "tests/app/run_program.h"
#include "tests/support/world_fixture.h"

namespace fs = std::filesystem;

namespace {

using engine::Button;
using engine::GameObject;
using engine::Image;
using engine::vec2;
using testing_support::WorldTest;

// Tests on this fixture lay out a small canvas by hand and compare what the bot says it can press
// with what really arrives. A press counts as arrived only when the button's own clicked event
// puts its name in clicks.
class BotScreen : public WorldTest {
protected:
    GameObject* canvas() {
        GameObject* o = world->createObject("Canvas");
        o->addComponent<engine::Canvas>();
        return o;
    }
    // Anchors and pivot are zero, so min is the lower-left corner and the box runs to min + size:
    // {700, 100} with size {200, 100} covers x 700..900. The tests rely on this to work out which
    // part of a button stays uncovered.
    GameObject* box(const char* name, GameObject* parent, vec2 min, vec2 size) {
        GameObject* o = world->createObject(name, parent);
        o->addComponent<engine::RectTransform>()->place(vec2(0.0f), min, size, vec2(0.0f));
        return o;
    }
    // The click handler keeps the name pointer, not a copy of the text, so pass a string literal
    // or something else that outlives the button.
    Button* button(const char* name, GameObject* parent, vec2 min, vec2 size = {100, 50}) {
        GameObject* o = box(name, parent, min, size);
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        b->clicked.add([this, name] { clicks.push_back(name); });
        return b;
    }
    // A panel drawn over whatever was made before it, taking the touches that land on it.
    Image* cover(const char* name, GameObject* parent, vec2 min, vec2 size) {
        return box(name, parent, min, size)->addComponent<Image>();
    }
    // Keeps the order in which the bot lists the buttons, which the ElementsAre check depends on.
    std::vector<std::string> pressableNames() {
        std::vector<std::string> names;
        for (const app::bot::SeenButton& b : app::bot::pressableButtons(*world)) names.push_back(b.name);
        return names;
    }

    std::vector<std::string> clicks;
};

// Each button but Open has one obstacle, so a wrong entry in the list points at the rule that
// broke: covered whole, covered in part, transparent or not interactable.
TEST_F(BotScreen, OnlyButtonsAPointerReachesArePressableAndAPartlyCoveredOneIsPressedWhereItShows) {
    GameObject* c = canvas();
    button("Open", c, {100, 100});
    Button* under = button("Under", c, {400, 100});
    Button* half = button("Half", c, {700, 100}, {200, 100});
    button("Faded", c, {100, 300})->target()->color.w = 0.0f;  // drawn fully transparent
    button("Locked", c, {300, 300})->interactable = false;
    cover("Panel", c, {380, 80}, {150, 100});      // all of Under
    // The shade spans x 690..820 and y 90..210, while Half spans x 700..900 and y 100..200. Its
    // centre at x 800 is hidden and only the strip from 820 to 900 can take a press, so a bot that
    // aimed at centres alone would miss it.
    cover("Shade", c, {690, 90}, {130, 120});      // Half's centre and its left
    EXPECT_THAT(pressableNames(), testing::ElementsAre("Open", "Half"));

    EXPECT_FALSE(app::bot::reaches(*world, *under, under->rect().center()));
    const auto at = app::bot::pressPoint(*world, *half);
    ASSERT_TRUE(at.has_value());
    EXPECT_GT(at->x, 820.0f);  // right of the shade
    EXPECT_TRUE(half->rect().contains(*at));
    EXPECT_TRUE(app::bot::reaches(*world, *half, *at));
    EXPECT_FALSE(app::bot::pressable(*world, "Under").has_value());
}

TEST_F(BotScreen, TheBotPressesAButtonOnlyOnceNothingCoversIt) {
    GameObject* c = canvas();
    button("AgreeButton", c, {540, 300});
    GameObject* panel = &cover("Panel", c, {0, 0}, {1280, 720})->gameObject();
    app::bot::Bot bot(app::bot::BotSettings{0.8, 1, 7, std::nullopt});
    // Each frame ticks the bot first and then advances the world. The loop ends only because
    // frames moves unscaledTime on, so the frames call must stay inside it.
    const auto play = [&](double secondsToPlay) {
        const double end = world->time().unscaledTime + secondsToPlay;
        while (world->time().unscaledTime < end) {
            bot.tick(*world);
            frames(1);
        }
    };
    play(5.0);
    EXPECT_TRUE(clicks.empty());
    // An empty clicks list could also mean that the panel swallowed a press. The transcript shows
    // that the bot did not even try.
    EXPECT_FALSE(transcriptHas("autoplay: press"));

    panel->setActive(false);
    play(3.0);
    // Contains rather than an exact list, because the button stays up after a press and may be
    // pressed again within the three seconds.
    EXPECT_THAT(clicks, testing::Contains("AgreeButton"));
    EXPECT_TRUE(transcriptHas("autoplay: press AgreeButton"));
}

// The defend game as the bot sees it: a fill growing along a bar and a green window on it; the
// bot taps DEFEND as the fill's edge crosses the window, as closely as its skill allows.
TEST_F(BotScreen, TheDefendTapLandsInTheWindowAtFullSkillAndStraysAtNone) {
    constexpr float kBarLeft = 340.0f, kWindowMin = 610.0f, kWindowMax = 790.0f;
    // Plays one pass of the fill in a new world and returns where its right edge stood at the
    // first tap, or nothing if the fill ran out untapped.
    const auto firstTapAt = [&](double skill, std::uint64_t seed) -> std::optional<float> {
        freshWorld();
        GameObject* c = canvas();
        button("PunchButton", c, {1100, 40});  // the fight HUD is up
        button("defendButton", c, {520, 100}, {240, 110});
        box("Window", c, {kWindowMin, 300}, {kWindowMax - kWindowMin, 12});
        auto* fill = box("Fill", c, {kBarLeft, 300}, {0, 36})->getComponent<engine::RectTransform>();
        std::optional<float> tappedAt;
        // The edge is read at the moment the press is written to the transcript, before the loop
        // can widen the fill again. Later taps are ignored.
        world->onTranscript.add([&](double, const std::string& line) {
            if (!tappedAt && line == "autoplay: press defendButton") tappedAt = fill->rect().max.x;
        });
        app::bot::Bot bot(app::bot::BotSettings{skill, 1, seed, std::nullopt});
        // The edge moves 6 units a frame from x 340. It reaches the window's start at width 270
        // and its end at width 450, so about 30 frames are good for a tap. The last width, 594,
        // puts the edge at 934, well past the window.
        for (float width = 0.0f; width < 600.0f && !tappedAt; width += 6.0f) {
            fill->place(vec2(0.0f), {kBarLeft, 300}, {width, 36}, vec2(0.0f));
            bot.tick(*world);
            frames(1);
        }
        return tappedAt;
    };
    int strays = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        const std::optional<float> sure = firstTapAt(1.0, seed);
        ASSERT_TRUE(sure.has_value()) << seed;
        EXPECT_GT(*sure, kWindowMin) << seed;
        EXPECT_LT(*sure, kWindowMax) << seed;
        const std::optional<float> unsure = firstTapAt(0.0, seed);
        // No tap at all counts as a stray, and testing that first keeps the dereferences valid.
        // One stray in eight seeds is enough, since a badly timed tap can still land in the window
        // by luck.
        if (!unsure || *unsure <= kWindowMin || *unsure >= kWindowMax) ++strays;
    }
    EXPECT_GT(strays, 0);
}

// The cases fix the reading rules: commas inside a number are dropped, the first number wins ("#3
// of 10" gives 3), and a number too large for a long gives nothing instead of a clamped value.
TEST(BotReading, NumbersAreReadFromTheTextsShown) {
    struct Case {
        const char* text;
        std::optional<long> number;
    };
    for (const Case& c : {Case{"1,200", 1200}, Case{"COINS 500", 500}, Case{"#3 of 10", 3}, Case{",75,", 75},
                          Case{"LOCKED", std::nullopt}, Case{"", std::nullopt},
                          Case{"99999999999999999999999", std::nullopt}})
        EXPECT_EQ(app::bot::numberIn(c.text), c.number) << c.text;
}

// Neighbouring skills are compared in rising order, including values outside 0 to 1. Equal results
// pass, so out-of-range skills may share the hands of the nearest end.
TEST(BotReading, MoreSkillNeverSlowsTheHandsOrLoosensTheTiming) {
    const double skills[] = {-1.0, 0.0, 0.25, 0.5, 0.75, 1.0, 2.0};
    for (std::size_t i = 1; i < std::size(skills); ++i) {
        const app::bot::Hands lo = app::bot::handsFor(skills[i - 1]), hi = app::bot::handsFor(skills[i]);
        EXPECT_LE(hi.reaction, lo.reaction) << skills[i];
        EXPECT_LE(hi.timingError, lo.timingError) << skills[i];
        EXPECT_GE(hi.aggression, lo.aggression) << skills[i];
        EXPECT_GE(hi.guard, lo.guard) << skills[i];
    }
    EXPECT_EQ(app::bot::handsFor(0.0).aggression, 0.0);  // at no skill it never attacks
}

// ---- the program

class AutoplayRun : public testing::Test {
protected:
    // The random suffix keeps test processes running at the same time out of each other's saved
    // games.
    AutoplayRun() {
        dir = fs::temp_directory_path() / ("wrestle-autoplay-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    ~AutoplayRun() override { fs::remove_all(dir); }
    app_testing::ProgramRun run(const std::string& args) {
        return app_testing::runCommand(std::string(WRESTLE_BINARY) + " --headless " + args);
    }
    // A data dir of its own for each run.
    std::string freshData() {
        // The counter gives every call a new directory, so a second run never continues the first
        // one's saved game.
        const fs::path d = dir / std::to_string(runs++);
        fs::create_directories(d);
        return "--data-dir " + d.string();
    }
    // Real elapsed time differs between otherwise identical runs, so "12.3 s wall" becomes "- s
    // wall" before outputs are compared.
    static std::string maskWall(const std::string& text) {
        return std::regex_replace(text, std::regex("[0-9.]+ s wall"), "- s wall");
    }
    fs::path dir;
    int runs = 0;
};

TEST_F(AutoplayRun, BadOptionsGiveOneLineAndExitCodeTwo) {
    struct Case {
        std::string args, says;
    };
    // The script exists and holds a valid line, so the refusal below comes from combining it with
    // --autoplay and not from a missing file.
    const std::string script = (dir / "s.txt").string();
    { std::ofstream(script) << "1 click PlayButton\n"; }
    // Each case breaks one rule, and the message must name the option to blame. The last two carry
    // a data dir because --autoplay-level without one is refused for that reason instead.
    for (const Case& c : {Case{"--autoplay --skill 2", "--skill"}, Case{"--autoplay --skill -0.1", "--skill"},
                          Case{"--autoplay --levels 0", "--levels"}, Case{"--autoplay --levels 26", "--levels"},
                          Case{"--skill 0.5", "--autoplay"}, Case{"--levels 3", "--autoplay"},
                          Case{"--autoplay --script " + script, "drop --script"},
                          Case{"--autoplay --autoplay-level 3", "--data-dir"},
                          Case{"--autoplay --autoplay-level 30 " + freshData(), "--autoplay-level"},
                          Case{"--autoplay --autoplay-level 3 --levels 2 " + freshData(), "--levels"}}) {
        const app_testing::ProgramRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
        EXPECT_EQ(app_testing::countOf(r.out, "\n"), 1) << c.args << "\n" << r.out;
        EXPECT_THAT(r.out, testing::HasSubstr(c.says)) << c.args;
    }
}

TEST_F(AutoplayRun, TheSameSeedPlaysTheSameGameAndADifferentOneAnother) {
    // From a fresh install through the menus and the match's opening into the bout.
    const std::string play = "--autoplay --levels 1 --seconds 60 ";
    const app_testing::ProgramRun a = run(play + "--seed 5 " + freshData());
    const app_testing::ProgramRun b = run(play + "--seed 5 " + freshData());
    const app_testing::ProgramRun other = run(play + "--seed 6 " + freshData());
    // These steps show that the run got as far as the bout. Without them, two runs that failed
    // early in the same way would also compare equal.
    EXPECT_THAT(a.out, testing::HasSubstr("autoplay: press AgreeButton"));
    EXPECT_THAT(a.out, testing::HasSubstr("autoplay: press LetsFightButton"));
    EXPECT_THAT(a.out, testing::HasSubstr("round starts"));
    EXPECT_EQ(maskWall(a.out), maskWall(b.out));
    EXPECT_NE(maskWall(a.out), maskWall(other.out));
}

// A lost bout still exits with 0, because the code tells whether the requested levels were played
// out, not whether they were won.
TEST_F(AutoplayRun, AtNoSkillTheBotLosesItsFirstBout) {
    const app_testing::ProgramRun r = run("--autoplay --skill 0 --autoplay-level 1 --seed 2 " + freshData());
    EXPECT_EQ(r.exitCode, 0) << r.out;  // the one level was played to its end
    EXPECT_THAT(r.out, testing::HasSubstr("autoplay: bout lost (0 won, 1 lost)"));
    EXPECT_THAT(r.out, testing::HasSubstr("autoplay: 0 levels won, 1 lost"));
}

// The level in progress when time runs out counts as neither won nor lost, hence 0 and 0. Exit
// code 1 sets a cut run apart from a finished one (0) and from bad options (2).
TEST_F(AutoplayRun, ARunCutAtItsTimeLimitSaysSoAndFails) {
    const app_testing::ProgramRun r = run("--autoplay --levels 2 --seconds 40 " + freshData());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("autoplay: the time limit of 40 s simulated is reached"));
    EXPECT_THAT(r.out, testing::HasSubstr("autoplay: 0 levels won, 0 lost"));
}

}  // namespace
