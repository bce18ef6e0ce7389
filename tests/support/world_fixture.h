#pragma once
// A fresh world for each test: a virtual clock stepped 1/60 s a frame, an in-memory store, the
// world's random draws scriptable, a device double, and the log, the sounds and the transcript
// recorded.
#include <gtest/gtest.h>

#include <memory>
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
        world = std::make_unique<engine::World>(engine::WorldOptions{nullptr, prefs, 7});
        world->onTranscript.add([this](double, const std::string& line) { transcript.push_back(line); });
        world->system<engine::DeviceSystem>().install(device);
        world->system<engine::AudioSystem>().setSink(audio);
    }
    ~WorldTest() override { world.reset(); }

    void frames(int n = 1) { world->runFrames(n); }
    void seconds(double s) { world->runFor(s); }
    bool transcriptHas(const std::string& text) const;

    engine::LogCapture log;
    std::vector<std::string> journal;  // where HookRecorders write; outlives the world
    std::shared_ptr<engine::MemoryPrefs> prefs = std::make_shared<engine::MemoryPrefs>();
    std::shared_ptr<engine::RecordingDevice> device = std::make_shared<engine::RecordingDevice>();
    std::shared_ptr<engine::RecordingAudioSink> audio = std::make_shared<engine::RecordingAudioSink>();
    std::unique_ptr<engine::World> world;
    std::vector<std::string> transcript;
};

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
