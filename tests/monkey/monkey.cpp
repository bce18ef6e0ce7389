// The monkey test: every scene of the build list played by random taps, drags and keys for a
// stretch of game time. It holds when no run logs an error, the coins never go below 0, and the
// store opens afterwards as it is (never moved aside).
//
//   monkey [--seconds S] [--seed N] [--scene NAME]   S of game time per scene (default 20)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/run.h"
#include "engine/core/log.h"
#include "engine/services/sqlite_prefs.h"
#include "game/state/scenes.h"

namespace fs = std::filesystem;

namespace {

// Keys are drawn from this list alone, so a new control is not exercised until its key is added
// here.
const char* const kKeys[] = {"w", "a", "s", "d", "j", "k", "l", "space", "escape", "return", "backspace", "x"};

// The result of one scene. An empty `problems` means that it passed; the counts only feed the
// summary line.
struct Verdict {
    long frames = 0;
    long taps = 0;
    std::vector<std::string> problems;
};

// Plays one scene headless on a virtual clock, so game time doesn't wait for real time. The data
// directory belongs to the caller and outlives the run, which lets main open the store afterwards.
Verdict play(const std::string& scene, double seconds, std::uint64_t seed, const fs::path& dataDir) {
    Verdict v;
    app::RunOptions o;
    o.headless = true;
    o.scene = scene;
    o.seed = seed;
    o.dataDir = dataDir;
    std::ostringstream transcript, errors;
    auto started = app::startRun(o, std::make_unique<engine::VirtualClock>(), true, transcript, errors);
    // startRun gives either an exit code or a run. A code ends the scene here with zero frames and
    // the error text as its problem.
    if (const int* code = std::get_if<int>(&started)) {
        v.problems.push_back(fmt::format("the run did not start (exit {}): {}", *code, errors.str()));
        return v;
    }
    // `started` still owns the run, so it has to stay in scope as long as these references are
    // used.
    app::Run& run = *std::get<std::unique_ptr<app::Run>>(started);
    engine::World& world = *run.world;
    // The taps use the same seed as the run itself, so one number repeats both the input and the
    // game's own random choices.
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<float> x(0.0f, engine::kCanvasSize.x), y(0.0f, engine::kCanvasSize.y);
    std::uniform_int_distribution<int> pick(0, 99);
    bool pressed = false;
    std::vector<std::string> held;
    // Frames are counted at 60 per second: the default 20 s gives 1200. The loop ends sooner if
    // the game asks to quit.
    const long frames = static_cast<long>(seconds * 60.0);
    for (; v.frames < frames && !world.quitRequested(); ++v.frames) {
        // One roll of 0 to 99 decides the frame's input. Below 12 is a press or release, 12 to 29
        // a drag, 30 to 35 a key, and the rest nothing. With the pointer up there is nothing to
        // drag, so 12 to 29 fall through to the key branch as well.
        const int roll = pick(random);
        if (roll < 12) {  // a tap, or the end of a drag
            // Press and release alternate, so the game never gets two presses in a row. The
            // release has its own random position, which makes many of the taps end away from
            // where they began.
            world.input().queuePointer(pressed ? engine::PointerPhase::Up : engine::PointerPhase::Down, {x(random), y(random)});
            pressed = !pressed;
            ++v.taps;
        } else if (roll < 30 && pressed) {
            world.input().queuePointer(engine::PointerPhase::Drag, {x(random), y(random)});
        } else if (roll < 36) {
            const std::string key = kKeys[static_cast<std::size_t>(pick(random)) % std::size(kKeys)];
            // A key goes down if it isn't held and up if it is, so its events also come in pairs,
            // often many frames apart.
            const bool down = std::find(held.begin(), held.end(), key) == held.end();
            world.input().queueKey(key, down);
            if (down) held.push_back(key);
            else std::erase(held, key);
        }
        world.runFrames(1, app::kFrameSeconds);
        // Checked after each frame, because a balance that dips below 0 and recovers would not
        // show at the end.
        const int coins = world.prefs().getInt("Coin");
        if (coins < 0) {
            v.problems.push_back(fmt::format("coins went to {} at {:.3f} s", coins, world.time().unscaledTime));
            break;
        }
    }
    // Also reached after an early break, so the run is closed in the same way before its error
    // count is read.
    app::finishRun(run, o, v.frames, transcript);
    if (run.log->errors() > 0) v.problems.push_back(fmt::format("{} error lines, the first: {}", run.log->errors(),
                                                                errors.str().substr(0, errors.str().find('\n'))));
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 20.0;
    // Random unless given. The summary prints it, so a failing run can be repeated with --seed.
    std::uint64_t seed = std::random_device{}();
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (flag == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (flag == "--scene") only = argv[i + 1];
        else {
            std::fprintf(stderr, "monkey: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    // Process id and seed keep runs at the same time apart. The scenes share the directory, so
    // each starts with the coins and progress left by the one before.
    const fs::path dir = fs::temp_directory_path() / fmt::format("wrestle-monkey-{}-{}", ::getpid(), seed);
    int failed = 0;
    long frames = 0, taps = 0, scenes = 0;
    for (std::string_view scene : game::scenes::kBuildList) {
        if (!only.empty() && scene != only) continue;
        ++scenes;
        const Verdict v = play(std::string(scene), seconds, seed, dir);
        frames += v.frames;
        taps += v.taps;
        std::vector<std::string> problems = v.problems;
        {
            // The capture is made before the store so that it catches errors logged while the
            // store opens. The block closes the store again before the next scene's run uses the
            // file.
            engine::LogCapture log;
            engine::SqlitePrefs store(engine::prefsFileIn(dir));
            if (!store.durable() || log.count(engine::LogLevel::Error) > 0)
                problems.push_back("the store does not open after the run");
            if (store.getInt("Coin") < 0) problems.push_back("the saved coins are below 0");
        }
        // A store that can't be used is renamed with ".broken-" in its name, and a new one would
        // then open without trouble, so the check above can't notice it. As the directory is
        // shared, the scenes that follow are reported too.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".broken-") != std::string::npos)
                problems.push_back("the store was moved aside");
        for (const std::string& p : problems) std::printf("monkey: scene \"%s\": %s\n", std::string(scene).c_str(), p.c_str());
        if (!problems.empty()) ++failed;
    }
    std::printf("monkey (seed %llu): %ld scenes, %ld frames (%.0f s of game time), %ld taps; %d scenes failed\n",
                static_cast<unsigned long long>(seed), scenes, frames, static_cast<double>(frames) / 60.0, taps, failed);
    // After a failure the directory stays, so the store can be examined.
    if (failed == 0) fs::remove_all(dir);
    // A --scene name that matches nothing plays no scene and gives exit code 1, so a misspelt name
    // doesn't pass.
    return failed == 0 && scenes > 0 ? 0 : 1;
}
