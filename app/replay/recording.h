#pragma once
// A recording of a run: what reached the world from outside, frame by frame, behind a header that
// says how the run began, with a digest of the world's state every so many frames. It is text, one
// line a frame that got any input:
//
//   # wrestle recording (see README, "Replays")
//   format 1
//   game 0.1.0
//   seed 3
//   scene "GamePlay"
//   quick-fight yes
//   ads close-themselves            (headless; in the window: wait-for-player)
//   ad-network {"rewarded":{"fill":1}}        (only when the run was given one)
//   remote-config "server.json"               (likewise)
//   store 5f0c7a4e8e9b2d11          (the digest of the saved game the run started from)
//   step 0.016666666666666666       (a frame's length unless its line says otherwise)
//   hash-every 60
//   31 pointer 0 down 640 120; pointer 0 up 640 120
//   60 hash 1d3e0c8a55b2f7a9
//   75 dt 0.017352; key down d
//   900 hash 0a77c2e5d1f3b846
//   900 end
//
// A frame line is the frame's number (the first frame is 1) and its events, split by ';', in the
// order they reached the world: "dt SECONDS" (the frame's length), "key down|up NAME",
// "pointer ID down|drag|up X Y" (reference-canvas coordinates), "scroll X Y DX DY",
// "random N ...", "app background|foreground", "call OBJECT OPERATION [int|float|string|bool|object
// VALUE]", "ad close", "pointer-used", "touch-seen", "set-int KEY VALUE" and "note TEXT" (a
// transcript line the run's driver wrote). A name or text with blanks, ';', '#' or quotes is
// written in double quotes, with \" and \\ inside. "N hash H" is the world's state digest after
// frame N; "N end" closes the file after the run's last frame. Lines starting with '#' are
// comments.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/ops.h"

namespace app::replay {

inline constexpr int kFormatVersion = 1;
inline constexpr long kDefaultHashEvery = 60;

// The game's version, as the build names it.
std::string_view gameVersion();

struct Event {
    enum class Kind { Key, Pointer, Scroll, Random, App, Call, AdClose, PointerUsed, TouchSeen, SetInt, Note };
    Kind kind = Kind::Key;
    std::string name;       // key: its name; call: the object; set-int: the key; note: the text
    std::string operation;  // call
    engine::Arg arg;        // call (an object argument by the object's name)
    bool down = false;      // key; app: true for foreground
    engine::PointerPhase phase = engine::PointerPhase::Down;
    int pointer = 0;
    engine::vec2 position{0.0f};  // pointer, scroll
    engine::vec2 delta{0.0f};     // scroll
    std::vector<double> draws;    // random
    int value = 0;                // set-int
    bool objectArg = false;       // call: `arg` holds the name of an object to hand over

    // The event as one input event of the world's queue.
    static Event fromQueued(const engine::Input::Queued& q);
};

struct Frame {
    long number = 0;
    std::optional<double> delta;  // when it is not the header's step
    std::vector<Event> events;
    int line = 0;
};

struct Checkpoint {
    long frame = 0;
    std::uint64_t hash = 0;
    int line = 0;
};

struct Header {
    int format = kFormatVersion;
    std::string game;
    std::uint64_t seed = 1;
    std::string scene;
    bool quickFight = false;
    bool adsCloseThemselves = true;
    std::optional<std::string> adNetwork;     // the ad network's settings, as a JSON document
    std::optional<std::string> remoteConfig;  // the remote-configuration server
    std::uint64_t store = 0;
    double step = 1.0 / 60.0;
    long hashEvery = kDefaultHashEvery;
};

struct Recording {
    Header header;
    std::vector<Frame> frames;            // in frame order, only those with a line
    std::vector<Checkpoint> checkpoints;  // in frame order
    long length = 0;                      // the frames the run lasted
};

struct RecordingParse {
    enum class Problem { None, Malformed, OtherFormat, OtherGame };
    std::optional<Recording> recording;
    Problem problem = Problem::None;
    std::string error;  // one line; "line N: ..." when a line is to blame
};

// Reads a recording; the first line at fault stops the reading.
RecordingParse parseRecording(std::istream& in);

// The header's lines, each ending in a newline.
std::string formatHeader(const Header& header);
// A frame's line without the newline: its number, then its events split by "; ".
std::string formatFrame(const Frame& frame);
std::string formatEvent(const Event& event);

}  // namespace app::replay
