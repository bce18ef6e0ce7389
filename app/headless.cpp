#include "app/headless.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/script.h"
#include "app/services.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/state/scenes.h"

namespace app {
namespace {

constexpr const char* kVersion = "wrestle 0.1.0";

// Writes every debug log line to a file, stamped with the simulated time; errors also to stderr.
class RunLog : public engine::LogSink {
public:
    RunLog(std::ofstream* file, std::ostream& err) : file_(file), err_(err) { engine::addLogSink(this); }
    void stampWith(const engine::Time& time) { time_ = &time; }
    ~RunLog() override { engine::removeLogSink(this); }
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    void write(const engine::LogRecord& r) override {
        if (file_)
            *file_ << fmt::format("{:.3f} {} {}\n", time_ ? time_->unscaledTime : 0.0, engine::logLevelName(r.level),
                                  r.message);
        if (r.level == engine::LogLevel::Error) {
            err_ << "wrestle: error: " << r.message << '\n';
            ++errors;
        }
    }
    int errors = 0;

private:
    const engine::Time* time_ = nullptr;
    std::ofstream* file_;
    std::ostream& err_;
};

nlohmann::json prefsAsJson(const engine::PrefStore& prefs) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : prefs.all())
        std::visit([&, k = key](const auto& v) { j[k] = v; }, value);
    return j;
}

}  // namespace

std::optional<int> parseCommandLine(int argc, char** argv, RunOptions& o, std::ostream& out, std::ostream& err) {
    CLI::App cli{"A wrestling game. Without a display, run it with --headless."};
    cli.set_version_flag("--version", kVersion);
    cli.add_flag("--headless", o.headless, "run without a window, on a virtual clock, printing a transcript");
    const CLI::Validator positive(
        [](std::string& v) -> std::string {
            try {
                std::size_t used = 0;
                const double d = std::stod(v, &used);
                if (used == v.size() && d > 0.0 && std::isfinite(d)) return {};
            } catch (const std::exception&) {
            }
            return "\"" + v + "\" is not a positive number";
        },
        "POSITIVE");
    long frames = 0;
    double seconds = 0.0;
    auto* framesOpt = cli.add_option("--frames", frames, "frames to run (1/60 s each)")->check(positive);
    auto* secondsOpt = cli.add_option("--seconds", seconds, "simulated seconds to run")->check(positive);
    framesOpt->excludes(secondsOpt);
    cli.add_option("--seed", o.seed, "seed of the random numbers");
    std::string dataDir, scene, script, logOut, remoteConfig;
    auto* dataOpt = cli.add_option("--data-dir", dataDir, "folder of the saved game (default: the user's data folder)");
    auto* sceneOpt = cli.add_option("--scene", scene, "start in this scene instead of the first one");
    auto* scriptOpt = cli.add_option("--script", script, "timed input to play (see README)");
    cli.add_flag("--dump-prefs", o.dumpPrefs, "print every saved key and value as one JSON object at exit");
    auto* logOpt = cli.add_option("--log-out", logOut, "write every debug log line to this file");
    auto* remoteOpt = cli.add_option("--remote-config", remoteConfig,
                                     "PATH|URL: the remote-configuration server, a JSON file or an http(s) address "
                                     "(none: every remote switch reads false)");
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
    if (framesOpt->count()) o.frames = frames;
    if (secondsOpt->count()) o.seconds = seconds;
    if (dataOpt->count()) o.dataDir = dataDir;
    if (sceneOpt->count()) o.scene = scene;
    if (scriptOpt->count()) o.script = script;
    if (logOpt->count()) o.logOut = logOut;
    if (remoteOpt->count()) {
        if (const std::string problem = checkRemoteConfigServer(remoteConfig); !problem.empty()) {
            err << "wrestle: --remote-config: " << problem << '\n';
            return 2;
        }
        o.remoteConfig = remoteConfig;
    }
    return std::nullopt;
}

int runHeadless(const RunOptions& o, std::ostream& out, std::ostream& err) {
    // Everything the run reads from outside is checked before the world starts.
    std::vector<ScriptAction> actions;
    if (o.script) {
        std::ifstream in(*o.script);
        if (!in) {
            err << "wrestle: cannot read the script " << o.script->string() << '\n';
            return 2;
        }
        ScriptParse parsed = parseScript(in);
        if (!parsed.error.empty()) {
            err << "wrestle: script " << o.script->string() << ' ' << parsed.error << '\n';
            return 2;
        }
        actions = std::move(parsed.actions);
    }
    std::ofstream logFile;
    if (o.logOut) {
        logFile.open(*o.logOut, std::ios::out | std::ios::trunc);
        if (!logFile) {
            err << "wrestle: cannot write the log file " << o.logOut->string() << '\n';
            return 2;
        }
    }

    const auto& scenes = game::scenes::kBuildList;
    const std::string startScene = o.scene ? *o.scene : std::string(scenes.front());
    if (std::find(scenes.begin(), scenes.end(), startScene) == scenes.end()) {
        std::string names;
        for (std::string_view n : scenes) names += fmt::format("{}\"{}\"", names.empty() ? "" : ", ", n);
        err << "wrestle: there is no scene \"" << startScene << "\" (scenes: " << names << ")\n";
        return 2;
    }

    // The log is up before the store opens, so a store that had to be moved aside is reported.
    RunLog runLog(o.logOut ? &logFile : nullptr, err);
    const std::filesystem::path dataDir = o.dataDir ? *o.dataDir : engine::defaultDataDir();
    auto prefs = std::make_shared<engine::SqlitePrefs>(engine::prefsFileIn(dataDir));

    engine::World world(engine::WorldOptions{std::make_unique<engine::VirtualClock>(), prefs, o.seed});
    runLog.stampWith(world.time());
    installServices(world, ServiceOptions{dataDir, o.remoteConfig, true, o.seed});
    world.onTranscript.add([&](double t, const std::string& line) { out << fmt::format("[{:9.3f}] {}\n", t, line); });
    game::scenes::registerAll(world);  // with the game's built-in data files
    world.loadSceneNow(startScene);

    ScriptPlayer player(std::move(actions));
    const long totalFrames =
        o.frames ? *o.frames : o.seconds ? static_cast<long>(std::ceil(*o.seconds / kFrameSeconds - 1e-9)) : kDefaultFrames;
    long ran = 0;
    for (; ran < totalFrames && !world.quitRequested(); ++ran) {
        player.runDue(world);
        world.runFrames(1, kFrameSeconds);
    }
    player.reportUnreached(world);

    world.transcript(fmt::format("run ended: {} frames, {:.3f} s simulated, scene \"{}\", {} script problems, {} errors",
                                 ran, world.time().unscaledTime, world.activeSceneName(), player.problems(),
                                 runLog.errors));
    if (o.dumpPrefs) out << prefsAsJson(world.prefs()).dump() << '\n';
    out.flush();
    return player.problems() > 0 ? 1 : 0;
}

}  // namespace app
