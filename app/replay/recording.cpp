/*
 * Turns what reached a run from outside into lines of text and reads such text back. When writing,
 * formatHeader comes first and formatFrame then joins what formatEvent gives for each event. When
 * reading, parseRecording takes one line at a time, has splitRecordLine cut it into tokens, and
 * hands these to parseHeaderLine or, event by event, to parseEvent. The helpers that return a text
 * report a problem with it, and an empty one means success. Writer and reader must agree word for
 * word, so a new event or setting needs a change on both sides.
 */
#include "app/replay/recording.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "engine/core/object.h"
#include "engine/core/ref.h"

#ifndef WRESTLE_GAME_VERSION
#error "WRESTLE_GAME_VERSION names the game's version (app/CMakeLists.txt sets it from the project's)"
#endif

namespace app::replay {
namespace {

// The reader's limit for one random event. A line with 1000 draws has 1001 tokens in that event,
// the verb included, and passes; one more is refused.
constexpr std::size_t kMaxRecordedDraws = 1000;

// ---- writing

bool needsQuotes(std::string_view s) {
    // An empty name must be written as a pair of quotes. Bare, it would vanish between the blanks,
    // and "key down" would reach the reader with two tokens instead of three.
    if (s.empty()) return true;
    // The cast matters: std::isspace is undefined for negative values, which the bytes of
    // non-ASCII text are where char is signed.
    for (const char c : s)
        if (std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == '#' || c == '"' || c == '\\' ||
            static_cast<unsigned char>(c) < 0x20)
            return true;
    return false;
}

// Gives text that splitRecordLine reads back as one token with the same content. A plain word
// stays bare, while the seven characters of a "b" c come out as "a \"b\" c".
std::string quoted(std::string_view s) {
    if (!needsQuotes(s)) return std::string(s);
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // A recording is read line by line, so a real line break inside a name would cut its
        // record in two. It goes out as a backslash and a letter, and continue keeps the raw
        // character from following.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '\r') {
            out += "\\r";
            continue;
        }
        out += c;
    }
    return out + '"';
}

// A problem is told on one printable line: a name read from the file, quoted there, may hold a line
// break or another control character, which is written as its escape.
std::string oneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        // As an unsigned value, a byte of UTF-8 text is above 0x7f and passes through unchanged.
        // As a signed char it could be negative and be taken for a control character. An escape
        // byte, 0x1b, becomes the four characters \x1b.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (u < 0x20 || u == 0x7f)
            out += fmt::format("\\x{:02x}", u);
        else
            out += c;
    }
    return out;
}

// The words must stay those that phaseFrom accepts, or a written pointer event could not be read
// again.
const char* phaseName(engine::PointerPhase p) {
    switch (p) {
        case engine::PointerPhase::Down: return "down";
        case engine::PointerPhase::Drag: return "drag";
        case engine::PointerPhase::Up: return "up";
    }
    // Reached by a value the switch does not name.
    return "down";
}

// ---- reading

struct RecToken {
    std::string text;
    // Kept because quoting changes what a token may be: a quoted word is refused as an event's
    // verb, and a quoted number is refused by the number readers below.
    bool quoted = false;
    bool separator = false;  // a ';' between events
};

// Splits a line on blanks and ';'; "quotes" keep blanks, ';' and '#' inside, with \" \\ \n \r.
// Returns an error text, or fills `out`.
std::string splitRecordLine(std::string_view line, std::vector<RecToken>& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // A separator needs no blanks around it: a;b gives three tokens. A ';' inside quotes never
        // gets here, so it stays ordinary text with separator false.
        if (c == ';') {
            out.push_back({";", false, true});
            ++i;
            continue;
        }
        // A quote opens a new token even right after a bare one, so ab"c d" gives two tokens, ab
        // and c d.
        if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    // The index has already moved past the backslash, so reaching the line's size
                    // here means that no character is left to escape. Without this test the next
                    // read would run past the end.
                    if (i == line.size()) return "a '\\' ends the line inside quotes";
                    const char e = line[i++];
                    if (e == 'n') text += '\n';
                    else if (e == 'r') text += '\r';
                    else if (e == '"' || e == '\\') text += e;
                    else return fmt::format("\"\\{}\" is not an escape (\\\" \\\\ \\n \\r)", e);
                    continue;
                }
                text += d;
            }
            if (!closed) return "a quote is not closed";
            // Pushed even when the text is empty, so that "" counts as a token and an empty name
            // survives.
            out.push_back({std::move(text), true, false});
            continue;
        }
        // The character at i is neither a blank, a ';' nor a quote by now, so j moves at least one
        // step and the outer loop makes progress. A backslash has no special meaning in a bare
        // token.
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) && line[j] != ';' && line[j] != '"')
            ++j;
        out.push_back({std::string(line.substr(i, j - i)), false, false});
        i = j;
    }
    return {};
}

