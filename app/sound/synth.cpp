/*
 * Produces the mono samples, at kRate, for a clip name. soundFor tries the music tracks first,
 * then a recorded voice line through decodeWav, and last synthesize, which builds the sound from
 * oscillators, filtered noise and decaying envelopes. There the name decides everything but the
 * length: soundKindFor picks the recipe from the words in it, and its hash sets the tuning and the
 * noise seed. The same name and length therefore give the same sound again, while two names of one
 * kind can differ.
 */
#include "app/sound/synth.h"
#include "app/sound/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/sound/voice_data.h"

namespace app::sound {
namespace {

constexpr float kPi = 3.14159265f;

bool has(std::string_view name, std::initializer_list<std::string_view> words) {
    for (auto w : words)
        if (name.find(w) != std::string_view::npos) return true;
    return false;
}

// The 32-bit FNV-1a hash; the multiplication is meant to wrap. The cast to an unsigned byte keeps
// the result the same whether or not char is signed.
std::uint32_t fnv1a(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return h;
}

struct Noise {
    std::uint32_t state;
    // A linear congruential step. The shift drops the low bits, the least random ones in such a
    // generator; the 24 left, divided by 2^23, give 0 to just under 2, hence -1 to just under 1.
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

// A one-pole low-pass filter.
struct LowPass {
    float a, y = 0.0f;
    explicit LowPass(float cutoff) : a(1.0f - std::exp(-2.0f * kPi * cutoff / kRate)) {}
    // Moves y a fixed share of the way to the input and returns the new y. The filter carries
    // state, so it has to be fed once for each sample, in order.
    float operator()(float x) { return y += a * (x - y); }
};

// A resonant band-pass (state-variable) filter whose centre can move.
struct BandPass {
    float low = 0.0f, band = 0.0f, q;
    explicit BandPass(float quality) : q(1.0f / quality) {}
    float operator()(float x, float centre) {
        // Capping the centre at a sixth of the rate keeps f at or below 2 * sin(pi / 6) = 1; this
        // form of filter becomes unstable when f grows too large.
        const float f = 2.0f * std::sin(kPi * std::min(centre, kRate / 6.0f) / kRate);
        low += f * band;
        const float high = x - low - q * band;
        band += f * high;
        return band;
    }
};

// Falls to about 0.37 after tau seconds and 0.14 after two.
float env(float t, float tau) { return std::exp(-t / tau); }

}  // namespace

// The first match wins, so the order of the tests matters: "hard_punch" is a HeavyHit, not a Hit,
// and "boom" has to be caught before Crowd looks for "boo". Words match anywhere in the name and
// in lower case only, while a voice line needs its exact clip name.
SoundKind soundKindFor(std::string_view n) {
    if (voiceLineFor(n)) return SoundKind::Voice;
    if (has(n, {"bell", "gong"})) return SoundKind::Bell;
    if (has(n, {"boom", "hard", "heavy"})) return SoundKind::HeavyHit;
    if (has(n, {"block", "guard", "parry"})) return SoundKind::Block;
    if (has(n, {"hit", "punch", "kick", "slap", "smack"})) return SoundKind::Hit;
    if (has(n, {"throw", "whoosh", "swing", "swish", "dodge"})) return SoundKind::Whoosh;
    if (has(n, {"ground", "thud", "slam", "fall", "land"})) return SoundKind::Thud;
    if (has(n, {"crowd", "cheer", "applause", "boo", "audience"})) return SoundKind::Crowd;
    return SoundKind::Blip;
}

std::optional<std::string_view> voiceLineFor(std::string_view clipName) {
    for (const auto& v : voiceLineData())
        if (v.clip == clipName) return v.text;
    return std::nullopt;
}

std::vector<float> synthesize(std::string_view name, float length) {
    // A length that is not finite counts as 0 and is raised to 0.05 s, so the division by seconds
    // below never meets zero.
    const float seconds = std::clamp(std::isfinite(length) ? length : 0.0f, 0.05f, 10.0f);
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> out(n);
    const std::uint32_t h = fnv1a(name);
    // h % 9 gives 0 to 8 semitones, shifted down by about four: a factor from about 0.80 to 1.26.
    const float tune = std::pow(2.0f, static_cast<float>(h % 9) / 12.0f - 0.33f);  // a few semitones apart
    Noise noise{h | 1u};
    LowPass lp(1800.0f * tune), lpLow(400.0f);
    BandPass bp(4.0f);
    // Phases count cycles and grow by frequency / kRate each sample. With a gliding pitch, sin(2
    // pi f t) would bend the pitch wrongly, as a change in f would also rescale the time already
    // played.
    double phase = 0.0, phase2 = 0.0;
    const SoundKind kind = soundKindFor(name);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / seconds;  // 0..1 through the clip
        // Fades over the last 1/50 s: 0.01 s before the end the factor is 0.5.
        const float tail = std::min(1.0f, (seconds - t) * 50.0f);  // no click at the end
        float s = 0.0f;
        switch (kind) {
            case SoundKind::Hit: {
                // The pitch drops from 1.6 times its resting value within a few hundredths of a
                // second, which makes the thump.
                const float f = 140.0f * tune * (1.0f + 0.6f * env(t, 0.02f));
                phase += f / kRate;
                s = 0.7f * lp(noise.next()) * env(t, 0.025f) * 2.5f +
                    0.8f * std::sin(2.0f * kPi * static_cast<float>(phase)) * env(t, 0.07f);
                break;
            }
            case SoundKind::HeavyHit: {
                const float f = 40.0f + 70.0f * tune * env(t, 0.12f);
                phase += f / kRate;
                const float body = std::sin(2.0f * kPi * static_cast<float>(phase)) * env(t, 0.3f);
                // tanh rounds off the peaks of the overdriven sum and holds the result within
                // -0.9..0.9.
                s = std::tanh(2.5f * (body + 0.8f * lpLow(noise.next()) * env(t, 0.08f) * 3.0f)) * 0.9f;
                break;
            }
            case SoundKind::Block: {
                phase += 900.0f * tune / kRate;
                phase2 += 1370.0f * tune / kRate;
                const float knock = noise.next() - lp(noise.next());
                s = (0.5f * std::sin(2.0f * kPi * static_cast<float>(phase)) +
                     0.35f * std::sin(2.0f * kPi * static_cast<float>(phase2))) * env(t, 0.03f) +
                    0.6f * knock * env(t, 0.012f);
                break;
            }
            case SoundKind::Bell: {
                constexpr std::array<float, 5> ratio{1.0f, 2.01f, 2.76f, 4.07f, 5.4f};
                constexpr std::array<float, 5> level{1.0f, 0.6f, 0.45f, 0.3f, 0.2f};
                const float f0 = 720.0f * tune;
                // Higher partials die away sooner: in a 3 s clip the first has a decay time of 1.5
                // s, the fifth 0.5 s.
                for (std::size_t k = 0; k < ratio.size(); ++k)
                    s += level[k] * std::sin(2.0f * kPi * f0 * ratio[k] * t) *
                         env(t, seconds / (2.0f + static_cast<float>(k)));
                s *= 0.35f * std::min(1.0f, t * 2000.0f);
                break;
            }
            case SoundKind::Whoosh: {
                // The filter's centre and the loudness follow the same half sine, both highest
                // midway through the clip.
                const float centre = 300.0f + 1900.0f * tune * std::sin(kPi * u);
                s = 1.6f * bp(noise.next(), centre) * std::sin(kPi * u);
                break;
            }
            case SoundKind::Thud: {
                phase += (55.0f + 30.0f * tune * env(t, 0.05f)) / kRate;
                s = 0.9f * std::sin(2.0f * kPi * static_cast<float>(phase)) * env(t, 0.14f) +
                    1.5f * lpLow(noise.next()) * env(t, 0.05f);
                break;
            }
            case SoundKind::Crowd: {
                // Many voices: band noise that swells and murmurs.
                const float murmur = 0.6f + 0.4f * std::sin(2.0f * kPi * 1.7f * t + 1.3f * std::sin(2.0f * kPi * 0.6f * t));
                const float swell = std::sin(kPi * u);
                s = 1.2f * bp(noise.next(), 700.0f + 500.0f * std::sin(2.0f * kPi * 3.1f * t)) * murmur * swell;
                break;
            }
            case SoundKind::Voice: {
                // A stand-in when the build could not record the line: a voiced, syllabic hum.
                phase += (130.0f * tune * (1.0f + 0.1f * std::sin(2.0f * kPi * 3.0f * t))) / kRate;
                const float saw = 2.0f * static_cast<float>(phase - std::floor(phase)) - 1.0f;
                // The negative half of the wave is cut to zero, so 0.2 s of hum alternates with
                // 0.2 s of silence.
                const float syllables = std::max(0.0f, std::sin(2.0f * kPi * 2.5f * t));
                s = 1.5f * bp(saw, 600.0f + 400.0f * std::sin(2.0f * kPi * 2.5f * t)) * syllables;
                break;
            }
            case SoundKind::Blip: {
                phase += 660.0f * tune / kRate;
                s = 0.6f * std::sin(2.0f * kPi * static_cast<float>(phase)) * env(t, 0.06f);
                break;
            }
        }
        out[i] = s * tail;
    }
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    // Scales down only, so quiet sounds stay quiet: a peak of 1.6 halves every sample.
    if (peak > 0.8f)
        for (float& v : out) v *= 0.8f / peak;
    return out;
}

// Walks the RIFF chunks until the sample data, mixes the channels to mono and resamples to kRate.
// Only 16-bit PCM is read, and the format chunk must come before the data; otherwise the result is
// empty, which soundFor takes as no recording.
std::vector<float> decodeWav(std::span<const std::uint8_t> b) {
    // Little-endian reads without a bounds check: the caller must know the bytes are there, as the
    // size tests before each use establish.
    auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return {};
    std::uint32_t channels = 0, rate = 0, bits = 0;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = u32(at + 4);
        const std::size_t body = at + 8;
        // A length past the end (as a streaming writer leaves it) means "to the end".
        const std::size_t end = std::min(b.size(), body + size);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16 && body + 16 <= b.size()) {
            if (u16(body) != 1) return {};  // PCM only
            channels = u16(body + 2);
            rate = u32(body + 4);
            bits = u16(body + 14);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (channels == 0 || bits != 16 || rate == 0) return {};
            // Whole frames only: 10 bytes of 16-bit stereo make 2 frames, and the 2 bytes left
            // over are dropped.
            const std::size_t frames = (end - body) / (2 * channels);
            std::vector<float> in(frames);
            for (std::size_t f = 0; f < frames; ++f) {
                float sum = 0.0f;
                for (std::uint32_t c = 0; c < channels; ++c)
                    sum += static_cast<float>(static_cast<std::int16_t>(u16(body + 2 * (f * channels + c)))) / 32768.0f;
                in[f] = sum / static_cast<float>(channels);
            }
            if (rate == kRate || in.empty()) return in;
            const double step = static_cast<double>(rate) / kRate;
            // At half of kRate, step is 0.5: 100 frames become 200 samples, and out[1] lies midway
            // between in[0] and in[1]. The last one reads at 99.5, where the neighbour index is
            // held to 99.
            std::vector<float> out(static_cast<std::size_t>(static_cast<double>(frames) / step));
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double x = static_cast<double>(i) * step;
                const auto k = static_cast<std::size_t>(x);
                const float w = static_cast<float>(x - static_cast<double>(k));
                out[i] = in[k] * (1.0f - w) + in[std::min(k + 1, frames - 1)] * w;
            }
            return out;
        }
        // RIFF pads chunks to an even length, so a chunk of 5 bytes is followed by one filler
        // byte.
        at = body + size + (size & 1u);
    }
    return {};
}

// `length` matters only to the synthesizer; a track or a recording keeps its own. A recording that
// is empty or cannot be decoded falls through, and synthesize then hums it as a Voice, since its
// clip name is still a voice line's.
std::vector<float> soundFor(std::string_view clipName, float length) {
    if (auto track = menuTrack(clipName)) return std::move(*track);
    for (const auto& v : voiceLineData())
        if (v.clip == clipName && !v.wav.empty())
            if (auto samples = decodeWav(v.wav); !samples.empty()) return samples;
    return synthesize(clipName, length);
}

}  // namespace app::sound
