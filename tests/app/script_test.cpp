// The input script: its grammar, and playing it into a world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/script.h"
#include "engine/platform/ads.h"
#include "tests/support/world_fixture.h"

using app::ScriptAction;
using testing_support::WorldTest;

namespace {

// Puts the text in a stream, since parseScript reads from one, so each test can keep its script
// inline. The result holds the actions and an error text, which is empty when every line parsed.
app::ScriptParse parse(const std::string& text) {
    std::istringstream in(text);
    return app::parseScript(in);
}

TEST(ScriptGrammar, EveryActionKindParsesAndActionsAreSortedByTime) {
    const auto p = parse(
        "# warm-up\n"
        "2.5 click playComboButton   # the HUD button\n"
        "0.5 pointer down 640 360\n"
        "0.6 pointer drag 700.5 360\n"
        "1 key down space\n"
        "3 call GameSettings OnComboClick Player\n"
        "3 call E1 SetDamage 12\n"
        "3 call \"Main Camera\" Zoom 1.5\n"
        "3 call hud Say \"two words\"\n"
        "\n"
        "4 click Play Button\n");
    ASSERT_EQ(p.error, "");
    // Eleven lines give nine actions: the comment line and the blank one yield none. Sorting moves
    // the 2.5 s click from first to index 3, behind 0.5, 0.6 and 1, while the four calls at 3 s
    // keep the order they were written in.
    ASSERT_EQ(p.actions.size(), 9u);
    EXPECT_EQ(p.actions[0].kind, ScriptAction::Kind::Pointer);
    EXPECT_EQ(p.actions[1].position, engine::vec2(700.5f, 360.0f));
    EXPECT_EQ(p.actions[2].key, "space");
    EXPECT_TRUE(p.actions[2].down);
    EXPECT_EQ(p.actions[3].object, "playComboButton");
    // The action keeps its line in the source, counted from 1 with the comment line included, so
    // reports still point at the right line after sorting.
    EXPECT_EQ(p.actions[3].line, 2);
    // The spelling of an argument picks its type: 12 is an int, 1.5 a float, anything else here a
    // string. std::get throws if the variant holds another type, so each of these lines checks the
    // type as well as the value.
    EXPECT_EQ(std::get<std::string>(p.actions[4].arg), "Player");
    EXPECT_EQ(std::get<int>(p.actions[5].arg), 12);
    EXPECT_EQ(p.actions[6].object, "Main Camera");
    EXPECT_FLOAT_EQ(std::get<float>(p.actions[6].arg), 1.5f);
    EXPECT_EQ(std::get<std::string>(p.actions[7].arg), "two words");
    // A click takes the rest of its line as the name, so a space needs no quotes. A call has more
    // words after the name, which is why "Main Camera" is quoted above.
    EXPECT_EQ(p.actions[8].object, "Play Button");
}

TEST(ScriptGrammar, BadLinesAreNamedWithTheirNumber) {
    // Each pair is a script and how its error must begin; only the start is compared, so an entry
    // may stop before the full wording.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"soon click x", "line 1: \"soon\" is not a time in seconds"},
        {"-1 click x", "line 1: \"-1\" is not a time in seconds"},
        {"1", "line 1: an action is missing"},
        {"\n1 jump x", "line 2: \"jump\" is not an action"},
        {"1 click", "line 1: click needs an object name"},
        {"1 pointer press 1 2", "line 1: pointer phase \"press\""},
        {"1 pointer down 1", "line 1: pointer needs"},
        {"1 pointer down a b", "line 1: pointer coordinates must be numbers"},
        {"1 key hold space", "line 1: key needs down or up"},
        {"1 call x", "line 1: call needs an object name, an operation"},
        {"1 call x Op 1 2", "line 1: call needs"},
        {"1 call \"x Op", "line 1: a quote is not closed"},
        {"1 app", "line 1: app needs background or foreground"},
        {"1 app sleep", "line 1: app needs background or foreground"},
        {"1 app background now", "line 1: app needs background or foreground"},
        {"1 random", "line 1: random needs at least one number"},
        {"1 random 2 x", "line 1: random draw \"x\" is not a number"},
        {"1 random \"2\"", "line 1: random draw \"2\" is not a number"},
        {"1 random nan", "line 1: random draw \"nan\" is not a number"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        const auto p = parse(text);
        EXPECT_THAT(p.error, testing::StartsWith(error));
    }
}

class Button : public engine::Component, public engine::PointerTarget {
public:
    int clicks = 0;
    std::string said;
    // The button covers 0 up to but not including 100 on both axes; pointerCenter must stay inside
    // that area for a click aimed there to land.
    bool hitTest(engine::vec2 p) const override { return p.x < 100 && p.y < 100; }
    engine::vec2 pointerCenter() const override { return {50, 50}; }
    void onPointerClick(const engine::PointerEvent&) override { ++clicks; }
    void Say(const std::string& s) { said = s; }
    // The table is built on the first call and shared by all buttons. Say is its one entry and
    // takes a string, which gives the script both an unknown operation and a wrong argument type
    // to fail on.
    const engine::OpTable& operations() const override {
        static const engine::OpTable table{engine::op("Say", &Button::Say)};
        return table;
    }
};

TEST_F(WorldTest, ScriptPlaysItsActionsAtTheirTimesAndReportsWhatIsMissing) {
    auto* b = world->createObject("okButton")->addComponent<Button>();
    const auto p = parse(
        "0.5 click okButton\n"
        "0.5 call okButton Say hello\n"
        "1.0 click cancelButton\n"
        "1.0 call okButton Shout loud\n"
        "1.0 call okButton Say 3\n"
        "9 click okButton\n");
    ASSERT_EQ(p.error, "");
    app::ScriptPlayer player(p.actions);
    for (int i = 0; i < 60 * 2; ++i) {
        // Due actions run before the frame advances the clock, so the check below sees the same
        // time the player used. Its 0.49 limit stays a little under 0.5 to keep clear of rounding.
        player.runDue(*world);
        if (world->time().unscaledTime < 0.49) {
            EXPECT_EQ(b->clicks, 0);
        }
        frames(1);
    }
    player.reportUnreached(*world);
    EXPECT_EQ(b->clicks, 1);
    EXPECT_EQ(b->said, "hello");
    EXPECT_EQ(player.problems(), 4);
    EXPECT_TRUE(transcriptHas("script line 1: click \"okButton\""));
    EXPECT_TRUE(transcriptHas("script line 3 failed: no active object is named \"cancelButton\""));
    EXPECT_TRUE(transcriptHas("script line 4 failed: no component of \"okButton\" has an operation \"Shout\""));
    EXPECT_TRUE(transcriptHas("script line 5 failed: Button.Say on \"okButton\" takes a string but the binding gives the int 3"));
    EXPECT_TRUE(transcriptHas("script line 6 failed: not reached: due at 9.000 s"));
}

// The app going away and back reaches whoever listens to the ad network; queued draws are the
// world's next random numbers, in order, whatever asks for them.
TEST_F(WorldTest, ScriptSendsTheAppAwayAndBackAndQueuesTheNextRandomDraws) {
    const auto p = parse(
        "0.1 app background\n"
        "0.2 app foreground\n"
        "0.3 random 3 0.25 7\n");
    ASSERT_EQ(p.error, "");
    std::vector<engine::AppState> heard;
    // The listener has to be in place before the first runDue, or the change to the background at
    // 0.1 s would go unheard.
    engine::adNetwork(*world).onAppStateChanged.add([&heard](engine::AppState s) { heard.push_back(s); });
    app::ScriptPlayer player(p.actions);
    for (int i = 0; i < 30; ++i) {
        player.runDue(*world);
        frames(1);
    }
    EXPECT_EQ(heard, (std::vector<engine::AppState>{engine::AppState::Background, engine::AppState::Foreground}));
    // One queue serves both kinds of draw: range takes the 3, value the 0.25, then range the 7.
    // Each queued number lies within the range asked for, and the third draw empties the queue.
    EXPECT_EQ(world->random().range(0, 10), 3);
    EXPECT_FLOAT_EQ(world->random().value(), 0.25f);
    EXPECT_EQ(world->random().range(5, 9), 7);
    EXPECT_FALSE(world->random().hasScripted());
    EXPECT_EQ(player.problems(), 0);
    EXPECT_TRUE(transcriptHas("script line 3: random 3 0.25 7"));
}

}  // namespace
