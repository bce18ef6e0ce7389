#pragma once
// Mixes the playing sounds into the sound card's stereo stream. Thread-safe: the game starts and
// stops voices on its thread while the sound card's thread mixes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace app::sound {

class Mixer {
public:
    using Samples = std::shared_ptr<const std::vector<float>>;

    // Starts `voice` playing mono `samples` (at the mixer's rate) from their start; a voice of that
    // id already playing starts over. A pitch of 2 plays twice as fast (an octave up); a muted voice
    // runs on silently; a looping one plays until stopped.
    void start(std::uint64_t voice, Samples samples, float volume, float pitch, bool loop, bool muted);
    // Does nothing for a voice that has ended.
    void stop(std::uint64_t voice);
    void setMasterVolume(float volume);
    // While paused the output is silent and every voice keeps its place.
    void setPaused(bool paused);

    // Writes `frames` interleaved stereo frames (left, right), the sum of every voice, kept within
    // -1..1. Voices that reach their end are dropped.
    void mix(float* out, int frames);
    // Voices still playing.
    std::size_t voices() const;

private:
    struct Voice {
        std::uint64_t id = 0;
        Samples samples;
        double position = 0.0;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool muted = false;
    };
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    float master_ = 1.0f;
    bool paused_ = false;
};

}  // namespace app::sound
