/*
 * Sums the playing voices into an interleaved stereo buffer, reading each at a fractional position
 * that moves on by its pitch. Voices enter through start and leave through stop or, once played
 * out, at the end of mix. One mutex guards the voice list, master volume and pause flag.
 */
#include "app/sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace app::sound {

void Mixer::start(std::uint64_t voice, Samples samples, float volume, float pitch, bool loop, bool muted) {
    if (!samples || samples->empty()) return;
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
    // A pitch that is not finite or too small becomes 0.01, so the position keeps moving forward
    // and a voice that does not loop reaches its end.
    voices_.push_back({voice, std::move(samples), 0.0, std::clamp(volume, 0.0f, 1.0f),
                       std::isfinite(pitch) && pitch > 0.01f ? pitch : 0.01f, loop, muted});
}

void Mixer::stop(std::uint64_t voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::setMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

std::size_t Mixer::voices() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void Mixer::mix(float* out, int frames) {
    const auto count = static_cast<std::size_t>(std::max(0, frames));
    // Cleared before the pause check, so a paused mixer still hands over silence.
    std::fill(out, out + 2 * count, 0.0f);
    std::lock_guard lock(mutex_);
    if (paused_) return;
    for (Voice& v : voices_) {
        const std::vector<float>& s = *v.samples;
        const double end = static_cast<double>(s.size());
        const float gain = v.muted ? 0.0f : v.volume * master_;
        for (std::size_t f = 0; f < count; ++f) {
            if (v.position >= end) {
                if (!v.loop) break;
                // Keeps the overshoot so a loop stays in time: 101.5 in 100 samples goes on at
                // 1.5.
                v.position = std::fmod(v.position, end);
            }
            const auto k = static_cast<std::size_t>(v.position);
            const float w = static_cast<float>(v.position - static_cast<double>(k));
            // The last sample blends into the first in a loop, else into silence.
            const float next = k + 1 < s.size() ? s[k + 1] : (v.loop ? s[0] : 0.0f);
            const float sample = (s[k] * (1.0f - w) + next * w) * gain;
            out[2 * f] += sample;
            out[2 * f + 1] += sample;
            v.position += v.pitch;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= static_cast<double>(v.samples->size()); });
    for (std::size_t i = 0; i < 2 * count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace app::sound
