// The game's sounds: made from the clips' names, spoken voice lines, and mixed for the sound card.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "app/sound/mixer.h"
#include "app/sound/music.h"
#include "app/sound/synth.h"
#include "app/sound/voice_data.h"
#include "engine/core/world.h"
#include "game/menus/StartUp.h"
#include "game/scenes/menu_kit.h"

using namespace app::sound;

namespace {

// Root mean square, a measure of loudness that a single spike can't inflate as it does a peak. An
// empty sound counts as 0, which avoids dividing by zero.
float rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

TEST(Synth, TheClipsNameSaysWhatItSoundsLike) {
    // Some names hold more than one clue: "hard_hit_boom" contains "hit" but must come out as the
    // heavy kind. A name without any known clue, even the empty one, falls back to Blip.
    const struct {
        const char* clip;
        SoundKind kind;
    } cases[] = {
        {"hit_low_1", SoundKind::Hit},      {"punch_whack", SoundKind::Hit},     {"hard_hit_boom", SoundKind::HeavyHit},
        {"block_2", SoundKind::Block},      {"ring_bell", SoundKind::Bell},      {"throw", SoundKind::Whoosh},
        {"ground_thud", SoundKind::Thud},   {"body_slam", SoundKind::Thud},      {"crowd_cheer", SoundKind::Crowd},
        {"you_win", SoundKind::Voice},      {"you_lose", SoundKind::Voice},      {"fight", SoundKind::Voice},
        {"button_click", SoundKind::Blip},  {"", SoundKind::Blip},
    };
    for (const auto& c : cases) EXPECT_EQ(soundKindFor(c.clip), c.kind) << c.clip;
}

TEST(Synth, EveryKindIsHeardForTheClipsLengthAndNamesSoundApart) {
    for (const char* clip : {"hit_low_1", "hard_hit_boom", "block_1", "ring_bell", "throw", "ground_thud", "crowd_cheer",
                             "button_click", "round_one"}) {
        const std::vector<float> s = synthesize(clip, 0.4f);
        EXPECT_EQ(s.size(), static_cast<std::size_t>(0.4f * kRate)) << clip;
        EXPECT_GT(rms(s), 0.01f) << clip << " is heard";
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        // The small allowance covers float rounding at the 0.8 ceiling.
        EXPECT_LE(peak, 0.8f + 1e-6f) << clip;
        EXPECT_LT(std::fabs(s.back()), 0.02f) << clip << " ends without a click";
        // The samples are compared exactly, so any noise in a sound has to be repeatable for the
        // same name and length.
        EXPECT_EQ(s, synthesize(clip, 0.4f)) << clip << " is the same every time";
    }
    EXPECT_NE(synthesize("hit_low_1", 0.3f), synthesize("hit_low_2", 0.3f)) << "three hit sounds, not one";
    // The length asked for is clamped to between 0.05 s and 10 s: 0 gives the lower bound and 1e9
    // the upper.
    EXPECT_EQ(synthesize("block_1", 0.0f).size(), static_cast<std::size_t>(0.05f * kRate)) << "never empty";
    EXPECT_EQ(synthesize("block_1", 1e9f).size(), static_cast<std::size_t>(10 * kRate)) << "never endless";
}

TEST(Music, EveryTrackTheMenuMusicListsIsARealLoopOfItsOwn) {
    // The tracks the game's menu-music object chooses from.
    engine::World world;
    engine::GameObject* music = nullptr;
    // The track list is read from the object the game itself builds, so a track added there is
    // tested here without touching this file.
    world.build([&] { music = world.instantiate(game::scenes::menuMusic()); });
    auto* tracks = music->getComponent<game::MusicMan>();
    ASSERT_NE(tracks, nullptr);
    // Two are needed because the last loop starts at index 1; a single track would leave it
    // nothing to compare.
    ASSERT_GE(tracks->MusicList.size(), 2u);
    std::vector<std::vector<float>> rendered;
    for (const auto& clip : tracks->MusicList) {
        SCOPED_TRACE(clip.name);
        const auto samples = menuTrack(clip.name);
        ASSERT_TRUE(samples.has_value());
        EXPECT_EQ(soundFor(clip.name, clip.length), *samples);  // what the window plays
        const float seconds = static_cast<float>(samples->size()) / kRate;
        EXPECT_GT(seconds, 12.0f);
        EXPECT_LT(seconds, 20.0f);
        // The two lengths are kept separately, one in the clip and one in the rendered notes, so
        // changing a track's tempo or bars may mean changing its clip too.
        EXPECT_NEAR(seconds, clip.length, 1.5f);  // the clip's length tells the engine when a play ends
        float peak = 0.0f;
        for (float v : *samples) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 0.7f);
        EXPECT_GT(rms(*samples), 0.05f);
        // Every note ends inside its bar, so the loop joins without a click.
        EXPECT_LT(std::fabs(samples->back()), 0.02f);
        EXPECT_LT(std::fabs(samples->front()), 0.02f);
        rendered.push_back(*samples);
    }
    for (std::size_t i = 1; i < rendered.size(); ++i) EXPECT_NE(rendered[i], rendered[0]);
    EXPECT_EQ(menuTrack("hit_low_1"), std::nullopt);
    // Together with the lookups above, the equal count keeps the two lists in step: a track added
    // to one alone fails here.
    EXPECT_EQ(menuTrackNames().size(), tracks->MusicList.size());
}

