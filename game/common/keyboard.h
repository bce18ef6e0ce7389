#pragma once
// The keyboard and the game controller on the desktop.
//
// The free fight's own keyboard scheme is keyboardScheme(). Whatever the match's control scheme,
// DesktopControls also lets the keys and a game controller press the on-screen controls a finger
// would: each bound key presses and releases its button through the pointer routing (a pointer of
// its own per key, so a held punch and a walk go together), and the direction keys push the
// on-screen joystick. Where no joystick can be reached (the menus, a panel over the fight) the
// arrows and the controller's stick move a focus between the buttons that can be pressed, Enter
// or the controller's A presses it, and the controller's B is the back key (Escape). Escape in the
// match presses the HUD's pause button, or the pause panel's resume button while that is open.
//
// Key names are the window's: lower case ("j", "space", "left", "return"); a game controller's
// buttons are "pad " and the button's name ("pad a", "pad leftshoulder", "pad dpup"), its left
// stick pushed past half way "pad stick left" ... "pad stick down".
#include <array>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace game {

// "Horizontal": a / left -1, d / right +1;  "Vertical": s / down -1, w / up +1;
// buttons "Punch" (j), "Kick" (k), "Block" (l), "Dodge" (space).
engine::InputMap keyboardScheme();

// Something the player does with a key: a direction of the joystick, or an on-screen button.
struct KeyAction {
    std::string_view name;        // the saved key is kKeyBindingPrefix + name
    std::string_view label;       // as the settings list it
    std::string_view defaultKey;
    std::string_view padButton;   // the game controller's button for it (not rebindable)
    std::string_view target;      // the on-screen button it presses; empty for a direction
};

// The saved keys of the bindings: "Desktop_Key_Punch" and so on, each a key name as above, a
// missing or empty one meaning the default.
inline constexpr std::string_view kKeyBindingPrefix = "Desktop_Key_";

// Up, down, left, right first, then the match's buttons.
inline constexpr std::array<KeyAction, 13> kKeyActions{{
    {"Up", "MOVE UP", "w", "", ""},
    {"Down", "MOVE DOWN", "s", "", ""},
    {"Left", "MOVE BACK", "a", "", ""},
    {"Right", "MOVE FORWARD", "d", "", ""},
    {"Punch", "PUNCH", "j", "pad a", "PunchButton"},
    {"Kick", "KICK", "k", "pad b", "KickButton"},
    {"Block", "BLOCK", "l", "pad x", "BlockButton"},
    {"Dodge", "DODGE", "space", "pad y", "DodgeButton"},
    {"Combo", "COMBO", "u", "pad leftshoulder", "playerComboButton"},
    {"Defend", "DEFEND", "i", "pad rightshoulder", "defendButton"},
    {"Hammer", "HAMMER", "h", "pad lefttrigger", "hammerAttackButton"},
    {"Weapon", "THROW WEAPON", "o", "pad righttrigger", "chairTableAttackButton"},
    {"Partner", "CALL PARTNER", "t", "pad back", "p2Player"},
}};
inline std::span<const KeyAction> keyActions() { return kKeyActions; }
const KeyAction* findKeyAction(std::string_view name);

