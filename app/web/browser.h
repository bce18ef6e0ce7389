#pragma once
// The few things the web build asks of the page itself, through small JavaScript functions: the
// persistent storage, the wall clock, the page's address, the device and the sound output.
#include <memory>
#include <optional>
#include <string>

#include "app/sound/mixer.h"
#include "app/web/storage_prefs.h"
#include "engine/platform/device.h"
#include "engine/sim/audio.h"

namespace app::web {

// The page's localStorage; reads and writes that the browser refuses fail softly.
class LocalStorage final : public TextStorage {
public:
    std::optional<std::string> read(const std::string& name) override;
    bool write(const std::string& name, const std::string& text) override;
};

long long wallMilliseconds();
// A parameter of the page's address (`?scene=GamePlay`), if it has one.
std::optional<std::string> pageParameter(const std::string& name);

// The phone or computer the page runs on: its memory as the browser tells it, its user agent, its
// network state, and vibration where the browser has it.
class BrowserDevice final : public engine::Device {
public:
    void vibrate() override;
    int systemMemoryMB() const override;
    std::string deviceName() const override;
    bool networkReachable() const override;
};

// The game's sounds through Web Audio: every clip is made as on the desktop and mixed into a
// stereo stream the page plays. Browsers start sound only after a touch or a key, so the first one
// also starts the output (resume()).
class WebAudioSink final : public engine::AudioSink {
public:
    // Null when the page has no Web Audio.
    static std::shared_ptr<WebAudioSink> open();
    void play(const engine::AudioPlay& play) override;
    void stop(std::uint64_t voice) override;
    void setMasterVolume(float volume) override;
    void setPaused(bool paused) override;
    static void resume();
    // Called by the page for each block of sound.
    float* fill(int frames);

private:
    sound::Mixer mixer_;
    std::map<std::pair<std::string, float>, sound::Mixer::Samples> made_;
    std::vector<float> block_;
};

}  // namespace app::web