TEST(Voice, TheVoiceLinesAreSpeechRecordedByTheBuild) {
    ASSERT_FALSE(voiceLineData().empty());
    for (const VoiceLineData& line : voiceLineData()) {
        ASSERT_FALSE(line.wav.empty()) << line.clip << ": the build had no espeak-ng to speak it";
        const std::vector<float> speech = decodeWav(line.wav);
        EXPECT_GT(speech.size(), static_cast<std::size_t>(kRate / 4)) << line.clip;
        EXPECT_GT(rms(speech), 0.01f) << line.clip;
        // The 1.2 s asked for has no effect on a voice line: the recording is returned whole, at
        // its own length. Only names with neither a track nor a recording are synthesized to the
        // requested length, as the last check shows.
        EXPECT_EQ(soundFor(line.clip, 1.2f), speech) << line.clip << " plays the recording";
        EXPECT_EQ(voiceLineFor(line.clip), line.text);
    }
    EXPECT_EQ(voiceLineFor("hit_low_1"), std::nullopt);
    EXPECT_EQ(soundFor("hit_low_1", 0.25f), synthesize("hit_low_1", 0.25f));
}

// A 16-bit PCM WAV file of `frames` frames.
std::vector<std::uint8_t> wav(int channels, int rate, int bits, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> b;
    // Writes the low byte first, as WAV requires: put(36, 4) gives the bytes 36, 0, 0, 0.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
    };
    // Two bytes a sample whatever `bits` says; that value goes only into the header, so a test can
    // label a file as 8-bit and see it refused.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    // Format 1 is plain PCM.
    put(1, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    put(static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(static_cast<std::uint32_t>(bits), 2);
    tag("data");
    put(dataBytes, 4);
    // The cast to 16 bits unsigned keeps the bit pattern of a negative sample: -16384 becomes
    // 49152, written as 0x00, 0xC0.
    for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
    return b;
}

TEST(Voice, WavFilesDecodeToMonoAtTheGamesRate) {
    // Stereo at half the rate: the channels are averaged and every frame becomes two.
    const std::vector<std::int16_t> stereo(2 * 1000, 8192);
    std::vector<std::int16_t> mixed;
    // Left is 16384 and right 0, so the average is 8192, and 8192 / 32768 = 0.25. Taking one
    // channel alone would give 0.5 or 0.
    for (int i = 0; i < 1000; ++i) mixed.insert(mixed.end(), {16384, 0});
    const auto decoded = decodeWav(wav(2, kRate / 2, 16, mixed));
    ASSERT_EQ(decoded.size(), 2000u);
    EXPECT_NEAR(decoded[500], 0.25f, 1e-4f);
    EXPECT_EQ(decodeWav(wav(1, kRate, 16, {16384, -16384})), (std::vector<float>{0.5f, -0.5f}));

    EXPECT_TRUE(decodeWav(wav(1, kRate, 8, {1, 2, 3})).empty()) << "only 16-bit samples";
    std::vector<std::uint8_t> text(16, static_cast<std::uint8_t>('x'));
    EXPECT_TRUE(decodeWav(text).empty());
    EXPECT_TRUE(decodeWav({}).empty());
}

class MixerTest : public testing::Test {
protected:
    // The parentheses matter: they make n samples of value v, where braces could be read as a list
    // of two values.
    static Mixer::Samples constant(float v, std::size_t n) { return std::make_shared<const std::vector<float>>(n, v); }
    std::vector<float> mix(int frames) {
        // Two floats a frame, left then right, so frame i starts at index 2 * i. The buffer begins
        // at 99 so that a mixer which added to it, or left part of it unwritten, would be caught.
        std::vector<float> out(static_cast<std::size_t>(2 * frames), 99.0f);
        mixer.mix(out.data(), frames);
        return out;
    }
    Mixer mixer;
};

TEST_F(MixerTest, AVoiceIsHeardOnBothSidesAtItsVolumeUntilItsEnd) {
    // The arguments after the samples are volume, pitch, loop and mute. Here 0.5 * 0.5 gives the
    // 0.25 expected on both sides.
    mixer.start(1, constant(0.5f, 100), 0.5f, 1.0f, false, false);
    const auto out = mix(150);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 98], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 120], 0.0f) << "silent once the sound has ended";
    EXPECT_EQ(mixer.voices(), 0u);
}

