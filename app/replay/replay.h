#pragma once
// Recording a run and playing a recording back (see recording.h for the file).
//
// The recorder writes down whatever reaches the world from outside its frames: the input events
// the world takes from its queue (the window's mouse, touch, keys and game controller, the input
// script's pointer, key and pad actions and its clicks, a bot's input), each frame's length, and
// what the run's driver does to the world directly (the script's random draws, calls and app
// notices, the window's ad closes, its pointer-and-touch notices and full-screen key, the
// transcript lines the driver writes). The input the game queues for itself during a frame (the
// keys pressing on-screen buttons) is left out: it comes again when the frame is played again.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/headless.h"
#include "app/replay/recording.h"

namespace engine {
class World;
}

namespace app {
struct Run;
class ScriptPlayer;
}  // namespace app

namespace app::replay {

class Recorder {
public:
    // Opens `path` and writes the header. Returns the error line instead when it cannot be written.
    static std::variant<std::unique_ptr<Recorder>, std::string> open(const std::filesystem::path& path, const Header& header);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Starts listening to the world's input and transcript and to the script's actions.
    void attach(engine::World& world, ScriptPlayer* script);
    // Something the run's driver did to the world directly, before the coming frame.
    void add(Event event);
    // Runs the next frame, `delta` seconds long, and writes its line and, when due, its digest.
    void runFrame(engine::World& world, double delta);
    // Writes the last digest and the end line, and lets go of the world. Empty when the file was
    // written in full, else the error line.
    std::string finish(engine::World& world);
    long frames() const { return frames_; }

private:
    Recorder() = default;
    void writeCheckpoint(engine::World& world);

    std::filesystem::path path_;
    std::ofstream file_;
    Header header_;
    engine::World* world_ = nullptr;
    ScriptPlayer* script_ = nullptr;
    int transcriptHandler_ = 0;
    bool inFrame_ = false;
    long frames_ = 0;
    long lastCheckpoint_ = 0;
    std::vector<Event> pending_;
    bool finished_ = false;
};

// The header of a recording of a run with these options that has just started.
Header headerFor(const RunOptions& options, const Run& run, bool adsCloseThemselves);

// Plays a recording into a world, frame by frame.
class Replayer {
public:
    explicit Replayer(Recording recording) : rec_(std::move(recording)) {}
    const Recording& recording() const { return rec_; }
    long length() const { return rec_.length; }
    // Carries out what the recording holds for frame `number` (the first is 1), before it runs;
    // returns the frame's length.
    double before(engine::World& world, long number);
    // After frame `number`: the recorded digest of that frame, if any, against the world's. Empty
    // while they agree, else the line that says where the run went another way.
    std::string after(engine::World& world, long number);
    int matched() const { return matched_; }
    std::string summary() const;

private:
    Recording rec_;
    std::size_t nextFrame_ = 0;
    std::size_t nextCheckpoint_ = 0;
    int matched_ = 0;
    long lastMatched_ = 0;
};

// Reads a recording for --replay and fills the options the run must start with (startRun then
// refuses a saved game other than the one the recording began on). Returns the exit code (2, with
// one line on `err`) when the file cannot be read, is not a recording or was made in another
// format or by another game version.
std::variant<Recording, int> loadRecording(const std::filesystem::path& path, RunOptions& options, std::ostream& err);

// Opens --record's file for a run that has just started; 2 with a line on `err` when it cannot.
std::variant<std::unique_ptr<Recorder>, int> startRecording(const RunOptions& options, Run& run,
                                                            bool adsCloseThemselves, std::ostream& err);

// Plays --replay's recording headless; returns the exit code: 0 when every digest matched to the
// end, 1 when the run went another way, 2 for a file that cannot be played.
int runReplayHeadless(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app::replay
