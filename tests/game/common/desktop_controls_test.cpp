// The keys and the game controller on the desktop: in the match they press the HUD's own controls
// through the pointer routing; in menus they move a focus and press it; Escape pauses and resumes;
// the bindings can be changed, swap rather than clash, and refuse the fixed keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/common/keyboard.h"
#include "game/fight/LeftAndroidController.h"
#include "game/scenes/kit.h"
#include "tests/support/match_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::vec2;

void tap(engine::World& w, const std::string& key) {
    w.input().queueKey(key, true);
    w.input().queueKey(key, false);
}

engine::Button& buttonOf(engine::World& w, const std::string& name) {
    GameObject* o = w.find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->getComponent<engine::Button>();
}

class MatchKeys : public testing_support::MatchTest {
protected:
    void SetUp() override {
        desktopControls(*world);
        loadMatch();
        startRound();
        frames(2);
    }
    // A key held for a few frames: what `whileHeld` sees, then the key let go.
    template <class F>
    void hold(const std::string& key, F whileHeld) {
        world->input().queueKey(key, true);
        frames(3);
        whileHeld();
        world->input().queueKey(key, false);
        frames(3);
    }
};

TEST_F(MatchKeys, EachFightKeyHoldsItsOnScreenButtonAndLetsGo) {
    const struct {
        const char* key;
        const char* button;
    } cases[] = {{"j", "PunchButton"}, {"k", "KickButton"}, {"l", "BlockButton"}, {"space", "DodgeButton"},
                 {"pad a", "PunchButton"}, {"pad x", "BlockButton"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        engine::Button& b = buttonOf(*world, c.button);
        ASSERT_FALSE(b.isPressed());
        hold(c.key, [&] { EXPECT_TRUE(b.isPressed()) << c.button << " is held while the key is"; });
        EXPECT_FALSE(b.isPressed()) << c.button << " is let go with the key";
    }
}

TEST_F(MatchKeys, AHeldPunchKeyLandsBlowsOnTheOpponent) {
    world->input().queueKey("d", true);
    ASSERT_TRUE(runUntil([&] { return glm::length(cm().freePlayer()->transform().position() -
                                                  cm().freeEnemy()->transform().position()) < 1.2f; },
                         6.0))
        << "D walks the player at the opponent";
    world->input().queueKey("d", false);
    const float before = enemyStats().Health;
    world->input().queueKey("j", true);
    seconds(2.0);
    world->input().queueKey("j", false);
    frames(2);
    EXPECT_LT(enemyStats().Health, before - 4.0f) << "the punches of a held J land";
}

TEST_F(MatchKeys, DirectionKeysPushTheJoystickAndLetItGo) {
    auto* stick = world->find("LeftController")->getComponent<LeftAndroidController>();
    const struct {
        std::vector<const char*> keys;
        vec2 expected;
    } cases[] = {{{"d"}, {1.0f, 0.0f}},       {{"left"}, {-1.0f, 0.0f}},      {{"w"}, {0.0f, 1.0f}},
                 {{"s", "d"}, {0.707f, -0.707f}}, {{"pad stick right"}, {1.0f, 0.0f}}, {{"a", "d"}, {0.0f, 0.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        for (const char* k : c.keys) world->input().queueKey(k, true);
        frames(3);
        EXPECT_NEAR(stick->FinalDirection.x, c.expected.x, 0.02f);
        EXPECT_NEAR(stick->FinalDirection.y, c.expected.y, 0.02f);
        for (const char* k : c.keys) world->input().queueKey(k, false);
        frames(3);
        EXPECT_TRUE(LeftAndroidController::idle()) << "the joystick rests once the keys are up";
    }
}

TEST_F(MatchKeys, ARebindingTakesEffectAtOnceAndTheOldKeyGoesToTheOtherAction) {
    engine::Button& punch = buttonOf(*world, "PunchButton");
    engine::Button& kick = buttonOf(*world, "KickButton");
    ASSERT_EQ(bindKey(world->prefs(), *findKeyAction("Punch"), "k"), "");
    EXPECT_EQ(world->prefs().getString("Desktop_Key_Punch"), "k");
    EXPECT_EQ(world->prefs().getString("Desktop_Key_Kick"), "j") << "the kick takes the punch's old key";
    hold("k", [&] {
        EXPECT_TRUE(punch.isPressed());
        EXPECT_FALSE(kick.isPressed());
    });
    hold("j", [&] { EXPECT_TRUE(kick.isPressed()); });
    resetKeyBindings(world->prefs());
    hold("j", [&] { EXPECT_TRUE(punch.isPressed()); });
}

TEST_F(MatchKeys, TheHintsNameTheBoundKeysUntilATouchIsSeen) {
    bindKey(world->prefs(), *findKeyAction("Punch"), "p");
    auto& controls = desktopControls(*world);
    std::vector<std::string> texts;
    for (const auto& h : controls.hints(*world)) texts.push_back(h.text);
    EXPECT_THAT(texts, testing::IsSupersetOf({"P", "K", "L", "SPACE", "W A S D"}));
    controls.touchSeen();
    EXPECT_THAT(controls.hints(*world), testing::IsEmpty());
}

TEST(KeyBindings, TheFixedKeysAndBadNamesAreRefusedAndChangeNothing) {
    engine::MemoryPrefs prefs;
    const KeyAction& punch = *findKeyAction("Punch");
    for (const char* key : {"escape", "return", "keypad enter", "up", "left", "f11", "pad a", "", "a\nb"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(bindKey(prefs, punch, key), "");
        EXPECT_EQ(boundKey(prefs, punch), "j");
    }
    prefs.setString("Desktop_Key_Punch", "escape");  // a store edited by hand
    EXPECT_EQ(boundKey(prefs, punch), "j") << "a saved key that cannot be bound reads as the default";
}

// A menu of its own: three buttons in an L, one more under a full-screen panel that is shown
// later, and the pause button, pause panel and resume button the match's HUD has.
class MenuKeys : public testing_support::WorldTest {
protected:
    void SetUp() override {
        desktopControls(*world);
        GameObject* canvas = world->createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        auto add = [&](GameObject* parent, const std::string& name, vec2 at, vec2 size) {
            GameObject* b = scenes::button(*world, parent, name, "menu_button", {0.0f, 0.0f}, at, size, name);
            b->getComponent<engine::Button>()->clicked.add([this, name] { clicks.push_back(name); });
            return b;
        };
        add(canvas, "Big", {300.0f, 500.0f}, {300.0f, 90.0f});
        add(canvas, "Right", {800.0f, 500.0f}, {200.0f, 60.0f});
        add(canvas, "Below", {300.0f, 200.0f}, {200.0f, 60.0f});
        add(canvas, "pauseBtn", {1200.0f, 680.0f}, {60.0f, 60.0f});
        pausePanel = scenes::panel(*world, canvas, "pausePanel", {0.0f, 0.0f, 0.0f, 0.7f});
        add(pausePanel, "ResumeButton", {640.0f, 360.0f}, {240.0f, 70.0f});
        buttonOf(*world, "pauseBtn").clicked.add([this] { pausePanel->setActive(true); });
        buttonOf(*world, "ResumeButton").clicked.add([this] { pausePanel->setActive(false); });
        pausePanel->setActive(false);
        frames(1);
    }
    void press(const std::string& key) {
        tap(*world, key);
        frames(3);
    }
    std::string focus() const {
        const engine::Selectable* f = world->system<engine::UiSystem>().focused();
        return f ? f->name() : "";
    }
    GameObject* pausePanel = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(MenuKeys, EnterShowsTheFocusOnTheMainButtonThenPressesIt) {
    EXPECT_EQ(focus(), "");
    press("return");
    EXPECT_EQ(focus(), "Big") << "the largest button is the screen's main one";
    EXPECT_THAT(clicks, testing::IsEmpty()) << "the first Enter only shows where the focus is";
    press("return");
    EXPECT_THAT(clicks, testing::ElementsAre("Big"));
}

TEST_F(MenuKeys, ArrowsAndTheControllerMoveTheFocusToTheNearestButtonThatWay) {
    press("down");
    ASSERT_EQ(focus(), "Big");
    const struct {
        const char* key;
        const char* to;
    } steps[] = {{"right", "Right"}, {"right", "pauseBtn"}, {"right", "pauseBtn"}, {"pad dpleft", "Right"},
                 {"left", "Big"},    {"pad stick down", "Below"}, {"down", "Below"}, {"up", "Big"}};
    for (const auto& s : steps) {
        press(s.key);
        EXPECT_EQ(focus(), s.to) << "after " << s.key;
    }
    press("pad a");
    EXPECT_THAT(clicks, testing::ElementsAre("Big"));
    std::vector<engine::UiDrawItem> drawn = engine::UiSystem::drawList(*world);
    const auto ringed = std::count_if(drawn.begin(), drawn.end(), [](const auto& i) { return i.focused; });
    EXPECT_EQ(ringed, 1) << "exactly the focused button is drawn with the focus";
}

TEST_F(MenuKeys, EscapePausesThroughTheHudsButtonAndResumesThroughThePanels) {
    press("escape");
    EXPECT_TRUE(pausePanel->activeSelf());
    EXPECT_THAT(clicks, testing::ElementsAre("pauseBtn"));
    press("right");
    EXPECT_EQ(focus(), "ResumeButton") << "only the panel's button can be reached while it covers the rest";
    press("escape");
    EXPECT_FALSE(pausePanel->activeSelf());
    press("pad start");
    EXPECT_TRUE(pausePanel->activeSelf()) << "the controller's Start pauses too";
    EXPECT_THAT(clicks, testing::ElementsAre("pauseBtn", "ResumeButton", "pauseBtn"));
}

TEST_F(MenuKeys, TheControllersBIsTheBackKeyOffTheFight) {
    tap(*world, "pad b");
    bool escapeSeen = false;
    for (int i = 0; i < 3 && !escapeSeen; ++i) {
        frames(1);
        escapeSeen = world->input().getKeyDown("escape");
    }
    EXPECT_TRUE(escapeSeen);
}

TEST_F(MenuKeys, WhileABindingWaitsForItsKeyNothingIsPressed) {
    press("return");
    desktopControls(*world).setCapturing(true);
    press("return");
    press("escape");
    EXPECT_THAT(clicks, testing::IsEmpty());
    EXPECT_FALSE(pausePanel->activeSelf());
}

}  // namespace
}  // namespace game
