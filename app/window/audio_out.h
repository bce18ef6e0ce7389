#pragma once
// The game's sound through SDL audio: every clip the engine plays is made (see app/sound/synth.h)
// and mixed into the default sound device. The menu music and the sound effects have a loudness
// each (the player's settings), under the master volume.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // 0..1 each; applies to what is playing too.
    void setVolumes(float music, float effects);

private:
    SdlAudioSink() = default;
    static void fill(void* self, unsigned char* stream, int bytes);

    std::uint32_t device_ = 0;
    sound::Mixer music_, effects_;
    std::vector<float> scratch_;  // the effects' part of a buffer, on the sound card's thread
    float master_ = 1.0f, musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
    std::map<std::pair<std::string, float>, sound::Mixer::Samples> made_;
};

}  // namespace app::window
