#pragma once
// The game's sound through SDL audio: every clip the engine plays is made (see app/sound/synth.h)
// and mixed into the default sound device.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/sound/mixer.h"
#include "engine/sim/audio.h"

namespace app::window {

class SdlAudioSink final : public engine::AudioSink {
public:
    // Opens the default sound device; null when there is none, with the reason in `problem`.
    static std::shared_ptr<SdlAudioSink> open(std::string& problem);
    ~SdlAudioSink() override;
    SdlAudioSink(const SdlAudioSink&) = delete;
    SdlAudioSink& operator=(const SdlAudioSink&) = delete;

    void play(const engine::AudioPlay& play) override;
    void stop(std::uint64_t voice) override;
    void setMasterVolume(float volume) override;
    void setPaused(bool paused) override;

private:
    SdlAudioSink() = default;
    static void fill(void* self, unsigned char* stream, int bytes);

    std::uint32_t device_ = 0;
    sound::Mixer mixer_;
    std::map<std::pair<std::string, float>, sound::Mixer::Samples> made_;
};

}  // namespace app::window
