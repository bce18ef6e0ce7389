#include "app/sound/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/sound/synth.h"

namespace app::sound {
namespace {

constexpr float kPi = 3.14159265358979f;

// A track: its tempo, the root of each bar's chord (semitones from A2), whether each chord is
// minor, and the lead's pattern of eighth notes over the chord (scale steps; -1 rests).
struct Track {
    std::string_view name;
    float bpm;
    std::array<int, 8> roots;
    std::array<bool, 8> minor;
    std::array<int, 8> lead;  // one bar of eighths, played over every chord
    float leadBright;         // 0 soft square, 1 bright saw
};

// Eight bars each: about 16 s at 120 beats a minute.
constexpr std::array<Track, 3> kTracks{{
    // A minor, driving: i - VI - III - VII, twice.
    {"menu_music_1", 120.0f, {0, 8, 3, 10, 0, 8, 3, 10}, {true, false, false, false, true, false, false, false},
     {0, 2, 4, 2, 5, 4, 2, -1}, 0.7f},
    // C major, bright: I - V - vi - IV, twice.
    {"menu_music_2", 126.0f, {3, 10, 0, 8, 3, 10, 0, 8}, {false, false, true, false, false, false, true, false},
     {4, -1, 4, 5, 4, 2, 0, 2}, 0.4f},
    // D minor, heavy: i - i - VI - VII, i - iv - VI - VII.
    {"menu_music_3", 112.0f, {5, 5, 1, 3, 5, 10, 1, 3}, {true, true, false, false, true, true, false, false},
     {0, -1, 0, 2, 4, -1, 2, 0}, 0.9f},
}};

// The match's own track: E minor, hard: i - VII - VI - VII, i - iv - VI - VII.
constexpr Track kMatchTrack{"match_music", 120.0f, {7, 5, 3, 5, 7, 0, 3, 5},
                            {true, false, false, false, true, true, false, false}, {0, 0, 2, 0, 4, 2, 0, -1}, 1.0f};

float hz(float semitonesFromA2) { return 110.0f * std::pow(2.0f, semitonesFromA2 / 12.0f); }

// The chord's note `step` of its scale (0 the root, 2 the third, 4 the fifth, 5 the sixth...).
int scaleStep(int step, bool minor) {
    static constexpr std::array<int, 7> major{0, 2, 4, 5, 7, 9, 11};
    static constexpr std::array<int, 7> natural{0, 2, 3, 5, 7, 8, 10};
    const auto& scale = minor ? natural : major;
    const int octave = step / 7;
    return scale[static_cast<std::size_t>(step % 7)] + 12 * octave;
}

struct Noise {
    std::uint32_t state = 0x1234567u;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

// Adds a note of `length` seconds at `start` (samples) with an attack and release inside it.
template <class Voice>
void addNote(std::vector<float>& out, std::size_t start, float length, float level, Voice voice) {
    const auto n = static_cast<std::size_t>(length * kRate);
    for (std::size_t i = 0; i < n && start + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = std::min({1.0f, t * 200.0f, (length - t) * 60.0f});
        out[start + i] += level * env * voice(t);
    }
}

std::vector<float> render(const Track& track) {
    const float beat = 60.0f / track.bpm;
    const float bar = 4.0f * beat;
    const auto barSamples = static_cast<std::size_t>(bar * kRate);
    std::vector<float> out(barSamples * track.roots.size(), 0.0f);
    Noise noise;
    for (std::size_t b = 0; b < track.roots.size(); ++b) {
        const int root = track.roots[b];
        const bool minor = track.minor[b];
        const std::size_t at = b * barSamples;
        const float eighth = beat * 0.5f;
        // Bass: the root on every eighth, the octave on the off-beats.
        for (int e = 0; e < 8; ++e) {
            const float f = hz(static_cast<float>(root - 12 + (e % 2 ? 12 : 0)));
            addNote(out, at + static_cast<std::size_t>(static_cast<float>(e) * eighth * kRate), eighth * 0.9f, 0.22f,
                    [f](float t) {
                        const float p = f * t;
                        return 0.8f * std::sin(2.0f * kPi * p) + 0.3f * (2.0f * (p - std::floor(p)) - 1.0f);
                    });
        }
        // Chords: root, third and fifth held over the bar, soft.
        for (int k : {0, 2, 4}) {
            const float f = hz(static_cast<float>(root + 12 + scaleStep(k, minor)));
            addNote(out, at, bar * 0.98f, 0.06f, [f](float t) {
                return std::sin(2.0f * kPi * f * t) * (0.8f + 0.2f * std::sin(2.0f * kPi * 5.0f * t));
            });
        }
        // The lead, an octave over the chords.
        for (int e = 0; e < 8; ++e) {
            const int step = track.lead[static_cast<std::size_t>(e)];
            if (step < 0) continue;
            const float f = hz(static_cast<float>(root + 24 + scaleStep(step, minor)));
            const float bright = track.leadBright;
            addNote(out, at + static_cast<std::size_t>(static_cast<float>(e) * eighth * kRate), eighth * 0.8f, 0.12f,
                    [f, bright](float t) {
                        const float p = f * t;
                        const float saw = 2.0f * (p - std::floor(p)) - 1.0f;
                        const float square = std::sin(2.0f * kPi * p) > 0.0f ? 0.6f : -0.6f;
                        return (bright * saw + (1.0f - bright) * square) * std::exp(-3.0f * t);
                    });
        }
        // Drums: a kick on every beat, a snare on two and four, a hat on every eighth.
        for (int q = 0; q < 4; ++q) {
            const std::size_t beatAt = at + static_cast<std::size_t>(static_cast<float>(q) * beat * kRate);
            addNote(out, beatAt, 0.18f, 0.5f, [](float t) {
                const float f = 50.0f + 90.0f * std::exp(-t * 30.0f);
                return std::sin(2.0f * kPi * f * t) * std::exp(-t * 14.0f);
            });
            if (q % 2 == 1)
                addNote(out, beatAt, 0.16f, 0.22f, [&noise](float t) { return noise.next() * std::exp(-t * 22.0f); });
        }
        for (int e = 0; e < 8; ++e)
            addNote(out, at + static_cast<std::size_t>(static_cast<float>(e) * eighth * kRate), 0.04f, 0.06f,
                    [&noise](float t) { return noise.next() * std::exp(-t * 90.0f); });
    }
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    if (peak > 0.7f)
        for (float& v : out) v *= 0.7f / peak;
    return out;
}

}  // namespace

std::vector<std::string_view> menuTrackNames() {
    std::vector<std::string_view> names;
    for (const Track& t : kTracks) names.push_back(t.name);
    return names;
}

std::optional<std::vector<float>> menuTrack(std::string_view clipName) {
    for (const Track& t : kTracks)
        if (t.name == clipName) return render(t);
    if (kMatchTrack.name == clipName) return render(kMatchTrack);
    return std::nullopt;
}

}  // namespace app::sound