// Takes a token only when the number fills it completely. With "12x" from_chars stops at the x, so
// p is not the end and the token is refused. A value too large for T is refused through ec, and so
// is a minus sign when T is unsigned.
template <class T>
std::optional<T> wholeNumber(const RecToken& t) {
    if (t.quoted) return std::nullopt;
    T v{};
    const char* end = t.text.data() + t.text.size();
    const auto [p, ec] = std::from_chars(t.text.data(), end, v);
    if (ec != std::errc() || p != end || t.text.empty()) return std::nullopt;
    return v;
}

// Works as wholeNumber does, and also turns away "inf" and "nan", which from_chars would accept.
// One such value in a position or a frame length would spread through later arithmetic.
template <class T>
std::optional<T> realNumber(const RecToken& t) {
    if (t.quoted) return std::nullopt;
    T v{};
    const char* end = t.text.data() + t.text.size();
    const auto [p, ec] = std::from_chars(t.text.data(), end, v);
    if (ec != std::errc() || p != end || t.text.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A digest is 64 bits, which is exactly 16 hexadecimal digits, so the length test also rules out
// overflow. Leading zeros are required, as formatHeader writes them, and a 0x prefix fails because
// from_chars stops at the x.
std::optional<std::uint64_t> hexHash(const RecToken& t) {
    if (t.quoted || t.text.size() != 16) return std::nullopt;
    std::uint64_t v = 0;
    const char* end = t.text.data() + t.text.size();
    const auto [p, ec] = std::from_chars(t.text.data(), end, v, 16);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

std::optional<engine::PointerPhase> phaseFrom(const RecToken& t) {
    if (t.quoted) return std::nullopt;
    if (t.text == "down") return engine::PointerPhase::Down;
    if (t.text == "drag") return engine::PointerPhase::Drag;
    if (t.text == "up") return engine::PointerPhase::Up;
    return std::nullopt;
}

// One event of a frame line, from its tokens; returns an error text or fills `e` (or `delta`).
std::string parseEvent(const std::vector<RecToken>& t, Event& e, std::optional<double>& delta, bool first) {
    // There is at least one token here: parseRecording refuses an empty event before it calls.
    const std::string& verb = t[0].text;
    // The number expected includes the verb, so a pointer event with its four values counts as 5.
    const auto count = [&](std::size_t n, const char* shape) -> std::string {
        return t.size() == n ? std::string() : fmt::format("{} takes the form \"{}\"", verb, shape);
    };
    if (t[0].quoted) return fmt::format("\"{}\" is not an event", verb);
    if (verb == "dt") {
        // The rule also shuts out a second dt on the same line, since only one event can be the
        // first.
        if (!first) return "dt must come first on its frame's line";
        if (auto p = count(2, "dt SECONDS"); !p.empty()) return p;
        const auto d = realNumber<double>(t[1]);
        // Zero is a valid length; a negative one is not.
        if (!d || *d < 0.0) return fmt::format("dt \"{}\" is not a length in seconds", t[1].text);
        // The length belongs to the frame and not to an event. `e` stays untouched, and the caller
        // drops it.
        delta = *d;
        return {};
    }
    if (verb == "key") {
        if (auto p = count(3, "key down|up NAME"); !p.empty()) return p;
        if (t[1].text != "down" && t[1].text != "up") return "key needs down or up";
        e.kind = Event::Kind::Key;
        e.down = t[1].text == "down";
        e.name = t[2].text;
        return {};
    }
    if (verb == "pointer") {
        if (auto p = count(5, "pointer ID down|drag|up X Y"); !p.empty()) return p;
        const auto id = wholeNumber<int>(t[1]);
        const auto phase = phaseFrom(t[2]);
        const auto x = realNumber<float>(t[3]), y = realNumber<float>(t[4]);
        // The values are all read before they are checked, and `e` is filled after the last check,
        // so a refused pointer event leaves it as it was.
        if (!id) return fmt::format("pointer \"{}\" is not a pointer number", t[1].text);
        if (!phase) return fmt::format("pointer phase \"{}\" is not down, drag or up", t[2].text);
        if (!x || !y) return "pointer coordinates must be numbers";
        e.kind = Event::Kind::Pointer;
        e.pointer = *id;
        e.phase = *phase;
        e.position = {*x, *y};
        return {};
    }
    if (verb == "scroll") {
        if (auto p = count(5, "scroll X Y DX DY"); !p.empty()) return p;
        const auto x = realNumber<float>(t[1]), y = realNumber<float>(t[2]);
        const auto dx = realNumber<float>(t[3]), dy = realNumber<float>(t[4]);
        if (!x || !y || !dx || !dy) return "scroll needs four numbers";
        e.kind = Event::Kind::Scroll;
        e.position = {*x, *y};
        e.delta = {*dx, *dy};
        return {};
    }
    if (verb == "random") {
        if (t.size() < 2) return "random needs at least one number";
        // The extra 1 stands for the verb, which is a token too.
        if (t.size() > 1 + kMaxRecordedDraws) return fmt::format("random takes at most {} numbers", kMaxRecordedDraws);
        e.kind = Event::Kind::Random;
        for (std::size_t i = 1; i < t.size(); ++i) {
            const auto v = realNumber<double>(t[i]);
            if (!v) return fmt::format("random draw \"{}\" is not a number", t[i].text);
            e.draws.push_back(*v);
        }
        return {};
    }
    if (verb == "app") {
        if (auto p = count(2, "app background|foreground"); !p.empty()) return p;
        if (t[1].text != "background" && t[1].text != "foreground") return "app needs background or foreground";
        e.kind = Event::Kind::App;
        // One flag serves two kinds of event: for an app event, down means that the app came to
        // the foreground.
        e.down = t[1].text == "foreground";
        return {};
    }
    if (verb == "call") {
        // Either no argument or a type with its value: "call Door Open" has three tokens and "call
        // Door Open int 2" has five. Four would be a type without a value.
        if (t.size() != 3 && t.size() != 5) return "call takes the form \"call OBJECT OPERATION [TYPE VALUE]\"";
        e.kind = Event::Kind::Call;
        e.name = t[1].text;
        e.operation = t[2].text;
        // arg keeps its default state here, which formatEvent writes as a call without an
        // argument.
        if (t.size() == 3) return {};
        const std::string& type = t[3].text;
        if (type == "int") {
            const auto v = wholeNumber<int>(t[4]);
            if (!v) return fmt::format("\"{}\" is not a whole number", t[4].text);
            e.arg = *v;
        } else if (type == "float") {
            const auto v = realNumber<float>(t[4]);
            if (!v) return fmt::format("\"{}\" is not a number", t[4].text);
            e.arg = *v;
        } else if (type == "string") {
            // The text is taken as it stands, so a string argument of 12 stays text and does not
            // become a number.
            e.arg = t[4].text;
        } else if (type == "bool") {
            if (t[4].text != "true" && t[4].text != "false") return "a bool is true or false";
            e.arg = t[4].text == "true";
        } else if (type == "object") {
            // Kept by name; the replay finds the object when it makes the call.
            e.arg = t[4].text;
            e.objectArg = true;
        } else {
            return fmt::format("\"{}\" is not an argument type (int, float, string, bool, object)", type);
        }
        return {};
    }
    if (verb == "ad") {
        if (t.size() != 2 || t[1].text != "close") return "the only ad event is \"ad close\"";
        e.kind = Event::Kind::AdClose;
        return {};
    }
    if (verb == "pointer-used" || verb == "touch-seen") {
        if (t.size() != 1) return fmt::format("{} takes nothing after it", verb);
        e.kind = verb == "pointer-used" ? Event::Kind::PointerUsed : Event::Kind::TouchSeen;
        return {};
    }
    if (verb == "set-int") {
        if (auto p = count(3, "set-int KEY VALUE"); !p.empty()) return p;
        const auto v = wholeNumber<int>(t[2]);
        if (!v) return fmt::format("\"{}\" is not a whole number", t[2].text);
        e.kind = Event::Kind::SetInt;
        e.name = t[1].text;
        e.value = *v;
        return {};
    }
    if (verb == "note") {
        if (auto p = count(2, "note TEXT"); !p.empty()) return p;
        e.kind = Event::Kind::Note;
        e.name = t[1].text;
        return {};
    }
    return fmt::format("\"{}\" is not an event (dt, key, pointer, scroll, random, app, call, ad, pointer-used, "
                       "touch-seen, set-int, note)",
                       verb);
}

// The header's settings, by name, each read once.
std::string parseHeaderLine(const std::vector<RecToken>& t, Header& h, std::set<std::string>& seen) {
    // The reference is safe to keep while the tokens live, and the lambda below uses it for its
    // message.
    const std::string& key = t[0].text;
    const auto single = [&]() -> std::string {
        return t.size() == 2 ? std::string() : fmt::format("\"{}\" takes one value", key);
    };
    // The set does double duty: it catches a repeated setting here, and parseRecording looks in it
    // for the settings a replay cannot do without.
    if (!seen.insert(key).second) return fmt::format("\"{}\" is given twice", key);
    if (key == "game") {
        if (auto p = single(); !p.empty()) return p;
        h.game = t[1].text;
    } else if (key == "seed") {
        if (auto p = single(); !p.empty()) return p;
        const auto v = wholeNumber<std::uint64_t>(t[1]);
        if (!v) return fmt::format("seed \"{}\" is not a whole number", t[1].text);
        h.seed = *v;
    } else if (key == "scene") {
        if (auto p = single(); !p.empty()) return p;
        h.scene = t[1].text;
    } else if (key == "quick-fight") {
        if (auto p = single(); !p.empty()) return p;
        if (t[1].text != "yes" && t[1].text != "no") return "quick-fight is yes or no";
        h.quickFight = t[1].text == "yes";
    } else if (key == "ads") {
        if (auto p = single(); !p.empty()) return p;
        if (t[1].text != "close-themselves" && t[1].text != "wait-for-player")
            return "ads is close-themselves or wait-for-player";
        h.adsCloseThemselves = t[1].text == "close-themselves";
    } else if (key == "ad-network") {
        return "ad-network needs its settings";  // with them, the line is read whole before this
    } else if (key == "remote-config") {
        if (auto p = single(); !p.empty()) return p;
        h.remoteConfig = t[1].text;
    } else if (key == "store") {
        if (auto p = single(); !p.empty()) return p;
        const auto v = hexHash(t[1]);
        if (!v) return fmt::format("store \"{}\" is not a digest of 16 hexadecimal digits", t[1].text);
        h.store = *v;
    } else if (key == "step") {
        if (auto p = single(); !p.empty()) return p;
        const auto v = realNumber<double>(t[1]);
        // More than zero and at most one second: 0.016 passes, 0 and 1.5 do not.
        if (!v || *v <= 0.0 || *v > 1.0) return fmt::format("step \"{}\" is not a frame's length in seconds", t[1].text);
        h.step = *v;
    } else if (key == "hash-every") {
        if (auto p = single(); !p.empty()) return p;
        const auto v = wholeNumber<long>(t[1]);
        // Playing back goes by the hash lines found in the file, not by this number.
        if (!v || *v < 1) return fmt::format("hash-every \"{}\" is not a positive number of frames", t[1].text);
        h.hashEvery = *v;
    } else if (key == "format") {
        // parseRecording takes the opening format line itself, so what arrives here is a second
        // one.
        return "format must be the first setting";
    } else {
        return fmt::format("\"{}\" is not a setting of the header", key);
    }
    return {};
}

// The result is a view into the caller's text, valid only while that text is neither changed nor
// destroyed.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

// parseRecording compares this text for equality with the header's, so a recording is refused
// after any change of version, however small.
std::string_view gameVersion() { return WRESTLE_GAME_VERSION; }

// A queued event is a key or a scroll when its flag says so, and a pointer event when neither flag
// is set. The fields that do not belong to its kind keep their defaults.
Event Event::fromQueued(const engine::Input::Queued& q) {
    Event e;
    if (q.isKey) {
        e.kind = Kind::Key;
        e.name = q.key;
        e.down = q.down;
    } else if (q.isScroll) {
        e.kind = Kind::Scroll;
        e.position = q.position;
        e.delta = q.delta;
    } else {
        e.kind = Kind::Pointer;
        e.phase = q.phase;
        e.position = q.position;
        e.pointer = q.pointer;
    }
    return e;
}

// The counterpart of parseEvent: each kind must come out with the verb, the order and the number
// of tokens expected there. The result has no line number, separator or newline.
std::string formatEvent(const Event& e) {
    switch (e.kind) {
        case Event::Kind::Key: return fmt::format("key {} {}", e.down ? "down" : "up", quoted(e.name));
        case Event::Kind::Pointer:
            // With a bare {} fmt writes the shortest text that reads back as the same value, 0.1
            // for 0.1f for example, so the replay gets exactly the recorded coordinates.
            return fmt::format("pointer {} {} {} {}", e.pointer, phaseName(e.phase), e.position.x, e.position.y);
        case Event::Kind::Scroll:
            return fmt::format("scroll {} {} {} {}", e.position.x, e.position.y, e.delta.x, e.delta.y);
        case Event::Kind::Random: {
            std::string s = "random";
            for (const double d : e.draws) s += fmt::format(" {}", d);
            return s;
        }
        case Event::Kind::App: return e.down ? "app foreground" : "app background";
        case Event::Kind::Call: {
            // Both names are quoted when needed; an object name with a blank would otherwise count
            // as two tokens.
            std::string s = fmt::format("call {} {}", quoted(e.name), quoted(e.operation));
            // The type held in arg picks the word written before the value. An object goes out by
            // name whether arg holds a reference or already the name, and an empty reference gives
            // "". When none of these types matches, nothing is added.
            if (const int* i = std::get_if<int>(&e.arg)) s += fmt::format(" int {}", *i);
            else if (const float* f = std::get_if<float>(&e.arg)) s += fmt::format(" float {}", *f);
            else if (const std::string* text = std::get_if<std::string>(&e.arg))
                s += fmt::format(" {} {}", e.objectArg ? "object" : "string", quoted(*text));
            else if (const bool* b = std::get_if<bool>(&e.arg)) s += *b ? " bool true" : " bool false";
            else if (const auto* o = std::get_if<engine::Ref<engine::GameObject>>(&e.arg))
                s += " object " + quoted(o->get() ? o->get()->name() : std::string());
            return s;
        }
        case Event::Kind::AdClose: return "ad close";
        case Event::Kind::PointerUsed: return "pointer-used";
        case Event::Kind::TouchSeen: return "touch-seen";
        case Event::Kind::SetInt: return fmt::format("set-int {} {}", quoted(e.name), e.value);
        case Event::Kind::Note: return "note " + quoted(e.name);
    }
    return {};
}

// Frame 12 with a length of 0.02 and the release of key a gives "12 dt 0.02; key up a". A frame
// with neither a length nor events would give a bare number, which parseRecording refuses.
std::string formatFrame(const Frame& f) {
    std::string s = std::to_string(f.number);
    bool first = true;
    // The first item follows the number after a blank, the later ones follow a separator.
    const auto add = [&](const std::string& event) {
        s += first ? " " : "; ";
        s += event;
        first = false;
    };
    // The length goes ahead of the events because parseEvent accepts it nowhere else.
    if (f.delta) add(fmt::format("dt {}", *f.delta));
    for (const Event& e : f.events) add(formatEvent(e));
    return s;
}

// The format line must stay the first one that is not a comment, since the reader checks it before
// anything else. The other settings may come in any order.
std::string formatHeader(const Header& h) {
    std::string s = "# wrestle recording: one line a frame that got input (see README, \"Replays\")\n";
    s += fmt::format("format {}\n", h.format);
    s += fmt::format("game {}\n", quoted(h.game));
    s += fmt::format("seed {}\n", h.seed);
    s += fmt::format("scene {}\n", quoted(h.scene));
    s += fmt::format("quick-fight {}\n", h.quickFight ? "yes" : "no");
    s += fmt::format("ads {}\n", h.adsCloseThemselves ? "close-themselves" : "wait-for-player");
    // Written without quotes, as the reader takes the rest of the line unchanged. The document
    // must therefore hold no line break.
    if (h.adNetwork) s += fmt::format("ad-network {}\n", *h.adNetwork);
    if (h.remoteConfig) s += fmt::format("remote-config {}\n", quoted(*h.remoteConfig));
    // Padded with zeros to 16 digits, the only length hexHash takes.
    s += fmt::format("store {:016x}\n", h.store);
    s += fmt::format("step {}\n", h.step);
    s += fmt::format("hash-every {}\n", h.hashEvery);
    return s;
}

// Goes through the file once, in three stages: the format line, the header's settings, then the
// frames up to the end line. Each fault leaves at once through fail.
RecordingParse parseRecording(std::istream& in) {
    RecordingParse result;
    Recording rec;
    const auto fail = [&](RecordingParse::Problem problem, int line, const std::string& what) {
        result.problem = problem;
        result.error = line > 0 ? fmt::format("line {}: {}", line, oneLine(what)) : oneLine(what);
        return result;
    };
    using P = RecordingParse::Problem;
    std::string raw;
    int lineNo = 0;
    bool formatSeen = false, inFrames = false, ended = false;
    std::set<std::string> seen;
    // Both start at 0, below the first frame's number of 1, so the tests for rising numbers need
    // no special case at the start.
    long lastFrame = 0, lastCheckpoint = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // A view into raw, which the next getline overwrites; whatever must outlast this line is
        // copied.
        const std::string_view line = trimmed(raw);
        // Skipped lines have been counted already, so the numbers in messages match what an editor
        // shows.
        if (line.empty() || line.front() == '#') continue;
        if (ended) return fail(P::Malformed, lineNo, "nothing may follow the \"end\" line");
        // The name is 10 characters long and a blank must follow it. A bare "ad-network", or a
        // longer word that begins with it, goes on to parseHeaderLine and is refused there.
        if (formatSeen && !inFrames && line.rfind("ad-network", 0) == 0 && line.size() > 10 &&
            std::isspace(static_cast<unsigned char>(line[10]))) {
            // The ad network's settings are a JSON document: the rest of the line as it stands
            // (startRun checks it).
            if (!seen.insert("ad-network").second) return fail(P::Malformed, lineNo, "\"ad-network\" is given twice");
            rec.header.adNetwork = std::string(trimmed(line.substr(10)));
            continue;
        }
        // The line is not empty and starts with something other than a blank, so splitting it
        // without a problem gives at least one token and t[0] exists.
        std::vector<RecToken> t;
        if (auto problem = splitRecordLine(line, t); !problem.empty()) return fail(P::Malformed, lineNo, problem);
        if (!formatSeen) {
            if (t.size() != 2 || t[0].text != "format" || t[0].quoted)
                return fail(P::Malformed, lineNo, "this is not a wrestle recording (it must begin with \"format N\")");
            const auto v = wholeNumber<int>(t[1]);
            if (!v) return fail(P::Malformed, lineNo, fmt::format("format \"{}\" is not a number", t[1].text));
            // Checked before any other setting, because a different format may give the later
            // lines another meaning.
            if (*v != kFormatVersion)
                return fail(P::OtherFormat, 0,
                            fmt::format("the recording is in format {}; this game reads format {}", *v, kFormatVersion));
            rec.header.format = *v;
            formatSeen = true;
            continue;
        }
        // A bare digit at the start is what tells a frame line from a setting. Text such as "-3"
        // is therefore not taken for a frame.
        const bool frameLine = !t[0].quoted && !t[0].text.empty() && std::isdigit(static_cast<unsigned char>(t[0].text[0]));
        if (!frameLine) {
            if (inFrames) return fail(P::Malformed, lineNo, fmt::format("\"{}\" is not a frame number", t[0].text));
            if (auto problem = parseHeaderLine(t, rec.header, seen); !problem.empty())
                return fail(P::Malformed, lineNo, problem);
            continue;
        }
        // Runs once, at the first frame line. After it, settings are no longer accepted.
        if (!inFrames) {
            // The header is complete: the settings a replay needs are all there, and the game is this one.
            for (const char* needed : {"game", "seed", "scene", "quick-fight", "ads", "store", "step", "hash-every"})
                if (!seen.count(needed))
                    return fail(P::Malformed, lineNo, fmt::format("the header has no \"{}\" line before the frames", needed));
            // Tested after the required settings, so a broken header is reported as broken and not
            // as one from another version.
            if (rec.header.game != gameVersion())
                return fail(P::OtherGame, 0,
                            fmt::format("the recording was made by game version {}; this is version {}",
                                        rec.header.game, gameVersion()));
            inFrames = true;
        }
        const auto number = wholeNumber<long>(t[0]);
        // A leading digit was enough to get here, so "5x" and "0" are turned away now.
        if (!number || *number < 1) return fail(P::Malformed, lineNo, fmt::format("\"{}\" is not a frame number", t[0].text));
        if (t.size() >= 2 && !t[1].quoted && (t[1].text == "hash" || t[1].text == "end")) {
            if (t[1].text == "end") {
                if (t.size() != 2) return fail(P::Malformed, lineNo, "end takes nothing after it");
                // The end may share its number with the last frame or digest, or lie beyond both
                // when the final frames had no input: 900 after a last frame line of 850 is fine.
                if (*number < lastFrame || *number < lastCheckpoint)
                    return fail(P::Malformed, lineNo, "the end comes before frames the recording holds");
                rec.length = *number;
                ended = true;
                continue;
            }
            if (t.size() != 3) return fail(P::Malformed, lineNo, "a hash line is \"N hash DIGEST\"");
            const auto h = hexHash(t[2]);
            if (!h) return fail(P::Malformed, lineNo, fmt::format("\"{}\" is not a digest of 16 hexadecimal digits", t[2].text));
            if (*number <= lastCheckpoint) return fail(P::Malformed, lineNo, "hash lines must go up frame by frame");
            // A digest describes the state after its frame, so it may follow the line of that same
            // frame but not that of a later one: 60 then "60 hash" is right, 61 then "60 hash" is
            // not.
            if (*number < lastFrame) return fail(P::Malformed, lineNo, "a hash line comes after a later frame's line");
            // The line number is kept for the message about a digest that does not match in the
            // replay.
            rec.checkpoints.push_back({*number, *h, lineNo});
            lastCheckpoint = *number;
            continue;
        }
        if (*number <= lastFrame) return fail(P::Malformed, lineNo, "frame lines must go up frame by frame");
        // The other half of the order: once the digest of frame 60 is read, a line of input for
        // frame 60 would come too late.
        if (*number <= lastCheckpoint) return fail(P::Malformed, lineNo, "a frame line comes after its frame's hash");
        Frame frame;
        frame.number = *number;
        frame.line = lineNo;
        // Token 0 is the frame's number. From here i is the start of an event and j the separator
        // or end behind it. For "31 pointer-used; touch-seen" the pairs are 1 and 2, then 3 and 4.
        std::size_t i = 1;
        while (i < t.size()) {
            std::size_t j = i;
            while (j < t.size() && !t[j].separator) ++j;
            // Happens when a ';' directly follows the number or another ';'.
            if (j == i) return fail(P::Malformed, lineNo, "an empty event between ';'");
            const std::vector<RecToken> eventTokens(t.begin() + static_cast<std::ptrdiff_t>(i),
                                                   t.begin() + static_cast<std::ptrdiff_t>(j));
            Event e;
            // Noted before parsing, since parseEvent stores a length in the frame and leaves `e` a
            // default key event, which must not join the events.
            const bool wasDelta = !eventTokens[0].quoted && eventTokens[0].text == "dt";
            if (auto problem = parseEvent(eventTokens, e, frame.delta, i == 1); !problem.empty())
                return fail(P::Malformed, lineNo, problem);
            if (!wasDelta) frame.events.push_back(std::move(e));
            i = j + 1;
            // A separator was found but no token comes after it. The loop would simply stop here
            // and let the stray ';' pass.
            if (j < t.size() && i == t.size()) return fail(P::Malformed, lineNo, "the line ends in ';'");
        }
        // A line with only dt is valid; a line with only the number is not.
        if (!frame.delta && frame.events.empty()) return fail(P::Malformed, lineNo, "a frame line holds no event");
        lastFrame = frame.number;
        rec.frames.push_back(std::move(frame));
    }
    // A file of nothing but blank and comment lines ends up here too. The line named is the one
    // after the last, where the text was expected.
    if (!formatSeen) return fail(P::Malformed, lineNo + 1, "the file is empty: this is not a wrestle recording");
    // When the file stops inside the header, naming the missing setting says more than the missing
    // end would. A complete header without frames falls through to the next test.
    if (!inFrames && !ended) {
        for (const char* needed : {"game", "seed", "scene", "quick-fight", "ads", "store", "step", "hash-every"})
            if (!seen.count(needed))
                return fail(P::Malformed, lineNo + 1, fmt::format("the header has no \"{}\" line (is the file cut short?)", needed));
    }
    if (!ended)
        return fail(P::Malformed, lineNo + 1, "the recording stops without its \"end\" line (is the file cut short?)");
    // The only place where the recording is set, so a caller can tell success by its presence
    // alone.
    result.recording = std::move(rec);
    return result;
}

}  // namespace app::replay