// The key the player bound to the action: the saved one, or the default.
std::string boundKey(const engine::PrefStore& prefs, const KeyAction& action);
// Why a key cannot be bound ("Escape is the back key"); empty when it can.
std::string whyNotBindable(std::string_view key);
// Binds the key to the action. An action that had that key takes the action's old key instead, so
// no action is ever left without one. Returns the problem instead when the key cannot be bound.
std::string bindKey(engine::PrefStore& prefs, const KeyAction& action, const std::string& key);
// Every action back to its default key.
void resetKeyBindings(engine::PrefStore& prefs);
// What a key is called on screen: "J", "SPACE", "LEFT SHIFT".
inline std::string keyLabel(std::string_view key) {
    std::string s(key);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class DesktopControls : public engine::WorldSystem {
public:
    // Pointer numbers of its own, beside the mouse's and the fingers' (0 upwards).
    static constexpr int kStickPointer = 1000;
    static constexpr int kFocusPointer = 1001;
    static constexpr int kFirstButtonPointer = 1002;

    // Reads this frame's keys and queues the presses they make for the next frame.
    void endFrame(engine::World& world) override;

    // While a settings screen waits for a key to bind, the keys press nothing (and whatever they
    // held is let go).
    void setCapturing(bool capturing) {
        capturing_ = capturing;
        endCapture_ = false;
    }
    // Ends the waiting at the end of this frame, so the key that answered it (Escape too) is seen
    // by nothing else in the frame.
    void endCapturing() { endCapture_ = true; }
    bool capturing() const { return capturing_; }

    // A finger touched the screen: the key hints go away for good. Any pointer press (the mouse
    // too) drops the focus ring until a key moves it again.
    void touchSeen() { touchSeen_ = true; }
    void pointerUsed() { focusShown_ = false; }
    bool touchWasSeen() const { return touchSeen_; }

    // A small label naming the key of each on-screen button that a key can press right now; none
    // once a touch was seen.
    struct Hint {
        engine::Rect button;  // the button's rect; the hint sits at its top right corner
        std::string text;
        std::string target;  // the button's object ("PunchButton"; "JoyStickBackground" for the moves)
    };
    std::vector<Hint> hints(engine::World& world) const;

    // True when the on-screen joystick can be pushed (it is up and nothing covers it): the match's
    // keys then play the fight instead of moving a focus.
    static bool joystickInReach(const engine::World& world);
    // The widgets a focus can rest on now: live, interactable, and not covered.
    static std::vector<engine::Selectable*> focusable(const engine::World& world);
    // The next focus from `from` in the direction (x right, y up): the nearest focusable widget
    // that way, favouring those in line; `from` itself when there is none.
    static engine::Selectable* nextFocus(const engine::World& world, engine::Selectable* from, engine::vec2 direction);

private:
    void driveStick(engine::World& world, engine::vec2 direction);
    void navigate(engine::World& world);
    void pressAt(engine::World& world, engine::vec2 at, int pointer);
    void releaseAll(engine::World& world);
    engine::Selectable* defaultFocus(engine::World& world) const;
    // The key of every action, read again from the preferences only when they changed.
    const std::array<std::string, kKeyActions.size()>& boundKeys(const engine::PrefStore& prefs);
    bool anyFieldFocused(const engine::World& world);
    // joystickInReach() with the objects looked up by name kept between frames.
    bool stickInReach(const engine::World& world);

    // An object looked up by name every frame, as World::find answers: the objects of that name
    // are gathered again only when the world's names changed; which of them is live is asked at
    // every look.
    struct Named {
        explicit Named(std::string_view n) : name(n) {}
        std::string_view name;
        std::uint64_t version = ~std::uint64_t{0};
        std::vector<engine::GameObject*> objects;
        engine::GameObject* find(const engine::World& world);
    };
    Named keyLine_{"ControlSchemeOBJ"}, pausePanel_{"pausePanel"}, stickArea_{"LeftController"};

    // What the frame's keys say, read again only when a key went down or up or a binding changed.
    struct KeyReads {
        bool escape = false;     // Escape or the controller's Start went down
        bool padStart = false;   // the controller's Start went down
        bool padB = false;       // the controller's B went down
        bool press = false;      // Enter or the controller's A went down
        std::array<bool, 4> moveDown{};  // an arrow or the controller's way went down, by direction
        engine::vec2 direction{0.0f};    // the joystick's push from the held direction keys
        std::array<bool, kKeyActions.size()> keyHeld{};  // the action's bound key is held
        std::array<bool, kKeyActions.size()> padHeld{};  // the action's controller button is held
        bool anyHeld = false;  // some action's key or controller button is held
        bool anyMoveDown = false;  // some entry of moveDown
    };
    const KeyReads& keyReads(const engine::Input& in, const std::array<std::string, kKeyActions.size()>& keys);
    // True when moving the focus or clearing it would change nothing this frame.
    bool focusAtRest(const engine::World& world, const KeyReads& reads) const;

    struct Held {
        bool down = false;
        engine::vec2 at{0.0f};
    };
    std::vector<Held> buttons_;
    int buttonsDown_ = 0;  // how many of buttons_ are down
    Held stick_;
    engine::vec2 stickAim_{0.0f};
    float reach_ = 1.0f;
    bool capturing_ = false;
    bool endCapture_ = false;
    bool touchSeen_ = false;
    bool focusShown_ = false;
    int lookAgainIn_ = 0;  // frames until a screen with nothing to focus is looked at again
    std::weak_ptr<engine::Component> lastFocus_;  // the focus the transcript last named
    std::array<std::string, kKeyActions.size()> keys_;
    std::uint64_t keysStamp_ = 0;  // stamps start at 1
    KeyReads reads_;
    std::uint64_t readsKeyStamp_ = 0, readsKeysStamp_ = 0;
    const engine::Input* readsInput_ = nullptr;
    std::vector<engine::InputField*> fields_;
    std::uint64_t fieldsVersion_ = ~std::uint64_t{0};
};

// The world's desktop controls, made on first use.
DesktopControls& desktopControls(engine::World& world);

}  // namespace game
