// The keys and the game controller on the desktop: in the match they press the HUD's own controls
// through the pointer routing; in menus they move a focus and press it; Escape pauses and resumes;
// the bindings can be changed, swap rather than clash, and refuse the fixed keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/ui.h"
#include "game/common/DesktopSettings.h"
#include "game/common/keyboard.h"
#include "game/fight/LeftAndroidController.h"
#include "game/scenes/builders.h"
#include "game/scenes/kit.h"
#include "game/state/scenes.h"
#include "tests/support/match_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::vec2;

// The tests queue keys into a world's input, run frames, and then read what the buttons, the
// joystick, the focus, the preferences or the shown texts have become. A queued key is checked
// only after frames have run, so the helpers pair the two. MatchKeys works on a loaded match and
// its HUD, MenuKeys on a small menu it builds itself, and DesktopSettingsPanel on the main menu's
// real panel; all three set up the desktop controls before the screen they act on. Here a key goes
// down and up with no frame between, while tests of held keys queue the two halves themselves.
void tap(engine::World& w, const std::string& key) {
    w.input().queueKey(key, true);
    w.input().queueKey(key, false);
}

// The name must belong to an object that carries a Button, since the result is dereferenced for
// the caller.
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
        // Lets the HUD and the controls run before the first key is queued.
        frames(2);
    }
    // A key held for a few frames: what `whileHeld` sees, then the key let go.
    template <class F>
    void hold(const std::string& key, F whileHeld) {
        // The check runs between the press and the release, so it sees the held state. The frames
        // after the release let the caller check at once that the control was let go.
        world->input().queueKey(key, true);
        frames(3);
        whileHeld();
        world->input().queueKey(key, false);
        frames(3);
    }
};

