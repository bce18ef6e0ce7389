#pragma once
// The game ships no sound files: every clip is made from its name. Hits, blocks, the bell,
// whooshes, thuds and the crowd are synthesized; the voice lines are speech recorded at build time.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace app::sound {

inline constexpr int kRate = 48000;  // samples a second, everywhere in the game's sound

enum class SoundKind { Hit, HeavyHit, Block, Bell, Whoosh, Thud, Crowd, Voice, Blip };

// The kind of sound a clip's name asks for, from the words in it ("hit_low_2" a hit,
// "hard_hit_boom" a heavy one, "throw" a whoosh, "you_win" a voice line); a short blip for any
// other name.
SoundKind soundKindFor(std::string_view clipName);

// The line a voice clip speaks ("you_win": "You win!"); empty for a clip that is no voice line.
std::optional<std::string_view> voiceLineFor(std::string_view clipName);

// Mono samples at kRate for the clip, `length` seconds long (at least 0.05 s, at most 10 s), peak
// at most 0.8. The same name always makes the same sound; two names of one kind differ in pitch.
std::vector<float> synthesize(std::string_view clipName, float length);

// Decodes a 16-bit PCM WAV file (mono, or its channels averaged) to mono samples at kRate; empty
// when it is not one.
std::vector<float> decodeWav(std::span<const std::uint8_t> bytes);

// The clip as the game plays it: the recorded speech of a voice line when the build has it, else
// the synthesized sound.
std::vector<float> soundFor(std::string_view clipName, float length);

}  // namespace app::sound
