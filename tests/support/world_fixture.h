#pragma once
// A fresh world for each test: a virtual clock stepped 1/60 s a frame, an in-memory store, the
// world's random draws scriptable, a device double, and the log, the sounds and the transcript
// recorded. The world is the current one for the whole test (engine/world_local.h).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sim/audio.h"
#include "engine/platform/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace testing_support {

class WorldTest : public ::testing::Test {
protected:
    WorldTest() {
        openWorld();
        onEachWorld([this](engine::World& w) {
            transcript.clear();
            audio->plays.clear();
            w.onTranscript.add([this](double, const std::string& line) { transcript.push_back(line); });
            w.system<engine::DeviceSystem>().install(device);
            w.system<engine::AudioSystem>().setSink(audio);
        });
    }
    ~WorldTest() override { closeWorld(); }

    void frames(int n = 1) { world->runFrames(n); }
    void seconds(double s) { world->runFor(s); }
    // Frames until `done` holds or `limit` seconds pass; true when it held.
    template <class F>
    bool runUntil(F done, double limit = 20.0) {
        const double end = world->time().unscaledTime + limit;
        while (world->time().unscaledTime < end) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    bool transcriptHas(const std::string& text) const;
    // A pointer event at a canvas point, routed in the frame this runs.
    void pointer(engine::PointerPhase phase, engine::vec2 at) {
        world->input().queuePointer(phase, at);
        frames(1);
    }

    // A new world in place of the old one, for the next case of a table: set up as the first (the
    // same store, device and sinks), with the transcript and the sounds recorded afresh. The old
    // world is gone with everything it held, its match's flags included.
    void freshWorld();
    // Runs `setUp` on the world now and on every world freshWorld makes after it.
    void onEachWorld(std::function<void(engine::World&)> setUp);

    engine::LogCapture log;
    std::vector<std::string> journal;  // where HookRecorders write; outlives the world
    std::shared_ptr<engine::MemoryPrefs> prefs = std::make_shared<engine::MemoryPrefs>();
    std::shared_ptr<engine::RecordingDevice> device = std::make_shared<engine::RecordingDevice>();
    std::shared_ptr<engine::RecordingAudioSink> audio = std::make_shared<engine::RecordingAudioSink>();
    std::unique_ptr<engine::World> world;
    std::vector<std::string> transcript;

private:
    // The test's world is the current one between frames too, so that the test reads its flags.
    void openWorld();
    void closeWorld();
    std::optional<engine::WorldScope> scope_;
    std::vector<std::function<void(engine::World&)>> setUps_;
};

// Each coordinate within `tolerance` of the expected one.
inline void expectNear(engine::vec3 actual, engine::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// Records every hook it receives as "<label>.<hook>" into a shared journal.
class HookRecorder : public engine::Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

private:
    void note(const char* hook) {
        if (journal) journal->push_back(label + "." + hook);
    }
};

}  // namespace testing_support
