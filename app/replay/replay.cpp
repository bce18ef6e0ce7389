/*
 * Writes a run to disk while it is played, and plays such a file back while comparing digests of
 * the world's state. The Recorder gathers events in pending_ through callbacks on the world and
 * the script, and runFrame writes them under the number of the frame just run. The Replayer walks
 * through the parsed recording with two cursors: before carries out a frame's events and gives its
 * length, after checks its digest. Both sides count frames from 1. The order is attach, runFrame
 * for each frame, then finish; for a replay, loadRecording has to fill the options before startRun
 * uses them.
 */
#include "app/replay/replay.h"

#include <cmath>
#include <ostream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/run.h"
#include "app/script.h"
#include "app/services.h"
#include "engine/core/state_hash.h"
#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/platform/outside.h"
#include "engine/services/local_ad_network.h"
#include "game/common/keyboard.h"
#include "game/state/scenes.h"

namespace app::replay {
namespace {

// The longest recording read: hours of play in the window, a line a frame.
constexpr std::size_t kMaxRecordingBytes = 256u << 20;

// Does to the world what the event stands for, before its frame runs. Input goes into the world's
// queue, while calls, notes and settings take effect at once, so the order of the events matters.
void carryOut(engine::World& world, const Event& e) {
    switch (e.kind) {
        case Event::Kind::Key: world.input().queueKey(e.name, e.down); break;
        case Event::Kind::Pointer: world.input().queuePointer(e.phase, e.position, e.pointer); break;
        case Event::Kind::Scroll: world.input().queueScroll(e.position, e.delta); break;
        case Event::Kind::Random:
            for (const double v : e.draws) world.random().script({v});
            break;
        case Event::Kind::App:
            engine::adNetwork(world).notifyAppState(e.down ? engine::AppState::Foreground : engine::AppState::Background);
            break;
        case Event::Kind::Call: {
            // A copy, because the event is const and an object argument, stored as a name, has to
            // be replaced by the object of that name in the world as it is now.
            engine::Arg arg = e.arg;
            if (e.objectArg)
                if (const std::string* name = std::get_if<std::string>(&e.arg))
                    arg = engine::Ref<engine::GameObject>(world.findIncludingInactive(*name));
            // A call that failed when it was recorded fails again; its transcript line is a note.
            (void)world.call(e.name, e.operation, arg);
            break;
        }
        case Event::Kind::AdClose:
            // The cast gives null when the installed network is of another type, and the event
            // then does nothing.
            if (auto* ads = dynamic_cast<engine::LocalAdNetwork*>(world.system<engine::AdsSystem>().installed()))
                ads->closeOnScreen();
            break;
        case Event::Kind::PointerUsed: game::desktopControls(world).pointerUsed(); break;
        case Event::Kind::TouchSeen: game::desktopControls(world).touchSeen(); break;
        case Event::Kind::SetInt: world.prefs().setInt(e.name, e.value); break;
        case Event::Kind::Note: world.transcript(e.name); break;
    }
}

// Covers the three kinds that attach lets through. Another kind would fall to the default and come
// back as an empty key event, so a kind added to the filter there needs a case here.
Event scriptEvent(const ScriptAction& a) {
    Event e;
    switch (a.kind) {
        case ScriptAction::Kind::Random:
            e.kind = Event::Kind::Random;
            e.draws = a.draws;
            break;
        case ScriptAction::Kind::App:
            e.kind = Event::Kind::App;
            e.down = a.down;
            break;
        case ScriptAction::Kind::Call:
            e.kind = Event::Kind::Call;
            e.name = a.object;
            e.operation = a.operation;
            e.arg = a.arg;
            break;
        default: break;
    }
    return e;
}

}  // namespace

// ---- recording

std::variant<std::unique_ptr<Recorder>, std::string> Recorder::open(const std::filesystem::path& path,
                                                                   const Header& header) {
    std::unique_ptr<Recorder> r(new Recorder);
    r->path_ = path;
    // Kept after writing, since runFrame compares with its step and counts by its hashEvery.
    r->header_ = header;
    // An existing file at this path is emptied.
    r->file_.open(path, std::ios::out | std::ios::trunc);
    if (!r->file_) return fmt::format("cannot write the recording {}", path.string());
    r->file_ << formatHeader(header);
    // The header would otherwise wait in the stream's buffer, and a failure to write it would show
    // up only after the run had started. Flushing first lets the test below see it.
    r->file_.flush();
    if (!r->file_) return fmt::format("cannot write the recording {}", path.string());
    return r;
}

// Matters when finish was not called: the callbacks hold a pointer to this recorder and must go
// before it does, so the world and script have to outlive it. No end line is written here, and
// parseRecording refuses a file without one.
Recorder::~Recorder() {
    if (world_) {
        world_->input().setOutsideObserver({});
        world_->onTranscript.remove(transcriptHandler_);
    }
    if (script_) script_->onAction = nullptr;
}

void Recorder::attach(engine::World& world, ScriptPlayer* script) {
    world_ = &world;
    world.input().setOutsideObserver([this](const std::vector<engine::Input::Queued>& events) {
        // Events wait in pending_ in the order they came, mixed with those of the other callbacks,
        // and the replay repeats that order.
        for (const auto& q : events) pending_.push_back(Event::fromQueued(q));
    });
    // A transcript line written between frames, with the world not current, comes from the run's
    // driver (the script's own lines, a bot's): it is played again as it was. One the game writes
    // (in a frame, or in an operation the script called) comes again by itself.
    transcriptHandler_ = world.onTranscript.add([this](double, const std::string& line) {
        // While a frame runs or the world is current, the line is the game's own. Recording it as
        // well would make it appear twice in the replay.
        if (inFrame_ || engine::WorldScope::currentWorld() == world_) return;
        Event e;
        e.kind = Event::Kind::Note;
        e.name = line;
        pending_.push_back(std::move(e));
    });
    script_ = script;
    // The script may be null. Actions of other kinds are left out, as scriptEvent has no form for
    // them.
    if (script_)
        script_->onAction = [this](const ScriptAction& a) {
            if (a.kind == ScriptAction::Kind::Random || a.kind == ScriptAction::Kind::App ||
                a.kind == ScriptAction::Kind::Call)
                pending_.push_back(scriptEvent(a));
        };
}

// For events that the callbacks do not report. They join the line of the next frame that runFrame
// finishes.
void Recorder::add(Event event) { pending_.push_back(std::move(event)); }

void Recorder::runFrame(engine::World& world, double delta) {
    // Tells the transcript callback that lines written from now on come from the game.
    inFrame_ = true;
    world.runFrames(1, delta);
    inFrame_ = false;
    ++frames_;
    // An exact comparison is right here: the replay uses the header's step unless the line says
    // otherwise, so even the smallest difference has to be written. A frame of normal length
    // without input leaves no line. pending_ is looked at after the frame, so it includes what
    // arrived during it.
    if (!pending_.empty() || delta != header_.step) {
        Frame f;
        f.number = frames_;
        if (delta != header_.step) f.delta = delta;
        // Takes the events and leaves pending_ empty for the next frame.
        f.events = std::exchange(pending_, {});
        file_ << formatFrame(f) << '\n';
    }
    // After the frame's own line, because the reader refuses that line once the frame's digest has
    // been read. With hashEvery at 60 this falls on frames 60, 120 and so on.
    if (frames_ % header_.hashEvery == 0) writeCheckpoint(world);
}

void Recorder::writeCheckpoint(engine::World& world) {
    file_ << fmt::format("{} hash {}\n", frames_, engine::hashText(engine::worldStateHash(world)));
    // Each digest is on disk as soon as it is written: a run that dies still leaves what it played.
    file_.flush();
    lastCheckpoint_ = frames_;
}

std::string Recorder::finish(engine::World& world) {
    // A second call does nothing and reports no problem.
    if (finished_) return {};
    finished_ = true;
    // Covers the frames since the last regular digest: with one every 60, a run of 130 frames gets
    // another at 130. A run of 120 gets none, as the reader refuses two digests for one frame.
    if (frames_ > lastCheckpoint_) writeCheckpoint(world);
    file_ << fmt::format("{} end\n", frames_);
    file_.flush();
    world.input().setOutsideObserver({});
    world.onTranscript.remove(transcriptHandler_);
    // Tells the destructor that the callbacks are already gone.
    world_ = nullptr;
    if (script_) script_->onAction = nullptr;
    script_ = nullptr;
    // A stream stays in its failed state, so this one test covers the writes made during the whole
    // run.
    if (!file_) return fmt::format("the recording {} could not be written in full (is the disk full?)", path_.string());
    return {};
}

Header headerFor(const RunOptions& o, const Run& run, bool adsCloseThemselves) {
    Header h;
    h.game = std::string(gameVersion());
    h.seed = o.seed;
    // Without a chosen scene the first of the build list is written by name, so the recording does
    // not depend on that default.
    h.scene = o.scene ? *o.scene : std::string(game::scenes::kBuildList.front());
    h.quickFight = o.quickFight;
    h.adsCloseThemselves = adsCloseThemselves;
    // Text already in memory wins over a path.
    if (o.adNetworkText) {
        h.adNetwork = *o.adNetworkText;
    } else if (o.adNetwork) {
        // startRun has read and checked it: kept as one line of JSON.
        std::string problem;
        // Reads at most 1 MiB. Parsing without exceptions and dumping without indentation puts the
        // document on one line, which the header's format requires.
        if (const auto text = engine::readRegularFile(*o.adNetwork, 1u << 20, problem))
            h.adNetwork = nlohmann::json::parse(*text, nullptr, false).dump();
    }
    h.remoteConfig = o.remoteConfig;
    // Taken from the run, so the run must have been started before its header is made.
    h.store = run.startStoreHash;
    h.step = kFrameSeconds;
    return h;
}

std::variant<std::unique_ptr<Recorder>, int> startRecording(const RunOptions& o, Run& run, bool adsCloseThemselves,
                                                            std::ostream& err) {
    // o.record must hold a path; it is not tested here.
    auto opened = Recorder::open(*o.record, headerFor(o, run, adsCloseThemselves));
    if (const std::string* problem = std::get_if<std::string>(&opened)) {
        err << "wrestle: " << *problem << '\n';
        return 2;
    }
    auto recorder = std::get<std::unique_ptr<Recorder>>(std::move(opened));
    // Attached before the caller can run a frame, so input from the first frame on is caught.
    recorder->attach(*run.world, run.player.get());
    return recorder;
}

// ---- playing back

double Replayer::before(engine::World& world, long number) {
    double delta = rec_.header.step;
    // The cursor moves only when the numbers match, so the caller must go through the frames in
    // order and skip none; a skipped frame would leave it stuck. With lines for 31 and 75, frames
    // 32 to 74 get no events and the header's step.
    if (nextFrame_ < rec_.frames.size() && rec_.frames[nextFrame_].number == number) {
        const Frame& f = rec_.frames[nextFrame_++];
        if (f.delta) delta = *f.delta;
        for (const Event& e : f.events) carryOut(world, e);
    }
    return delta;
}

std::string Replayer::after(engine::World& world, long number) {
    // A frame without a digest counts as no problem. This cursor has the same need for unbroken
    // numbers as the one in before.
    if (nextCheckpoint_ >= rec_.checkpoints.size() || rec_.checkpoints[nextCheckpoint_].frame != number) return {};
    const Checkpoint& c = rec_.checkpoints[nextCheckpoint_++];
    const std::uint64_t now = engine::worldStateHash(world);
    if (now == c.hash) {
        ++matched_;
        lastMatched_ = number;
        return {};
    }
    // The last match narrows the search: matched at 60 and different at 120 means the runs parted
    // somewhere in frames 61 to 120.
    const std::string since = lastMatched_ > 0 ? fmt::format(", after matching at frame {}", lastMatched_)
                                               : std::string(", at its first digest");
    return fmt::format("replay: diverged at frame {}{} (recorded {} on line {}, now {})", number, since,
                       engine::hashText(c.hash), c.line, engine::hashText(now));
}

std::string Replayer::summary() const {
    // The length is that of the recording, so the line is true only once the replay has reached
    // the end.
    return fmt::format("replay: {} frames, {} hashes matched", rec_.length, matched_);
}

std::variant<Recording, int> loadRecording(const std::filesystem::path& path, RunOptions& o, std::ostream& err) {
    std::string problem;
    // The limit keeps a huge file from being loaded whole into memory.
    const std::optional<std::string> text = engine::readRegularFile(path, kMaxRecordingBytes, problem);
    if (!text) {
        err << "wrestle: cannot read the recording " << path.string() << ": it " << problem << '\n';
        return 2;
    }
    std::istringstream in(*text);
    RecordingParse parsed = parseRecording(in);
    if (!parsed.recording) {
        err << "wrestle: replay " << path.string() << ": " << parsed.error << '\n';
        return 2;
    }
    // Refers into parsed, so it must not be used after the recording is moved out at the end.
    const Header& h = parsed.recording->header;
    o.seed = h.seed;
    o.scene = h.scene;
    o.quickFight = h.quickFight;
    o.adsCloseThemselves = h.adsCloseThemselves;
    // The recording decides about the ad network. A path left over from the command line is
    // dropped, even when the recording has no settings for one.
    o.adNetwork.reset();
    o.adNetworkText = h.adNetwork;
    o.remoteConfig = h.remoteConfig;
    // The address comes from a file, so it is checked here before a run is started with it.
    if (o.remoteConfig)
        if (const std::string bad = checkRemoteConfigServer(*o.remoteConfig); !bad.empty()) {
            err << "wrestle: replay " << path.string() << ": remote-config: " << bad << '\n';
            return 2;
        }
    // A replay starts on the saved game the recording did, and plays on a copy of it in memory: it
    // never changes the player's.
    o.startStore = h.store;
    o.storeInMemory = true;
    return std::move(*parsed.recording);
}

int runReplayHeadless(const RunOptions& options, std::ostream& out, std::ostream& err) {
    // A copy, because loadRecording overwrites the settings that the recording decides.
    RunOptions o = options;
    auto loaded = loadRecording(*options.replay, o, err);
    if (const int* code = std::get_if<int>(&loaded)) return *code;
    Replayer replayer(std::get<Recording>(std::move(loaded)));
    auto started = startRun(o, std::make_unique<engine::VirtualClock>(), true, out, err);
    if (const int* code = std::get_if<int>(&started)) return *code;
    Run& run = *std::get<std::unique_ptr<Run>>(started);
    engine::World& world = *run.world;

    long ran = 0;
    std::string diverged;
    // Stops at the first difference, since later digests build on a state that is already wrong.
    while (ran < replayer.length() && diverged.empty()) {
        // Tested before a frame is run, so a game that quits in the recording's last frame ends
        // the loop normally and is not a difference.
        if (world.quitRequested()) {
            diverged = fmt::format("replay: diverged at frame {}: the game quit there, the recording goes on to frame {}",
                                   ran, replayer.length());
            break;
        }
        // The argument is evaluated before runFrames is entered, so the frame's events are in
        // place when it starts.
        world.runFrames(1, replayer.before(world, ran + 1));
        ++ran;
        // ran has just been raised, so it is now the number of the frame that was run.
        diverged = replayer.after(world, ran);
    }
    // The run is closed after a difference too, but its code is then replaced by 1.
    const int code = finishRun(run, o, ran, out);
    if (!diverged.empty()) {
        err << diverged << '\n';
        return 1;
    }
    err << replayer.summary() << '\n';
    return code;
}

}  // namespace app::replay
