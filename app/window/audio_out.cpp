/*
 * Plays the engine's sounds through two mixers, one for menu music and one for effects, whose
 * output SDL pulls from its own thread. open starts the device and hands it a raw pointer to the
 * sink; SDL then calls fill for each buffer. The destructor closes the device before the members
 * go, so fill cannot run on a dead sink.
 */
#include "app/window/audio_out.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>

#include "app/sound/music.h"
#include "app/sound/synth.h"

namespace app::window {

namespace {

// The sound libraries under SDL write their own complaints to standard error while a device is
// looked for; the game says what matters in one line of its own.
class QuietStandardError {
public:
    // Keeps a duplicate of the real standard error so that the destructor can put it back. If
    // either descriptor cannot be had, the output stays as it is.
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

}  // namespace

std::shared_ptr<SdlAudioSink> SdlAudioSink::open(std::string& problem) {
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem = SDL_GetError();
        return nullptr;
    }
    std::shared_ptr<SdlAudioSink> sink(new SdlAudioSink());
    SDL_AudioSpec want{};
    want.freq = sound::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioSink::fill;
    want.userdata = sink.get();
    SDL_AudioSpec have{};
    // The last 0 allows no changes to the format: SDL converts for the hardware, so fill can count
    // on stereo floats at kRate.
    sink->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sink->device_ == 0) {
        problem = SDL_GetError();
        // device_ is still 0, so the sink's destructor skips its own quit and the subsystem is
        // released once.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(sink->device_, 0);
    return sink;
}

SdlAudioSink::~SdlAudioSink() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioSink::fill(void* self, unsigned char* stream, int bytes) {
    auto* sink = static_cast<SdlAudioSink*>(self);
    // A frame is two floats, 8 bytes: a buffer of 8192 bytes holds 1024 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    auto* out = reinterpret_cast<float*>(stream);
    sink->music_.mix(out, frames);
    sink->scratch_.resize(static_cast<std::size_t>(2 * std::max(frames, 0)));
    sink->effects_.mix(sink->scratch_.data(), frames);
    for (std::size_t i = 0; i < sink->scratch_.size(); ++i) out[i] = std::clamp(out[i] + sink->scratch_[i], -1.0f, 1.0f);
}

void SdlAudioSink::play(const engine::AudioPlay& p) {
    auto& samples = made_[{p.clip.name, p.clip.length}];
    if (!samples) samples = std::make_shared<const std::vector<float>>(sound::soundFor(p.clip.name, p.clip.length));
    const auto tracks = sound::menuTrackNames();
    const bool music = std::find(tracks.begin(), tracks.end(), p.clip.name) != tracks.end();
    (music ? music_ : effects_).start(p.voice, samples, p.volume, p.pitch, p.loop, p.muted);
}

void SdlAudioSink::stop(std::uint64_t voice) {
    // The voice number alone does not say which mixer holds it, so both are told.
    music_.stop(voice);
    effects_.stop(voice);
}

void SdlAudioSink::setMasterVolume(float volume) {
    master_ = volume;
    setVolumes(musicVolume_, effectsVolume_);
}

void SdlAudioSink::setVolumes(float music, float effects) {
    musicVolume_ = std::clamp(music, 0.0f, 1.0f);
    effectsVolume_ = std::clamp(effects, 0.0f, 1.0f);
    // With a master of 0.5 and a music volume of 0.4, the music mixer gets 0.2.
    music_.setMasterVolume(master_ * musicVolume_);
    effects_.setMasterVolume(master_ * effectsVolume_);
}

void SdlAudioSink::setPaused(bool paused) {
    music_.setPaused(paused);
    effects_.setPaused(paused);
}

}  // namespace app::window