TEST_F(MatchKeys, EachFightKeyHoldsItsOnScreenButtonAndLetsGo) {
    // The controller's buttons lead to the same on-screen buttons as the keys, so PunchButton and
    // BlockButton each come up twice.
    const struct {
        const char* key;
        const char* button;
    } cases[] = {{"j", "PunchButton"}, {"k", "KickButton"}, {"l", "BlockButton"}, {"space", "DodgeButton"},
                 {"pad a", "PunchButton"}, {"pad x", "BlockButton"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        engine::Button& b = buttonOf(*world, c.button);
        // A press left over from an earlier case on the same button would otherwise pass for this
        // key's doing.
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
    // Taken only once the player is within reach and D is up, so that the loss measured below
    // belongs to the punching.
    const float before = enemyStats().Health;
    world->input().queueKey("j", true);
    seconds(2.0);
    world->input().queueKey("j", false);
    frames(2);
    EXPECT_LT(enemyStats().Health, before - 4.0f) << "the punches of a held J land";
}

TEST_F(MatchKeys, DirectionKeysPushTheJoystickAndLetItGo) {
    auto* stick = world->find("LeftController")->getComponent<LeftAndroidController>();
    // The expected direction has length 1, or 0 when keys cancel out. S with D adds up to (1, -1),
    // whose length is about 1.414, so each part comes down to 0.707; A with D adds up to zero.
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

TEST_F(MatchKeys, AHeldDirectionLetsTheJoystickGoWhileItIsCoveredAndPushesItAgainAfter) {
    // The key stays held throughout: only the screen changes between the frames.
    GameObject* area = world->find("LeftController");
    auto* stick = area->getComponent<LeftAndroidController>();
    // The parent of the joystick's area, so that the cover and the patch become siblings of the
    // area they have to block.
    GameObject* hud = &area->transform().parent()->gameObject();
    GameObject* screen = scenes::panel(*world, hud, "TestCover", scenes::kWhite);
    // Hidden from the start, so the joystick is free when the first case pushes it.
    screen->setActive(false);
    // A small patch off the joystick, moved over its centre by its rect's fields alone.
    GameObject* patch = scenes::widget(*world, hud, "TestPatch", vec2(1.0f), vec2(-60.0f), vec2(80.0f));
    scenes::picture(patch, "", scenes::kWhite);
    auto* patchRect = patch->getComponent<engine::RectTransform>();
    // Read once, before any case moves or covers anything, as the spot the patch has to sit on.
    const vec2 centre = stick->pointerCenter();
    const struct {
        const char* what;
        std::function<void()> cover, uncover;
    } cases[] = {
        {"a panel over the screen", [&] { screen->setActive(true); }, [&] { screen->setActive(false); }},
        {"a patch moved over its centre",
         [&] {
             // With both anchors at 0 the position counts from the parent's corner, so the
             // joystick's centre can be used as it stands.
             patchRect->anchorMin = patchRect->anchorMax = vec2(0.0f);
             patchRect->anchoredPosition = centre;
         },
         [&] {
             // The same anchor and offset the patch was created with, which takes it off the
             // joystick again.
             patchRect->anchorMin = patchRect->anchorMax = vec2(1.0f);
             patchRect->anchoredPosition = vec2(-60.0f);
         }},
        {"the joystick switched off", [&] { stick->setEnabled(false); }, [&] { stick->setEnabled(true); }},
        {"its area switched off", [&] { area->setActive(false); }, [&] { area->setActive(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case presses D afresh and ends with it released and the joystick at rest, so no
        // case leans on the one before.
        world->input().queueKey("d", true);
        frames(3);
        ASSERT_NEAR(stick->FinalDirection.x, 1.0f, 0.02f) << "D pushes the joystick";
        c.cover();
        frames(3);
        // D is still down here: being covered is enough to release the joystick.
        EXPECT_TRUE(LeftAndroidController::idle()) << "the covered joystick is let go";
        c.uncover();
        frames(3);
        // No new key event was queued since the cover came, so the push has to come from the key's
        // held state and not from its going down.
        EXPECT_NEAR(stick->FinalDirection.x, 1.0f, 0.02f) << "the still held D pushes it again";
        world->input().queueKey("d", false);
        frames(3);
        EXPECT_TRUE(LeftAndroidController::idle());
    }
}

TEST_F(MatchKeys, ARebindingTakesEffectAtOnceAndTheOldKeyGoesToTheOtherAction) {
    engine::Button& punch = buttonOf(*world, "PunchButton");
    engine::Button& kick = buttonOf(*world, "KickButton");
    // K is the kick's key by default. Binding it to the punch hands the kick J, so no key is left
    // serving two actions.
    ASSERT_EQ(bindKey(world->prefs(), *findKeyAction("Punch"), "k"), "");
    EXPECT_EQ(world->prefs().getString("Desktop_Key_Punch"), "k");
    EXPECT_EQ(world->prefs().getString("Desktop_Key_Kick"), "j") << "the kick takes the punch's old key";
    // Both buttons are checked, because a K that still kicked as well would pass a test of the
    // punch alone.
    hold("k", [&] {
        EXPECT_TRUE(punch.isPressed());
        EXPECT_FALSE(kick.isPressed());
    });
    hold("j", [&] { EXPECT_TRUE(kick.isPressed()); });
    // Undoes the swap, and J punches again at the next hold without the match being loaded anew.
    resetKeyBindings(world->prefs());
    hold("j", [&] { EXPECT_TRUE(punch.isPressed()); });
}

TEST_F(MatchKeys, ABindingChangedWhileItsKeyIsHeldMovesThePressAtOnce) {
    // No key goes down or up between the frames: only the binding changes.
    engine::Button& punch = buttonOf(*world, "PunchButton");
    engine::Button& kick = buttonOf(*world, "KickButton");
    // K goes down once and stays down across the rebinding, so the press can only move if the
    // binding is looked up again while the key is held.
    world->input().queueKey("k", true);
    frames(3);
    ASSERT_TRUE(kick.isPressed());
    ASSERT_EQ(bindKey(world->prefs(), *findKeyAction("Punch"), "k"), "");
    frames(3);
    EXPECT_TRUE(punch.isPressed()) << "the held K punches now";
    EXPECT_FALSE(kick.isPressed()) << "and the kick, now on J, is let go";
    world->input().queueKey("k", false);
    frames(3);
    EXPECT_FALSE(punch.isPressed());
}

TEST_F(MatchKeys, TheHintsNameTheBoundKeysUntilATouchIsSeen) {
    // Punch is moved off its default first, so the "P" below shows that the hints follow the
    // bindings, while "K" and "L" are still the defaults.
    bindKey(world->prefs(), *findKeyAction("Punch"), "p");
    auto& controls = desktopControls(*world);
    std::vector<std::string> texts;
    for (const auto& h : controls.hints(*world)) texts.push_back(h.text);
    // A superset, so hints for other controls may be present too.
    EXPECT_THAT(texts, testing::IsSupersetOf({"P", "K", "L", "SPACE", "W A S D"}));
    controls.touchSeen();
    EXPECT_THAT(controls.hints(*world), testing::IsEmpty());
}

TEST_F(MatchKeys, UnderTheKeyboardSchemeTheArrowsWalkAndMoveNoFocus) {
    keeper().ControlScheme = ControlSetUp::Keyboard;
    keeper().AppliedControlScheme = false;  // the round keeper shows the scheme's controls again
    frames(2);
    // The arrow below has to be tried with the touch controls gone, or the test would say nothing
    // about a hidden joystick.
    ASSERT_FALSE(world->find("PunchButton")) << "the keyboard scheme hides the touch controls";
    world->input().queueKey("right", true);
    frames(3);
    EXPECT_EQ(world->system<engine::UiSystem>().focused(), nullptr);
    EXPECT_TRUE(LeftAndroidController::idle()) << "no hidden joystick is pushed";
    world->input().queueKey("right", false);
    frames(2);
}

TEST(KeyBindings, TheFixedKeysAndBadNamesAreRefusedAndChangeNothing) {
    engine::MemoryPrefs prefs;
    const KeyAction& punch = *findKeyAction("Punch");
    // Fixed keys, arrows, a controller button, an empty name and a name with a line break in it.
    for (const char* key : {"escape", "return", "keypad enter", "up", "left", "f11", "pad a", "", "a\nb"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(bindKey(prefs, punch, key), "");
        // Asked after each refusal, so a refused key that was stored all the same would show up
        // under its own trace.
        EXPECT_EQ(boundKey(prefs, punch), "j");
    }
    // Writing straight to the store goes round the checks in bindKey, so boundKey has to judge the
    // saved name itself when reading it.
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
            // The name is captured by value because the parameter refers to a string that is gone
            // once add returns, while the click comes much later.
            b->getComponent<engine::Button>()->clicked.add([this, name] { clicks.push_back(name); });
            return b;
        };
        // Big covers 300 * 90 = 27,000 square units against 12,000 for Right or Below, which makes
        // it the main button that the first key press must find.
        add(canvas, "Big", {300.0f, 500.0f}, {300.0f, 90.0f});
        add(canvas, "Right", {800.0f, 500.0f}, {200.0f, 60.0f});
        add(canvas, "Below", {300.0f, 200.0f}, {200.0f, 60.0f});
        add(canvas, "pauseBtn", {1200.0f, 680.0f}, {60.0f, 60.0f});
        pausePanel = scenes::panel(*world, canvas, "pausePanel", {0.0f, 0.0f, 0.0f, 0.7f});
        add(pausePanel, "ResumeButton", {640.0f, 360.0f}, {240.0f, 70.0f});
        buttonOf(*world, "pauseBtn").clicked.add([this] { pausePanel->setActive(true); });
        buttonOf(*world, "ResumeButton").clicked.add([this] { pausePanel->setActive(false); });
        // Hidden last, after its button has been made, looked up by name and wired.
        pausePanel->setActive(false);
        frames(1);
    }
    // The frames let the tap arrive and any click run before the caller looks at the focus or the
    // clicks.
    void press(const std::string& key) {
        tap(*world, key);
        frames(3);
    }
    // Gives an empty text while nothing has the focus, so a test can compare names without
    // handling null.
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
    // With no focus yet, the first arrow only shows it on the main button; it doesn't go on to
    // Below.
    press("down");
    ASSERT_EQ(focus(), "Big");
    // Each step starts where the one before ended. From Right at (800, 500), going right reaches
    // pauseBtn at (1200, 680) although it sits higher; a second right finds nothing further and
    // stays. Going left from there stops at Right, 400 units across, and not at Big, 900 across.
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
    // The canvas buttons are still there under the panel, so this arrow would have landed on Big
    // if covered buttons counted.
    press("right");
    EXPECT_EQ(focus(), "ResumeButton") << "only the panel's button can be reached while it covers the rest";
    press("escape");
    EXPECT_FALSE(pausePanel->activeSelf());
    press("pad start");
    EXPECT_TRUE(pausePanel->activeSelf()) << "the controller's Start pauses too";
    // Both ways of pausing and the resuming show up as clicks, so they went through the buttons
    // and did not switch the panel directly.
    EXPECT_THAT(clicks, testing::ElementsAre("pauseBtn", "ResumeButton", "pauseBtn"));
}

TEST_F(MenuKeys, TheControllersBIsTheBackKeyOffTheFight) {
    tap(*world, "pad b");
    bool escapeSeen = false;
    // Asked after every frame, because the tap has already let the key go and its going down may
    // show in one frame only.
    for (int i = 0; i < 3 && !escapeSeen; ++i) {
        frames(1);
        escapeSeen = world->input().getKeyDown("escape");
    }
    EXPECT_TRUE(escapeSeen);
}

TEST_F(MenuKeys, WhileABindingWaitsForItsKeyNothingIsPressed) {
    // Puts the focus on Big before the capture starts. The next Enter would then press Big, and
    // the Escape after it would press pauseBtn, if capturing did not hold them back.
    press("return");
    desktopControls(*world).setCapturing(true);
    press("return");
    press("escape");
    EXPECT_THAT(clicks, testing::IsEmpty());
    EXPECT_FALSE(pausePanel->activeSelf());
}

// The main menu's settings panel, through its buttons.
class DesktopSettingsPanel : public testing_support::WorldTest {
protected:
    void SetUp() override {
        // The scenes have to be registered before one can be loaded by its name.
        scenes::registerAll(*world);
        desktopControls(*world);
        world->loadSceneNow("MainMenu");
        frames(2);
        // The desktop panel is opened from within the settings panel, so the order of these clicks
        // matters.
        click("SettingButton");
        click("DesktopSettingsButton");
    }
    void click(const std::string& name) {
        ASSERT_EQ(world->click(name), "") << name;
        frames(2);
    }
    void press(const std::string& key) {
        tap(*world, key);
        frames(2);
    }
    // A missing object or one without a text gives "(not shown)", so a failed comparison says what
    // went wrong where a null pointer would crash.
    std::string shown(const std::string& name) const {
        GameObject* o = world->find(name);
        const auto* t = o ? o->getComponentInChildren<engine::Text>() : nullptr;
        return t ? t->text : "(not shown)";
    }
    bool exitAsked() const {
        GameObject* exit = world->find("exitPanel");
        // The panel is found by name only while it is shown, so finding it means the back key was
        // acted on.
        return exit != nullptr;
    }
};

TEST_F(DesktopSettingsPanel, AKeyButtonWaitsForTheNextKeyAndBindsIt) {
    EXPECT_EQ(shown("KeyPunchButton"), "J");
    click("KeyPunchButton");
    // The prompt replaces the key's name until a key arrives, which is how the test knows the
    // waiting has begun.
    EXPECT_EQ(shown("KeyPunchButton"), "PRESS A KEY");
    press("p");
    EXPECT_EQ(world->prefs().getString("Desktop_Key_Punch"), "p");
    EXPECT_EQ(shown("KeyPunchButton"), "P");
    EXPECT_EQ(shown("DesktopStatus"), "PUNCH is now P.");
    // The waiting must end with the binding; left on, it would keep the following keys from
    // pressing anything.
    EXPECT_FALSE(desktopControls(*world).capturing());
}

TEST_F(DesktopSettingsPanel, EscapeGivesUpTheWaitingWithoutLeavingTheMenu) {
    click("KeyKickButton");
    press("escape");
    EXPECT_EQ(boundKey(world->prefs(), *findKeyAction("Kick")), "k");
    EXPECT_EQ(shown("KeyKickButton"), "K");
    EXPECT_FALSE(exitAsked()) << "the Escape that answered the waiting is not also the back key";
    // The same key once more, now with no binding waiting for it.
    press("escape");
    EXPECT_TRUE(exitAsked()) << "afterwards Escape is the back key again";
}

TEST_F(DesktopSettingsPanel, AFixedKeyIsRefusedWithTheReasonAndResetBringsTheDefaultsBack) {
    click("KeyBlockButton");
    press("return");
    EXPECT_EQ(boundKey(world->prefs(), *findKeyAction("Block")), "l");
    EXPECT_THAT(shown("DesktopStatus"), testing::HasSubstr("RETURN cannot be bound: Enter presses the chosen button"));
    click("KeyBlockButton");
    // Moves Block off its default first, so that the reset has something to undo; otherwise L
    // would be there anyway.
    press("x");
    click("ResetKeysButton");
    EXPECT_EQ(boundKey(world->prefs(), *findKeyAction("Block")), "l");
    EXPECT_EQ(shown("KeyBlockButton"), "L");
}

TEST_F(DesktopSettingsPanel, TheScreenAndVolumeSettingsAreSavedAsTheyChange) {
    click("FullscreenButton");
    EXPECT_EQ(world->prefs().getInt(kFullscreenKey), 1);
    EXPECT_EQ(shown("FullscreenButton"), "ON");
    click("FullscreenButton");
    EXPECT_EQ(world->prefs().getInt(kFullscreenKey), 0);
    // Nothing is saved for the size at first, and two clicks from there arrive at entry 1 of the
    // list.
    click("ResolutionButton");
    click("ResolutionButton");
    EXPECT_EQ(world->prefs().getString(kResolutionKey), windowSizes()[1]);
    EXPECT_EQ(shown("ResolutionButton"), "1600 x 900");

    // A volume slider, reached by the arrows, steps with left and right.
    auto& ui = world->system<engine::UiSystem>();
    auto* music = world->find("MusicVolume")->getComponent<engine::Slider>();
    auto* sound = world->find("SoundVolume")->getComponent<engine::Slider>();
    press("down");
    // The arrows may arrive at either slider, so the loop stops at whichever comes first and gives
    // up after eight tries, leaving the assertion to report it.
    for (int i = 0; i < 8 && ui.focused() != music && ui.focused() != sound; ++i) press("up");
    ASSERT_TRUE(ui.focused() == music || ui.focused() == sound) << "the arrows reach the top row";
    const bool onMusic = ui.focused() == music;
    const char* key = onMusic ? kMusicVolumeKey : kSoundVolumeKey;
    // Three steps down and one up from 100, at 10 a step: 100 - 30 + 10 = 80. Going both ways
    // shows that left and right each change the value.
    press("left");
    press("left");
    press("left");
    press("right");
    EXPECT_EQ(world->prefs().getInt(key, 100), 80);
    // The store keeps a whole percentage and savedVolume returns it as a fraction: 80 becomes 0.8.
    EXPECT_FLOAT_EQ(savedVolume(world->prefs(), key), 0.8f);
    EXPECT_EQ(shown(onMusic ? "MusicVolumeValue" : "SoundVolumeValue"), "80");
    EXPECT_EQ(world->prefs().getInt(onMusic ? kSoundVolumeKey : kMusicVolumeKey, 100), 100) << "the other one is untouched";
}

TEST(DesktopVolumes, ASavedVolumeOutOfRangeIsHeldInside) {
    engine::MemoryPrefs prefs;
    EXPECT_FLOAT_EQ(savedVolume(prefs, kSoundVolumeKey), 1.0f) << "unset: full";
    // The saved percentage is divided by 100 and held between 0 and 1: -20 reads as 0, 250 as 1
    // and not 2.5, and 35, which is in range, as 0.35.
    for (const auto& [saved, read] : {std::pair{-20, 0.0f}, std::pair{250, 1.0f}, std::pair{35, 0.35f}}) {
        prefs.setInt(kSoundVolumeKey, saved);
        EXPECT_FLOAT_EQ(savedVolume(prefs, kSoundVolumeKey), read) << saved;
    }
}

}  // namespace
}  // namespace game
