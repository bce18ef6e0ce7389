/*
 * Turns the text of an input script into timed actions and plays them into a world. parseScript
 * takes the stream line by line: the comment is cut off, the rest is split into tokens, and
 * parseLine turns those into one action or an error text that ends the parse. The actions come out
 * sorted by time, and ScriptPlayer relies on that: runDue walks them with a single cursor that
 * moves forward, handing each due action to run. Whatever the cursor has not passed when the run
 * ends is counted as a problem by reportUnreached, which must come before the problem count is
 * read.
 */
#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/platform/ads.h"

namespace app {
namespace {

constexpr std::size_t kMaxDrawsALine = 1000;

// The quoted flag outlives the quote marks so that argument() and the random verb can tell "3"
// from 3.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits on blanks; "double quotes" keep blanks inside one token.
std::optional<std::vector<Token>> tokenize(const std::string& line, std::string& error) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        // A carriage return counts as a blank too, so a script with Windows line ends parses the
        // same.
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A quote opens a token only at its start; inside a bare word it is an ordinary character.
        // An empty pair of quotes still yields a token, with empty text.
        if (line[i] == '"') {
            const auto end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "a quote is not closed";
                return std::nullopt;
            }
            out.push_back({line.substr(i + 1, end - i - 1), true});
            i = end + 1;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        out.push_back({line.substr(i, j - i), false});
        i = j;
    }
    return out;
}

// The whole text must be a finite number: the check on p turns down "1.5s", and isfinite turns
// down "inf" and "nan", which from_chars would accept. A leading plus sign is refused as well.
std::optional<double> number(const std::string& s) {
    double v = 0.0;
    const auto* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Picks the type a call's argument is passed as, trying the narrowest reading first: 3 is an int,
// 3.5 a float, and 99999999999, too large for an int, falls through to float. Anything else, and
// whatever was quoted, stays text.
engine::Arg argument(const Token& t) {
    if (t.quoted) return t.text;
    int i = 0;
    const auto* end = t.text.data() + t.text.size();
    if (auto [p, ec] = std::from_chars(t.text.data(), end, i); ec == std::errc() && p == end) return i;
    if (auto f = number(t.text)) return static_cast<float>(*f);
    return t.text;
}

// A # inside quotes is kept. When a quote is left open the rest of the line stays, # included, and
// tokenize then reports the open quote.
std::string stripComment(const std::string& line) {
    bool inQuote = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') inQuote = !inQuote;
        if (line[i] == '#' && !inQuote) return line.substr(0, i);
    }
    return line;
}

// Lets a name with blanks go unquoted: click Big Red and click "Big Red" name the same object.
// Between bare words a run of blanks becomes one space; inside quotes the blanks are kept.
std::string joined(const std::vector<Token>& tokens, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        if (!s.empty()) s += ' ';
        s += tokens[i].text;
    }
    return s;
}

