// Audio sources, one-shots and clips at a point, as the sink hears them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/sim/audio.h"
#include "tests/support/world_fixture.h"

using engine::AudioClip;
using engine::AudioPlayKind;
using engine::AudioSource;
using engine::AudioSystem;
using engine::RecordingAudioSink;
using engine::vec3;
using testing_support::WorldTest;

namespace {

// Plays sounds through AudioSource and AudioSystem in a stepped world, then checks both what the
// source says of itself and what reached a recording sink. The fixture installs the sink before
// any test body runs, so a clip that plays on awake is recorded too. Tests build a source, let
// frames or seconds pass, and read the sink's plays and stops in the order they arrived. The
// table-driven suite runs on the same fixture.
class AudioTest : public WorldTest {
protected:
    AudioTest() { world->system<AudioSystem>().setSink(sink); }
    // Built as scene data is: the fields are set before the source wakes.
    AudioSource* source(const char* name, AudioClip clip = {}, bool playOnAwake = false) {
        AudioSource* s = nullptr;
        world->build([&] {
            s = world->createObject(name)->addComponent<AudioSource>();
            s->playOnAwake = playOnAwake;
            s->clip = std::move(clip);
        });
        return s;
    }
    // Member initialisers run before the constructor's body, so setSink there already gets a real
    // sink. The fixture keeps its own pointer to read the records back.
    std::shared_ptr<RecordingAudioSink> sink = std::make_shared<RecordingAudioSink>();
};

// The expected length in real time is the clip length divided by pitch times time scale. A 1 s
// clip at time scale 0.5 lasts 2 s, so it is checked at 1.9 and 2.05; at pitch 2 it lasts 0.5 s,
// checked at 0.45 and 0.55. Unless stoppedAt is negative it must be later than stillPlayingAt.
struct PlayingCase {
    const char* name;
    float pitch;
    float timeScale;
    bool loop;
    double stillPlayingAt;  // seconds of real time after play()
    double stoppedAt;       // below 0: still playing 5 s later
};

class AudioPlayingTest : public AudioTest, public testing::WithParamInterface<PlayingCase> {};

TEST_P(AudioPlayingTest, SourcePlaysForTheClipLengthInScaledTime) {
    const PlayingCase& c = GetParam();
    AudioSource* s = source("music", {"MainTheme", 1.0f});
    s->pitch = c.pitch;
    s->loop = c.loop;
    world->time().timeScale = c.timeScale;
    EXPECT_FALSE(s->isPlaying());
    s->play();
    EXPECT_TRUE(s->isPlaying());
    seconds(c.stillPlayingAt);
    EXPECT_TRUE(s->isPlaying());
    if (c.stoppedAt < 0.0) {
        seconds(5.0);
        EXPECT_TRUE(s->isPlaying());
    } else {
        // Both times count from play(), so only the difference is still to run: 2.05 - 1.9 = 0.15
        // s in the slow-motion case.
        seconds(c.stoppedAt - c.stillPlayingAt);
        EXPECT_FALSE(s->isPlaying());
    }
    // One record even for the looping clip, which by now has run 8 s over a 1 s length: going
    // round again is not a new play to the sink.
    ASSERT_EQ(sink->plays.size(), 1u);
    EXPECT_EQ(sink->plays[0].kind, AudioPlayKind::Play);
    EXPECT_EQ(sink->plays[0].loop, c.loop);
    EXPECT_FLOAT_EQ(sink->plays[0].pitch, c.pitch);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, AudioPlayingTest,
                         testing::Values(PlayingCase{"AtPitchOne", 1.0f, 1.0f, false, 0.9, 1.05},
                                         PlayingCase{"SlowMotionStretchesIt", 1.0f, 0.5f, false, 1.9, 2.05},
                                         PlayingCase{"HigherPitchEndsSooner", 2.0f, 1.0f, false, 0.45, 0.55},
                                         PlayingCase{"TimeScaleZeroHoldsIt", 1.0f, 0.0f, false, 3.0, -1.0},
                                         PlayingCase{"LoopingNeverEnds", 1.0f, 1.0f, true, 3.0, -1.0}),
                         [](const testing::TestParamInfo<PlayingCase>& p) { return p.param.name; });

TEST_F(AudioTest, OneShotsAndClipsAtAPointReachTheSinkWithVolumeAndPosition) {
    AudioSource* s = source("fighter", {"Footsteps", 2.0f});
    s->transform().setPosition({1.0f, 2.0f, 3.0f});
    s->volume = 0.5f;
    frames(3);
    s->playOneShot({"HardHitBoom", 0.4f}, 0.6f);
    AudioSystem::playClipAtPoint(*world, {"HitSFXlow", 0.3f}, {4.0f, 0.0f, -2.0f}, 0.7f);
    AudioSystem::playClipAtPoint(*world, {}, {0.0f, 0.0f, 0.0f});  // no clip: nothing

    ASSERT_EQ(sink->plays.size(), 2u);
    const auto& shot = sink->plays[0];
    EXPECT_EQ(shot.kind, AudioPlayKind::OneShot);
    EXPECT_EQ(shot.clip.name, "HardHitBoom");
    // The one-shot's own 0.6 is scaled by the source's volume: 0.6 * 0.5 = 0.3. The clip at a
    // point has no source, so its 0.7 arrives unchanged.
    EXPECT_FLOAT_EQ(shot.volume, 0.3f);
    EXPECT_EQ(shot.position, vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(shot.sourceName, "fighter");
    EXPECT_EQ(shot.source.get(), &s->gameObject());
    // Three frames ran before the shot, at 60 frames a second: 0.05 s.
    EXPECT_NEAR(shot.time, 3.0 / 60.0, 1e-9);
    const auto& point = sink->plays[1];
    EXPECT_EQ(point.kind, AudioPlayKind::AtPoint);
    EXPECT_EQ(point.clip.name, "HitSFXlow");
    EXPECT_FLOAT_EQ(point.volume, 0.7f);
    EXPECT_EQ(point.position, vec3(4.0f, 0.0f, -2.0f));
    EXPECT_TRUE(point.source.empty());
    EXPECT_NE(shot.voice, point.voice);

    EXPECT_FALSE(s->isPlaying()) << "a one-shot is not the source's own play";
    EXPECT_EQ(s->clip.name, "Footsteps");
}

TEST_F(AudioTest, DisabledSourceIsSilentAndEnablingPlaysItsClipOnAwake) {
    AudioSource* music = source("music", {"MenuMusic", 60.0f}, true);
    ASSERT_EQ(sink->count("MenuMusic"), 1) << "it plays on awake";
    // Copied out, since later plays are added to the same list and back() would then name another
    // voice.
    const auto firstVoice = sink->plays.back().voice;
    music->setEnabled(false);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_THAT(sink->stops, testing::ElementsAre(firstVoice));

    // The sound setting is off: the effects source is disabled, and plays nothing.
    music->play();
    music->playOneShot({"Click", 0.1f});
    EXPECT_EQ(sink->plays.size(), 1u);

    music->setEnabled(true);
    // Enabling starts the clip again because playOnAwake is set, taking the count from 1 to 2.
    EXPECT_EQ(sink->count("MenuMusic"), 2);
    EXPECT_TRUE(music->isPlaying());
    music->playOneShot({"Click", 0.1f});
    music->gameObject().setActive(false);
    EXPECT_FALSE(music->isPlaying());
    // The first stop came from disabling the source; deactivating its object adds two more, the
    // restarted music and the click, as no time has passed for either to end.
    EXPECT_EQ(sink->stops.size(), 3u) << "the music and the one-shot over it";
}

TEST_F(AudioTest, PlayAgainRestartsAndStopOrDestroyEndsEveryVoice) {
    AudioSource* s = source("sound", {"Counter", 1.0f});
    s->play();
    seconds(0.6);
    s->play();
    seconds(0.6);
    // 1.2 s after the first play a 1 s clip would be over; it still plays because the second play
    // is only 0.6 s in.
    EXPECT_TRUE(s->isPlaying()) << "the second play started the clip over";
    EXPECT_THAT(sink->stops, testing::ElementsAre(sink->plays[0].voice));
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    s->playOneShot({"Bell", 3.0f});
    world->destroy(&s->gameObject());
    // The stop is looked for after a frame has run, so the destroy has been carried out. The bell
    // lasts 3 s and cannot have ended by itself.
    frames(1);
    // One stop each for the restarted play, the stop() call and the destroyed object's bell.
    EXPECT_EQ(sink->stops.size(), 3u);
    EXPECT_EQ(sink->stops.back(), sink->plays.back().voice);
}

TEST_F(AudioTest, MasterVolumeAndPauseReachTheSinkAndPauseHoldsPlayback) {
    AudioSystem& system = world->system<AudioSystem>();
    system.setMasterVolume(1.5f);
    // Volumes above 1 are clamped to 1.
    EXPECT_FLOAT_EQ(system.masterVolume(), 1.0f);
    system.setMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(sink->masterVolume, 0.25f);

    AudioSource* s = source("music", {"Theme", 1.0f});
    s->play();
    seconds(0.5);
    system.setPaused(true);
    EXPECT_TRUE(sink->paused);
    seconds(2.0);
    EXPECT_TRUE(s->isPlaying());
    system.setPaused(false);
    // The 2 s spent paused do not count: 0.5 + 0.4 = 0.9 s played, still inside the 1 s clip, and
    // the next 0.2 s pass its end.
    seconds(0.4);
    EXPECT_TRUE(s->isPlaying());
    seconds(0.2);
    EXPECT_FALSE(s->isPlaying());

    // A sink installed later hears the current settings.
    auto later = std::make_shared<RecordingAudioSink>();
    system.setSink(later);
    EXPECT_FLOAT_EQ(later->masterVolume, 0.25f);
}

}  // namespace
