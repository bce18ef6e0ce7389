#include "app/run.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/services.h"
#include "engine/core/state_hash.h"
#include "engine/platform/outside.h"
#include "engine/services/sqlite_prefs.h"
#include "game/common/keyboard.h"
#include "game/state/keys.h"
#include "game/scenes/builders.h"
#include "game/scenes/lineup.h"
#include "game/state/scenes.h"

namespace app {
namespace {

nlohmann::json prefsAsJson(const engine::PrefStore& prefs) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : prefs.all())
        std::visit([&, k = key](const auto& v) { j[k] = v; }, value);
    return j;
}

}  // namespace

RunLog::RunLog(std::ofstream* file, std::ostream& err) : file_(file), err_(err) { engine::addLogSink(this); }

RunLog::~RunLog() { engine::removeLogSink(this); }

void RunLog::write(const engine::LogRecord& r) {
    double stamp = lastStamp_.load();
    if (time_ && std::this_thread::get_id() == mainThread_) lastStamp_.store(stamp = time_->unscaledTime);
    if (file_) *file_ << fmt::format("{:.3f} {} {}\n", stamp, engine::logLevelName(r.level), r.message);
    if (r.level == engine::LogLevel::Error) {
        err_ << "wrestle: error: " << r.message << '\n';
        ++errors_;
    }
}

std::variant<std::unique_ptr<Run>, int> startRun(const RunOptions& o, std::unique_ptr<engine::Clock> clock,
                                                 bool headless, std::ostream& out, std::ostream& err) {
    // Everything the run reads from outside is checked before the world starts.
    std::vector<ScriptAction> actions;
    if (o.script) {
        // Only a regular file of a sensible size: a FIFO, a device or a folder is refused at once.
        std::string problem;
        const std::optional<std::string> text = engine::readRegularFile(*o.script, kMaxScriptBytes, problem);
        if (!text) {
            err << "wrestle: cannot read the script " << o.script->string() << ": it " << problem << '\n';
            return 2;
        }
        std::istringstream in(*text);
        ScriptParse parsed = parseScript(in);
        if (!parsed.error.empty()) {
            err << "wrestle: script " << o.script->string() << ' ' << parsed.error << '\n';
            return 2;
        }
        actions = std::move(parsed.actions);
    }
    AdNetworkTuning adFormats;
    if (o.adNetworkText) {
        if (const std::string problem = parseAdNetworkTuning(*o.adNetworkText, adFormats); !problem.empty()) {
            err << "wrestle: the recording's ad-network settings: " << problem << '\n';
            return 2;
        }
    } else if (o.adNetwork) {
        std::string problem;
        const std::optional<std::string> text = engine::readRegularFile(*o.adNetwork, 1u << 20, problem);
        if (text) problem = parseAdNetworkTuning(*text, adFormats);
        else problem = "it " + problem;
        if (!problem.empty()) {
            err << "wrestle: --ad-network " << o.adNetwork->string() << ": " << problem << '\n';
            return 2;
        }
    }
    auto run = std::make_unique<Run>();
    if (o.logOut) {
        run->logFile.open(*o.logOut, std::ios::out | std::ios::trunc);
        if (!run->logFile) {
            err << "wrestle: cannot write the log file " << o.logOut->string() << '\n';
            return 2;
        }
    }

    if (o.record) {
        // Written from the first frame on; a file that cannot be written stops the run before it starts.
        if (!std::ofstream(*o.record, std::ios::out | std::ios::trunc)) {
            err << "wrestle: cannot write the recording " << o.record->string() << '\n';
            return 2;
        }
    }

    const auto& scenes = game::scenes::kBuildList;
    const std::string startScene = o.scene ? *o.scene : std::string(scenes.front());
    if (std::find(scenes.begin(), scenes.end(), startScene) == scenes.end() && startScene != game::scenes::LineUp) {
        std::string names;
        for (std::string_view n : scenes) names += fmt::format("{}\"{}\"", names.empty() ? "" : ", ", n);
        names += fmt::format(", and to look at \"{}\"", game::scenes::LineUp);
        err << "wrestle: there is no scene \"" << startScene << "\" (scenes: " << names << ")\n";
        return 2;
    }

    // The log is up before the store opens, so a store that had to be moved aside is reported.
    run->log = std::make_unique<RunLog>(o.logOut ? &run->logFile : nullptr, err);
    run->dataDir = o.dataDir ? *o.dataDir : engine::defaultDataDir();
    std::shared_ptr<engine::PrefStore> prefs = std::make_shared<engine::SqlitePrefs>(engine::prefsFileIn(run->dataDir));
    // A balance aid: the level the bot is to play is opened on the ladder of this data dir (before
    // the store's digest is taken: a recording of such a run starts on the store as it plays).
    if (o.autoplayLevel) {
        const std::string unlocked(game::keys::EUnlockLevel.name);
        if (prefs->getInt(unlocked, 0) < *o.autoplayLevel) prefs->setInt(unlocked, *o.autoplayLevel);
    }
    run->startStoreHash = engine::prefsHash(*prefs);
    if (o.startStore && *o.startStore != run->startStoreHash) {
        err << fmt::format("wrestle: replay: the saved game in {} is not the one the recording started from (its "
                           "digest is {}, the recording's {}); replay with --data-dir on a copy of that saved game, "
                           "or on an empty folder if the recording began on a fresh one\n",
                           run->dataDir.string(), engine::hashText(run->startStoreHash), engine::hashText(*o.startStore));
        return 2;
    }
    if (o.storeInMemory) {
        auto copy = std::make_shared<engine::MemoryPrefs>();
        for (const auto& [key, value] : prefs->all())
            std::visit([&copy, &k = key](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>) copy->setInt(k, v);
                else copy->setString(k, v);
            }, value);
        prefs = std::move(copy);
    }

    run->world = std::make_unique<engine::World>(engine::WorldOptions{std::move(clock), prefs, o.seed});
    engine::World& world = *run->world;
    run->log->stampWith(world.time());
    // A recorded or replayed run fetches in lockstep, so the fetches land on the same frames again.
    const ServiceOptions services{run->dataDir,
                                  o.remoteConfig,
                                  headless,
                                  o.seed,
                                  std::move(adFormats),
                                  o.record || o.replay ? std::optional<bool>(true) : std::nullopt,
                                  o.adsCloseThemselves};
    installServices(world, services);
    world.onTranscript.add([&out](double t, const std::string& line) { out << fmt::format("[{:9.3f}] {}\n", t, line); });
    game::scenes::registerAll(world);  // with the game's built-in data files
    game::desktopControls(world);      // the keys and the game controller press the on-screen controls
    if (o.quickFight) game::scenes::requestQuickFight(world);
    world.loadSceneNow(startScene);
    run->player = std::make_unique<ScriptPlayer>(std::move(actions));
    if (o.autoplay)
        run->bot = std::make_unique<bot::Bot>(bot::BotSettings{o.skill, o.levels, o.seed, o.autoplayLevel, headless});
    return run;
}

