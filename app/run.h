#pragma once
// What every run of the game shares, with or without a window: the checks of what it reads from
// outside, the log, the saved game, the world with its services and scenes, and the input script.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <thread>
#include <variant>

#include "app/bot/bot.h"
#include "app/headless.h"
#include "app/script.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace app {

// Writes every debug log line to a file, stamped with the world's unscaled time; errors also go to
// `err` and are counted. A line logged on another thread (the store's retries) carries the last
// stamp the main thread wrote, never a read of the world's clock mid-frame.
class RunLog : public engine::LogSink {
public:
    RunLog(std::ofstream* file, std::ostream& err);
    ~RunLog() override;
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    void stampWith(const engine::Time& time) { time_ = &time; }
    void write(const engine::LogRecord& r) override;
    int errors() const { return errors_; }
    std::ostream& err() { return err_; }

private:
    const engine::Time* time_ = nullptr;
    std::thread::id mainThread_ = std::this_thread::get_id();
    std::atomic<double> lastStamp_{0.0};
    std::ofstream* file_;
    std::ostream& err_;
    int errors_ = 0;
};

// The longest input script read: far beyond any hand-written one.
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;

// A world ready to play: its start scene loaded, the transcript going to `out`, the script ready.
struct Run {
    std::ofstream logFile;
    std::unique_ptr<RunLog> log;
    std::filesystem::path dataDir;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<ScriptPlayer> player;
    std::uint64_t startStoreHash = 0;  // the saved game's digest as the run found it
    std::unique_ptr<bot::Bot> bot;  // with --autoplay: tick it once a frame, before the world's frame
};

// Checks the options' script, log file and scene, then builds the run on `clock`. `headless` picks
// the services' headless behaviour (fetches in lockstep, ads that close by themselves, no links
// opened). Returns the exit code instead when something the run reads is wrong (2, with a line on
// `err`).
std::variant<std::unique_ptr<Run>, int> startRun(const RunOptions& options, std::unique_ptr<engine::Clock> clock,
                                                 bool headless, std::ostream& out, std::ostream& err);

// The frames a run with these options lasts: --frames, else --seconds at 1/60 s a frame, else
// `otherwise`.
long framesToRun(const RunOptions& options, long otherwise);

// The autoplay's time limit in frames when neither --frames nor --seconds sets one.
long autoplayFrames(const RunOptions& options);

// Ends a run after `frames` frames: reports the unreached script actions, writes the summary line to
// the transcript and the saved keys when asked. Returns the exit code: 1 when the script had
// problems, 2 when the log file could not be written in full, else 0; with --autoplay, also 1 when
// the bot did not win the levels asked (or was cut at the time limit).
int finishRun(Run& run, const RunOptions& options, long frames, std::ostream& out);

}  // namespace app
