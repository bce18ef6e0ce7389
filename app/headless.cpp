/*
 * Turns the command line into a RunOptions and plays a run without a window from it.
 * parseCommandLine fills the options and returns an exit code only when the program should stop at
 * once; otherwise the same options go on to runHeadless. That starts a run on a virtual clock,
 * steps the world one fixed frame at a time with input from the bot or the script player, and
 * closes the recording before it finishes the run. A replay is handed over whole to the replay
 * code. Once the results are out, programEnding is set, and from then on freed blocks stay where
 * they are.
 */
#include "app/headless.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/replay/replay.h"
#include "app/run.h"
#include "app/services.h"
#include "game/common/keyboard.h"
#include "game/scenes/lineup.h"
#include "game/state/scenes.h"

namespace app {
namespace {

constexpr const char* kVersion = "wrestle 0.1.0";

}  // namespace

// constinit gives the flag its value before dynamic initialisation begins, so an operator delete
// called from a static constructor already reads false.
constinit bool programEnding = false;

// Splits at the first x and requires each half to be consumed to its end: "1280x720" gives 1280
// and 720, while "1280x720x2" fails because the second number stops at the next x. A number too
// large for an int fails through ec. The outputs are written only after both sides pass, so a
// refused text leaves the caller's size as it was.
bool parseResolution(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (auto [p, ec] = std::from_chars(begin, begin + x, w); ec != std::errc() || p != begin + x) return false;
    if (auto [p, ec] = std::from_chars(begin + x + 1, end, h); ec != std::errc() || p != end) return false;
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

std::string helpFooter() {
    std::string scenes;
    for (std::string_view n : game::scenes::kBuildList) scenes += fmt::format("  {}\n", n);
    scenes += fmt::format("  {} (the wrestlers side by side, to look at)\n", game::scenes::LineUp);
    std::string keys;
    // A non-empty padButton must hold at least four characters: substr(4) drops that prefix before
    // the label is looked up, and it throws on a shorter text.
    for (const game::KeyAction& a : game::keyActions())
        keys += fmt::format("  {:<14} {:<7} {}\n", std::string(a.label), game::keyLabel(a.defaultKey),
                            a.padButton.empty() ? std::string("the left stick, the d-pad")
                                                : "controller " + game::keyLabel(a.padButton.substr(4)));
    return fmt::format(
        "\nExit codes:\n"
        "  0  the run went as asked\n"
        "  1  the input script had problems (an unknown button, an action never reached), or the autoplay\n"
        "     did not win the levels asked (it gave up, or the time limit came first)\n"
        "  1  (--replay) the game went another way than the recording: the first digest that differs\n"
        "  2  bad input: an argument, an unreadable or malformed script, an unknown scene, a log file that\n"
        "     cannot be written, a recording that cannot be read or played (another format or game version,\n"
        "     another starting saved game) or written\n"
        "  3  no window: no display (and no --headless), no window program beside this one, no OpenGL\n"
        "     3.3, or the screenshot could not be saved\n"
        "\nScenes (for --scene):\n{}"
        "\nControls in a window (the keys are the defaults; MAIN MENU > SETTINGS > KEYS & SCREEN changes them):\n"
        "  the mouse or a touch screen press the on-screen buttons, as a finger does\n"
        "{}"
        "  arrows, d-pad  move the focus between buttons off the fight (the arrows also walk in it)\n"
        "  Enter, A       press the focused button\n"
        "  Escape, Start  pause and resume the match; elsewhere the back key (B too)\n"
        "  F11, Alt+Enter full screen on and off\n",
        scenes, keys);
}

// Works in two stages. CLI11 first parses into the locals and, for flags, --skill and --levels,
// straight into the options; then the code below copies a local into its optional field only if
// count() says the option was given, so an absent option stays distinguishable from a default. On
// a non-empty result the options may be partly filled and should not be used.
std::optional<int> parseCommandLine(int argc, char** argv, RunOptions& o, std::ostream& out, std::ostream& err) {
    CLI::App cli{"A wrestling game. Without a display, run it with --headless."};
    // Written only when the help is asked for. CLI11 puts a line break after a footer made this
    // way, so the text hands over all but its own last one and the help reads exactly as ever.
    cli.footer([] {
        std::string footer = helpFooter();
        if (!footer.empty() && footer.back() == '\n') footer.pop_back();
        return footer;
    });
    cli.set_version_flag("--version", kVersion);
    cli.add_flag("--headless", o.headless, "run without a window, on a virtual clock, printing a transcript");
    // Lengths beyond a century of frames are refused rather than overflowing a frame count.
    const auto lengthCheck = [](double most) {
        // A CLI11 validator accepts by returning an empty string and refuses by returning the
        // message. The whole text must be a number, so "60s" fails because parsing stops before
        // the end. NaN fails d > 0.0, and infinity fails isfinite. The limit for --frames is
        // 189216000000, and for --seconds the same span, 3153600000.
        return CLI::Validator(
            [most](std::string& v) -> std::string {
                double d = 0.0;
                const char* end = v.data() + v.size();
                const auto [p, ec] = std::from_chars(v.data(), end, d);
                if (ec == std::errc() && p == end && d > 0.0 && std::isfinite(d) && d <= most) return {};
                return fmt::format("\"{}\" is not a positive number up to {:g}", v, most);
            },
            "POSITIVE");
    };
    long frames = 0;
    double seconds = 0.0;
    std::string seed;
    auto* framesOpt = cli.add_option("--frames", frames, "frames to run (1/60 s each)")
                          ->check(lengthCheck(static_cast<double>(kMaxFrames)));
    auto* secondsOpt = cli.add_option("--seconds", seconds, "simulated seconds to run")
                           ->check(lengthCheck(static_cast<double>(kMaxFrames) * kFrameSeconds));
    // CLI11 makes an exclusion hold both ways, so one call refuses the pair in either order.
    framesOpt->excludes(secondsOpt);
    // The seed is taken as text and parsed after the options, where the full unsigned 64-bit range
    // is checked with a message of its own.
    auto* seedOpt = cli.add_option("--seed", seed, "seed of the random numbers (0 to 18446744073709551615)");
    std::string dataDir, scene, script, logOut, remoteConfig, adNetwork;
    auto* dataOpt = cli.add_option("--data-dir", dataDir, "folder of the saved game (default: the user's data folder)");
    auto* sceneOpt = cli.add_option("--scene", scene, "start in this scene instead of the first one");
    auto* quickOpt = cli.add_flag("--quick-fight", o.quickFight,
                                  "open \"GamePlay\" straight at the fight with the stored level's line-up");
    quickOpt->excludes(sceneOpt);
    auto* scriptOpt = cli.add_option("--script", script, "timed input to play (see README)");
    cli.add_flag("--dump-prefs", o.dumpPrefs, "print every saved key and value as one JSON object at exit");
    auto* logOpt = cli.add_option("--log-out", logOut, "write every debug log line to this file");
    auto* remoteOpt = cli.add_option("--remote-config", remoteConfig,
                                     "PATH|URL: the remote-configuration server, a JSON file or an http(s) address "
                                     "(none: every remote switch reads false)");
    auto* adNetworkOpt = cli.add_option("--ad-network", adNetwork,
                                        "FILE: the local ad network's load latency and fill per ad format (JSON, "
                                        "see README)");
    auto* autoplayOpt = cli.add_flag("--autoplay", o.autoplay,
                                     "let the bot play through the screens from start-up and climb the ladder");
    auto* skillOpt = cli.add_option("--skill", o.skill, "0..1: how well the bot fights (default 0.8)")
                         ->check(CLI::Range(0.0, 1.0));
    auto* levelsOpt = cli.add_option("--levels", o.levels, "N: the bot stops after winning N levels (1..25, default 25)")
                          ->check(CLI::Range(1, 25));
    int autoplayLevel = 1;
    auto* autoplayLevelOpt =
        cli.add_option("--autoplay-level", autoplayLevel,
                       "K: the bot plays level K once and stops (a balance aid: writes level K as unlocked into "
                       "--data-dir first)")
            ->check(CLI::Range(1, 25));
    // Without --autoplay these options make the parse throw, so they end in exit code 2 instead of
    // being silently ignored.
    for (CLI::Option* botOnly : {skillOpt, levelsOpt, autoplayLevelOpt}) botOnly->needs(autoplayOpt);
    autoplayLevelOpt->excludes(levelsOpt);
    std::string record, replay;
    auto* recordOpt = cli.add_option("--record", record,
                                     "FILE: write every input that reaches the game, frame by frame, with a digest of "
                                     "the game's state every 60 frames (see README, \"Replays\")");
    auto* replayOpt = cli.add_option("--replay", replay,
                                     "FILE: play a recording back and check the game's state against its digests; "
                                     "the recording sets the seed, the scene and the start");
    replayOpt->excludes(recordOpt);
    // A recording already settles what these options would set, so giving one beside --replay is
    // an error. A new option that changes how the game runs belongs in this list too; --data-dir,
    // --log-out and --dump-prefs are left out and stay allowed.
    for (CLI::Option* fixedByTheRecording : {scriptOpt, seedOpt, sceneOpt, quickOpt, framesOpt, secondsOpt, remoteOpt, adNetworkOpt,
                                              autoplayOpt, skillOpt, levelsOpt, autoplayLevelOpt})
        replayOpt->excludes(fixedByTheRecording);
    std::string resolution, screenshot;
    auto* fullscreenOpt = cli.add_flag("--fullscreen", o.fullscreen, "fill the screen (window)");
    auto* resolutionOpt = cli.add_option("--resolution", resolution, "WxH: the window's size (default 1280x720)");
    auto* screenshotOpt = cli.add_option("--screenshot", screenshot,
                                         "FILE: render --frames frames (default 60) on a fixed 1/60 s step, save a "
                                         "PNG and exit (window)");
    auto* frameTimesOpt = cli.add_flag("--frame-times", o.frameTimes, "report frame times at exit (window)");
    int fps = kDefaultFps;
    auto* fpsOpt = cli.add_option("--fps", fps, "N: keep to N frames a second (window; default: the screen's refresh, "
                                                "or 60 without vertical sync)")
                       ->check(CLI::Range(1, 1000));
    // The order of the handlers matters: CLI11's help and version exceptions derive from
    // ParseError, so catching that one first would turn --help into an error with exit code 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << kVersion << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "wrestle: " << e.what() << " (see --help)\n";
        return 2;
    }
    if (seedOpt->count()) {
        const char* end = seed.data() + seed.size();
        // from_chars takes no minus sign for an unsigned type, so "-1" is refused, and
        // 18446744073709551616 is reported as out of range. Comparing p with end refuses trailing
        // characters, as in "12abc".
        const auto [p, ec] = std::from_chars(seed.data(), end, o.seed);
        if (seed.empty() || ec != std::errc() || p != end) {
            err << "wrestle: --seed: \"" << seed << "\" is not a whole number from 0 to 18446744073709551615\n";
            return 2;
        }
    }
    if (framesOpt->count()) o.frames = frames;
    if (secondsOpt->count()) o.seconds = seconds;
    if (dataOpt->count()) o.dataDir = dataDir;
    if (sceneOpt->count()) o.scene = scene;
    // This cannot overwrite a scene the user chose, because --quick-fight and --scene exclude each
    // other.
    if (o.quickFight) o.scene = "GamePlay";
    if (scriptOpt->count()) o.script = script;
    if (logOpt->count()) o.logOut = logOut;
    if (adNetworkOpt->count()) o.adNetwork = adNetwork;
    if (recordOpt->count()) o.record = record;
    if (replayOpt->count()) o.replay = replay;
    if (o.autoplay && scriptOpt->count()) {
        err << "wrestle: --autoplay plays by itself: drop --script\n";
        return 2;
    }
    // The level is written into the saved game as unlocked, so an explicit folder is demanded
    // rather than letting the default one be changed.
    if (autoplayLevelOpt->count()) {
        if (!dataOpt->count()) {
            err << "wrestle: --autoplay-level writes into the saved game: give it a --data-dir of its own\n";
            return 2;
        }
        o.autoplayLevel = autoplayLevel;
    }
    // Checked by count() and not by value, so a window option is refused even when it repeats its
    // default, such as --fps 60.
    if (o.headless)
        for (const CLI::Option* windowOnly : {fullscreenOpt, resolutionOpt, screenshotOpt, frameTimesOpt, fpsOpt})
            if (windowOnly->count()) {
                err << "wrestle: " << windowOnly->get_name() << " needs the window (drop --headless)\n";
                return 2;
            }
    // The size goes straight into the options, which keep 1280x720 when the option is absent.
    // resolutionGiven below tells that default from a typed 1280x720.
    if (resolutionOpt->count() && !parseResolution(resolution, o.width, o.height)) {
        err << "wrestle: --resolution: \"" << resolution << "\" is not WxH (each side 64 to 16384)\n";
        return 2;
    }
    o.resolutionGiven = resolutionOpt->count() > 0;
    if (fpsOpt->count()) o.fps = fps;
    if (screenshotOpt->count()) o.screenshot = screenshot;
    if (o.replay && o.screenshot) {
        err << "wrestle: --replay plays the whole recording; --screenshot cannot go with it\n";
        return 2;
    }
    if (remoteOpt->count()) {
        // An empty text means the server setting is usable; anything else is the reason it was
        // refused.
        if (const std::string problem = checkRemoteConfigServer(remoteConfig); !problem.empty()) {
            err << "wrestle: --remote-config: " << problem << '\n';
            return 2;
        }
        o.remoteConfig = remoteConfig;
    }
    return std::nullopt;
}

int runHeadless(const RunOptions& o, std::ostream& out, std::ostream& err) {
    if (o.replay) return replay::runReplayHeadless(o, out, err);
    // The result holds either an exit code, when the run could not start, or the run itself. The
    // variant keeps owning the run, so the references below are valid until this function returns.
    auto started = startRun(o, std::make_unique<engine::VirtualClock>(), true, out, err);
    if (const int* code = std::get_if<int>(&started)) return *code;
    Run& run = *std::get<std::unique_ptr<Run>>(started);
    engine::World& world = *run.world;
    // Declared after the run so that it is destroyed before it, while the world it recorded still
    // exists.
    std::unique_ptr<replay::Recorder> recorder;
    if (o.record) {
        auto opened = replay::startRecording(o, run, true, err);
        if (const int* code = std::get_if<int>(&opened)) return *code;
        recorder = std::get<std::unique_ptr<replay::Recorder>>(std::move(opened));
    }

    const long totalFrames = framesToRun(o, o.autoplay ? autoplayFrames(o) : kDefaultFrames);
    long ran = 0;
    // The conditions are tested before each frame, so ran is the number of frames completed, also
    // when the game quits or the bot finishes early. The bot and the script player act before the
    // world steps, so their input is there for the frame about to run.
    for (; ran < totalFrames && !world.quitRequested() && !(run.bot && run.bot->finished()); ++ran) {
        if (run.bot) run.bot->tick(world);
        run.player->runDue(world, kFrameSeconds);
        // Exactly one branch steps the world. With a recorder the frame must go through it, or the
        // recording would miss that frame.
        if (recorder) recorder->runFrame(world, kFrameSeconds);
        else world.runFrames(1, kFrameSeconds);
    }
    // Only a run that used up its frames with the bot still playing gets this line; 54000 frames,
    // for example, read as 900 s.
    if (run.bot && !run.bot->finished() && ran == totalFrames)
        world.transcript(fmt::format("autoplay: the time limit of {:.0f} s simulated is reached", static_cast<double>(ran) * kFrameSeconds));
    // The recording is closed while the world is still running and before finishRun. Its problem
    // text is held back until the run has been finished, and then exit code 2 replaces the run's
    // own code.
    const std::string unwritten = recorder ? recorder->finish(world) : std::string();
    const int code = finishRun(run, o, ran, out);
    // The run and the recorder are destroyed when this function returns, so the flag has to be set
    // before that and after finishRun. The early returns above leave it false, and their blocks
    // are freed as usual.
    programEnding = true;  // from here on the run is only taken down
    if (!unwritten.empty()) {
        err << "wrestle: " << unwritten << '\n';
        return 2;
    }
    return code;
}

}  // namespace app
