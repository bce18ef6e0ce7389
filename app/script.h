#pragma once
// The input script: timed input for a headless run, one action a line, '#' starts a comment.
//
//   <t> click <object name>              press and release that widget the way a pointer does
//   <t> pointer down|drag|up <x> <y>     reference-canvas coordinates (1280 x 720, origin bottom left)
//   <t> key down|up <key name>
//   <t> pad down|up <button>             a game-controller button (a b x y back start leftshoulder
//                                        rightshoulder lefttrigger righttrigger dpup dpdown dpleft
//                                        dpright leftstick rightstick)
//   <t> pad stick <x> <y>                the left stick pushed, -1..1 each way (x right, y up)
//   <t> call <object name> <operation> [int|float|string argument]
//   <t> app background|foreground        the app goes away and comes back (the ad network and the
//                                        game hear it)
//   <t> random <number> [<number> ...]   the next random draws of the world, in order (a defend
//                                        mark, a line-up), each within the range its draw asks
//
// Times are unscaled seconds since the start. A name or argument with spaces goes in double quotes.
#include <array>
#include <functional>
#include <istream>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include "engine/core/ops.h"
#include "engine/core/world.h"

namespace app {

struct ScriptAction {
    enum class Kind { Click, Pointer, Key, Pad, Call, App, Random };
    int line = 0;
    double time = 0.0;
    Kind kind = Kind::Click;
    std::string object;      // click, call
    std::string operation;   // call
    engine::Arg arg;         // call
    engine::PointerPhase phase = engine::PointerPhase::Down;
    engine::vec2 position{0.0f};
    std::string key;         // key; pad: the button, or "stick" (position: its push)
    bool down = false;       // key, pad; app: true for foreground
    std::vector<double> draws;  // random
    std::string text;        // the action as written, for the transcript
};

// The game-controller buttons a script can press, by their names in the game's key names ("pad a").
inline constexpr std::array<std::string_view, 17> kPadButtons{
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "lefttrigger", "righttrigger", "dpup", "dpdown", "dpleft", "dpright"};

struct ScriptParse {
    std::vector<ScriptAction> actions;  // in time order (file order among equal times)
    std::string error;                  // "line N: ..." for the first bad line; empty when fine
};

ScriptParse parseScript(std::istream& in);

// Plays a parsed script into a world, frame by frame; problems are written to the transcript.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {}
    // Carries out every action that is due by the world's current unscaled time, and with a
    // frame's length given, also those due before the coming frame ends: an action falls in the
    // frame whose span holds its time, the last frame of a run included.
    void runDue(engine::World& world, double frameSeconds = 0.0);
    // Reports the actions the run ended before; call once at the end.
    void reportUnreached(engine::World& world);
    int problems() const { return problems_; }
    // Takes the pad actions when set and it returns true (the window drives a virtual game
    // controller with them); otherwise they go in as the key names the window would give them.
    std::function<bool(const ScriptAction&)> padHandler;
    // Likewise for the key actions (the window hands them to SDL as key events).
    std::function<bool(const ScriptAction&)> keyHandler;
    // Told of each action as it is carried out, after its transcript line (a recording takes the
    // random draws, calls and app notices from here).
    std::function<void(const ScriptAction&)> onAction;
    // Whether any action is a pad action.
    bool usesPad() const;

private:
    void run(engine::World& world, const ScriptAction& a);
    void problem(engine::World& world, const ScriptAction& a, const std::string& what);

    std::vector<ScriptAction> actions_;
    std::size_t next_ = 0;
    int problems_ = 0;
    std::set<std::string> stickHeld_;
};

}  // namespace app