// Parses one non-empty line; returns an error text or fills `a`.
std::string parseLine(const std::vector<Token>& t, ScriptAction& a) {
    // Reading t[0] is sound because parseScript skips lines without tokens.
    const auto time = number(t[0].text);
    if (!time || *time < 0.0) return fmt::format("\"{}\" is not a time in seconds", t[0].text);
    a.time = *time;
    if (t.size() < 2) return "an action is missing after the time";
    const std::string& verb = t[1].text;
    if (verb == "click") {
        if (t.size() < 3) return "click needs an object name";
        a.kind = ScriptAction::Kind::Click;
        a.object = joined(t, 2);
        a.text = fmt::format("click \"{}\"", a.object);
        return {};
    }
    if (verb == "pointer") {
        if (t.size() != 5) return "pointer needs down, drag or up and two coordinates";
        const std::string& phase = t[2].text;
        if (phase == "down")
            a.phase = engine::PointerPhase::Down;
        else if (phase == "drag")
            a.phase = engine::PointerPhase::Drag;
        else if (phase == "up")
            a.phase = engine::PointerPhase::Up;
        else
            return fmt::format("pointer phase \"{}\" is not down, drag or up", phase);
        const auto x = number(t[3].text), y = number(t[4].text);
        if (!x || !y) return "pointer coordinates must be numbers";
        a.kind = ScriptAction::Kind::Pointer;
        a.position = {static_cast<float>(*x), static_cast<float>(*y)};
        a.text = fmt::format("pointer {} {} {}", phase, *x, *y);
        return {};
    }
    if (verb == "key") {
        if (t.size() != 4 || (t[2].text != "down" && t[2].text != "up")) return "key needs down or up and a key name";
        a.kind = ScriptAction::Kind::Key;
        a.down = t[2].text == "down";
        a.key = t[3].text;
        a.text = fmt::format("key {} {}", t[2].text, a.key);
        return {};
    }
    if (verb == "pad") {
        // The game controller: a button held and let go, or the left stick pushed (-1..1 each way).
        if (t.size() == 5 && t[2].text == "stick") {
            const auto x = number(t[3].text), y = number(t[4].text);
            // Both ends of the range are allowed, so a full push of 1 or -1 passes.
            if (!x || !y || std::abs(*x) > 1.0 || std::abs(*y) > 1.0) return "pad stick needs x and y from -1 to 1";
            a.kind = ScriptAction::Kind::Pad;
            a.key = "stick";
            a.position = {static_cast<float>(*x), static_cast<float>(*y)};
            a.text = fmt::format("pad stick {} {}", *x, *y);
            return {};
        }
        if (t.size() != 4 || (t[2].text != "down" && t[2].text != "up"))
            return "pad needs down or up and a button, or stick and x and y";
        // The name is checked here because run() puts it straight into a key name, and tells a
        // button from the stick by the key's text alone.
        if (std::find(kPadButtons.begin(), kPadButtons.end(), t[3].text) == kPadButtons.end())
            return fmt::format("\"{}\" is not a game-controller button ({})", t[3].text, fmt::join(kPadButtons, ", "));
        a.kind = ScriptAction::Kind::Pad;
        a.down = t[2].text == "down";
        a.key = t[3].text;
        a.text = fmt::format("pad {} {}", t[2].text, a.key);
        return {};
    }
    if (verb == "call") {
        if (t.size() < 4 || t.size() > 5) return "call needs an object name, an operation and at most one argument";
        a.kind = ScriptAction::Kind::Call;
        a.object = t[2].text;
        a.operation = t[3].text;
        if (t.size() == 5) a.arg = argument(t[4]);
        a.text = fmt::format("call \"{}\" {}{}", a.object, a.operation, t.size() == 5 ? " " + t[4].text : "");
        return {};
    }
    if (verb == "app") {
        if (t.size() != 3 || (t[2].text != "background" && t[2].text != "foreground"))
            return "app needs background or foreground";
        a.kind = ScriptAction::Kind::App;
        // For this verb the down flag means foreground; run() maps it back to the app state.
        a.down = t[2].text == "foreground";
        a.text = "app " + t[2].text;
        return {};
    }
    if (verb == "random") {
        if (t.size() < 3) return "random needs at least one number";
        // The 2 stands for the time and the verb, which come before the draws.
        if (t.size() > 2 + kMaxDrawsALine) return fmt::format("random takes at most {} numbers a line", kMaxDrawsALine);
        a.kind = ScriptAction::Kind::Random;
        for (std::size_t i = 2; i < t.size(); ++i) {
            const auto v = number(t[i].text);
            if (!v || t[i].quoted) return fmt::format("random draw \"{}\" is not a number", t[i].text);
            a.draws.push_back(*v);
        }
        a.text = "random " + joined(t, 2);
        return {};
    }
    return fmt::format("\"{}\" is not an action (click, pointer, key, pad, call, app or random)", verb);
}

}  // namespace

