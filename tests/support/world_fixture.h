#pragma once
// A fresh world for each test: a virtual clock stepped 1/60 s a frame, an in-memory store, the
// world's random draws scriptable, and the log and transcript recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

namespace testing_support {

class WorldTest : public ::testing::Test {
protected:
    WorldTest() {
        world = std::make_unique<engine::World>(engine::WorldOptions{nullptr, prefs, 7});
        world->onTranscript.add([this](double, const std::string& line) { transcript.push_back(line); });
    }
    ~WorldTest() override { world.reset(); }

    void frames(int n = 1) { world->runFrames(n); }
    void seconds(double s) { world->runFor(s); }
    bool transcriptHas(const std::string& text) const;

    engine::LogCapture log;
    std::vector<std::string> journal;  // where HookRecorders write; outlives the world
    std::shared_ptr<engine::MemoryPrefs> prefs = std::make_shared<engine::MemoryPrefs>();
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
