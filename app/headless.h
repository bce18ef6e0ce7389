#pragma once
// The command line, and the program without a window: the game's build list on a virtual clock
// stepped 1/60 s a frame, a transcript of what happened on standard output, and a summary line at
// the end.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct RunOptions {
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> scene;
    bool quickFight = false;  // "GamePlay" straight at the fight, with the stored level's line-up
    std::optional<std::filesystem::path> script;
    bool dumpPrefs = false;
    std::optional<std::filesystem::path> logOut;
    std::optional<std::string> remoteConfig;  // the remote-configuration server: a file or an http(s) address
    std::optional<std::filesystem::path> adNetwork;  // the local ad network's latency and fill per format
    std::optional<std::filesystem::path> record;     // write every input that reaches the world here
    std::optional<std::filesystem::path> replay;     // play this recording back instead
    // Set by a replay from its recording: the ad network's settings as a document (in place of the
    // file), whether its ads close by themselves (headless) or wait for the player (the window),
    // and the saved game read into memory, so that a replay never changes it.
    std::optional<std::string> adNetworkText;
    std::optional<bool> adsCloseThemselves;
    bool storeInMemory = false;
    std::optional<std::uint64_t> startStore;  // the saved game's digest the run must start on
    // The bot plays through the screens (see app/bot): --autoplay, --skill, --levels, --autoplay-level.
    bool autoplay = false;
    double skill = 0.8;
    int levels = 25;
    std::optional<int> autoplayLevel;  // play this level once; its data dir gets it unlocked first
    // The window's own options; refused together with --headless.
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    bool resolutionGiven = false;                     // --resolution was on the command line
    std::optional<int> fps;                            // keep to this frame rate instead of the screen's
    std::optional<std::filesystem::path> screenshot;  // render, save this PNG and exit
    bool frameTimes = false;                           // report frame times at exit
};

inline constexpr double kFrameSeconds = 1.0 / 60.0;
inline constexpr int kDefaultFps = 60;  // the window's frame rate when the screen gives no vertical sync
inline constexpr long kDefaultFrames = 600;  // ten seconds when neither --frames nor --seconds is given
inline constexpr long kDefaultScreenshotFrames = 60;  // a screenshot is taken after one second
inline constexpr double kAutoplaySecondsPerLevel = 900.0;  // the autoplay's time limit, per level asked
inline constexpr long kMaxFrames = 100L * 365 * 24 * 3600 * 60;  // a century at 60 frames a second

// "WxH" as a window size, each side 64..16384; false when it is not one.
bool parseResolution(const std::string& text, int& width, int& height);

// What --help says after the options: the exit codes, the scenes and the controls.
std::string helpFooter();

// Parses the command line. Returns an exit code when the program should stop at once (help,
// version: 0; a bad argument: 2, after a one-line message on `err`).
std::optional<int> parseCommandLine(int argc, char** argv, RunOptions& options, std::ostream& out, std::ostream& err);

// Set by runHeadless once the run's results are out (the transcript, the saved keys), just before
// the run is taken down; never cleared. The headless program's own operator delete
// (app/exit_memory.cpp, outside the sanitizer builds) then leaves what is freed to the process's
// exit, which hands back all of its memory at once: every destructor and every hook still runs,
// the saved game is still written and closed as ever, only the blocks are not returned one by
// one. Elsewhere (the tests, the window program) nothing reads it.
extern constinit bool programEnding;

// Runs headless; returns the exit code: 0, 1 when the script or the run went wrong, 2 for bad input
// (an unreadable or malformed script, an unknown scene, an unwritable log file).
int runHeadless(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