TEST_F(MixerTest, PitchLoopAndStopChangeHowLongItPlays) {
    // At pitch 2 the 100 samples last 50 frames, so frame 45 still sounds and frame 55 is silent.
    mixer.start(1, constant(0.4f, 100), 1.0f, 2.0f, false, false);
    auto out = mix(60);
    EXPECT_FLOAT_EQ(out[2 * 45], 0.4f);
    EXPECT_FLOAT_EQ(out[2 * 55], 0.0f) << "twice the pitch, half the length";

    mixer.start(2, constant(0.4f, 100), 1.0f, 1.0f, true, false);
    out = mix(1000);
    EXPECT_FLOAT_EQ(out[2 * 999], 0.4f) << "a loop goes on";
    mixer.stop(2);
    out = mix(10);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    mixer.stop(77);  // a voice that was never there
    EXPECT_EQ(mixer.voices(), 0u);
}

TEST_F(MixerTest, MuteMasterVolumeAndPauseAreHeard) {
    mixer.start(1, constant(0.5f, 1000), 1.0f, 1.0f, false, true);
    EXPECT_FLOAT_EQ(mix(10)[0], 0.0f) << "muted";
    EXPECT_EQ(mixer.voices(), 1u) << "a muted voice plays on";

    mixer.start(2, constant(0.5f, 1000), 1.0f, 1.0f, false, false);
    mixer.setMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(mix(10)[0], 0.25f);
    mixer.setMasterVolume(1.0f);
    mixer.setPaused(true);
    // 2000 frames is longer than either voice, so both would have run out here if a pause only
    // silenced them.
    EXPECT_FLOAT_EQ(mix(2000)[0], 0.0f);
    mixer.setPaused(false);
    // Voice 2 has played 10 of its 1000 frames, so 980 more leave it at 990 and frame 970 still
    // sounds. Voice 1, muted, has played 20 and reaches its end in this same mix.
    EXPECT_FLOAT_EQ(mix(980)[2 * 970], 0.5f) << "a pause keeps the voice's place";

    mixer.start(3, constant(0.9f, 100), 1.0f, 1.0f, false, false);
    mixer.start(4, constant(0.9f, 100), 1.0f, 1.0f, false, false);
    // Voice 2 is still playing: 0.5 + 0.9 + 0.9 = 2.3, which is limited to 1.
    EXPECT_FLOAT_EQ(mix(1)[0], 1.0f) << "loud voices together stay within the card's range";
    mixer.start(4, constant(0.1f, 100), 1.0f, 1.0f, false, false);
    EXPECT_NEAR(mix(1)[0], 1.0f, 1e-6f);
    // The three are voices 2, 3 and 4. The restarted voice 4 has the new, quieter samples, and 0.5
    // + 0.9 + 0.1 = 1.5 is still limited to 1.
    EXPECT_EQ(mixer.voices(), 3u) << "starting a playing voice again restarts it, it does not add one";
}

}  // namespace