ScriptParse parseScript(std::istream& in) {
    ScriptParse result;
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = stripComment(raw);
        std::string error;
        auto tokens = tokenize(line, error);
        if (!tokens) {
            result.error = fmt::format("line {}: {}", lineNo, error);
            return result;
        }
        if (tokens->empty()) continue;
        ScriptAction a;
        // Kept from before the sort, so messages at play time still point at the line in the
        // script.
        a.line = lineNo;
        if (auto problem = parseLine(*tokens, a); !problem.empty()) {
            result.error = fmt::format("line {}: {}", lineNo, problem);
            return result;
        }
        result.actions.push_back(std::move(a));
    }
    // Stable, so actions with the same time run in the order they were written, such as a pointer
    // down and up both at 2.0.
    std::stable_sort(result.actions.begin(), result.actions.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.time < y.time; });
    return result;
}

void ScriptPlayer::runDue(engine::World& world, double frameSeconds) {
    const double now = world.time().unscaledTime;
    const auto due = [&](double t) { return frameSeconds > 0.0 ? t < now + frameSeconds - 1e-9 : t <= now + 1e-9; };
    while (next_ < actions_.size() && due(actions_[next_].time)) run(world, actions_[next_++]);
}

void ScriptPlayer::run(engine::World& world, const ScriptAction& a) {
    world.transcript(fmt::format("script line {}: {}", a.line, a.text));
    // Listeners hear of the action before it takes effect, and also when it then fails.
    if (onAction) onAction(a);
    switch (a.kind) {
        case ScriptAction::Kind::Click:
            if (auto error = world.click(a.object); !error.empty()) problem(world, a, error);
            break;
        case ScriptAction::Kind::Pointer: world.input().queuePointer(a.phase, a.position); break;
        case ScriptAction::Kind::Key:
            // A handler that returns true has dealt with the key itself; otherwise, or with no
            // handler set, the key goes to the world's queue.
            if (!(keyHandler && keyHandler(a))) world.input().queueKey(a.key, a.down);
            break;
        case ScriptAction::Kind::Pad:
            if (padHandler && padHandler(a)) break;
            if (a.key != "stick") {
                world.input().queueKey("pad " + a.key, a.down);
                break;
            }
            // Without a controller the stick reads as the keys its push gives (past half way).
            for (const auto& [name, pushed] : {std::pair{"left", a.position.x < -0.5f}, std::pair{"right", a.position.x > 0.5f},
                                               std::pair{"down", a.position.y < -0.5f}, std::pair{"up", a.position.y > 0.5f}}) {
                const std::string key = std::string("pad stick ") + name;
                // Only changes are queued. A push to 0.8 0 sends right down; moving on to 0.9 0.6
                // sends just up down, since right is already held; 0 0 then releases both. Exactly
                // 0.5 does not count as pushed.
                if (pushed != (stickHeld_.count(key) > 0)) world.input().queueKey(key, pushed);
                if (pushed) stickHeld_.insert(key);
                else stickHeld_.erase(key);
            }
            break;
        case ScriptAction::Kind::Call:
            if (auto error = world.call(a.object, a.operation, a.arg); !error.empty()) problem(world, a, error);
            break;
        case ScriptAction::Kind::App:
            engine::adNetwork(world).notifyAppState(a.down ? engine::AppState::Foreground : engine::AppState::Background);
            break;
        case ScriptAction::Kind::Random:
            for (const double v : a.draws) world.random().script({v});
            break;
    }
}

bool ScriptPlayer::usesPad() const {
    return std::any_of(actions_.begin(), actions_.end(), [](const ScriptAction& a) { return a.kind == ScriptAction::Kind::Pad; });
}

// A failed action is counted and noted in the transcript, and the script carries on; finishRun
// turns a count above zero into exit code 1.
void ScriptPlayer::problem(engine::World& world, const ScriptAction& a, const std::string& what) {
    ++problems_;
    world.transcript(fmt::format("script line {} failed: {}", a.line, what));
}

// Moves the cursor to the end as it reports, so a second call adds nothing.
void ScriptPlayer::reportUnreached(engine::World& world) {
    for (; next_ < actions_.size(); ++next_)
        problem(world, actions_[next_],
                fmt::format("not reached: due at {:.3f} s, the run ended at {:.3f} s", actions_[next_].time,
                            world.time().unscaledTime));
}

}  // namespace app