long framesToRun(const RunOptions& o, long otherwise) {
    if (o.frames) return *o.frames;
    if (o.seconds) return static_cast<long>(std::ceil(*o.seconds / kFrameSeconds - 1e-9));
    return otherwise;
}

long autoplayFrames(const RunOptions& o) {
    const double seconds = kAutoplaySecondsPerLevel * (o.autoplayLevel ? 1 : o.levels) + 120.0;
    return static_cast<long>(std::ceil(seconds / kFrameSeconds));
}

int finishRun(Run& run, const RunOptions& o, long frames, std::ostream& out) {
    engine::World& world = *run.world;
    // A finger or mouse button still down when the run ends (the window closed mid-punch) is
    // lifted now, in a frame of no length, while every component it may reach still stands;
    // teardown would otherwise hand the release to a button whose listeners are already gone.
    if (run.bot) run.bot->letGo(world);
    if (world.input().pointerHeld()) {
        world.input().queuePointer(engine::PointerPhase::Up, world.input().pointerPosition());
        world.runFrames(1, 0.0);
    }
    run.player->reportUnreached(world);
    world.transcript(fmt::format("run ended: {} frames, {:.3f} s simulated, scene \"{}\", {} script problems, {} errors",
                                 frames, world.time().unscaledTime, world.activeSceneName(), run.player->problems(),
                                 run.log->errors()));
    const int botCode = run.bot ? run.bot->finish(world, !run.bot->finished()) : 0;
    // A stored string need not be UTF-8 (one damaged byte is enough): it is shown with U+FFFD in
    // place of what cannot be read, and the store itself keeps the bytes.
    if (o.dumpPrefs)
        out << prefsAsJson(world.prefs()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    // A log file that could not take every line (a full disk, /dev/full) is a failed run.
    if (run.logFile.is_open()) {
        run.logFile.flush();
        if (!run.logFile) {
            run.log->err() << "wrestle: the log file " << o.logOut->string()
                           << " could not be written in full (is the disk full?)\n";
            return 2;
        }
    }
    return run.player->problems() > 0 || botCode != 0 ? 1 : 0;
}

}  // namespace app
