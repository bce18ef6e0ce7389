#pragma once
// Sound. Clips are named assets with a length; sources play them, play one-shots over them, or the
// world plays a clip at a point. The engine makes no sound itself: it hands every play to the
// world's AudioSink (a recording one in tests, the window's mixer in a window, nothing by default)
// and keeps the playing state itself, in scaled time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0.0f;  // seconds at pitch 1
    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

enum class AudioPlayKind { Play, OneShot, AtPoint };

// One playback handed to the sink.
struct AudioPlay {
    std::uint64_t voice = 0;  // names the playback in AudioSink::stop
    AudioPlayKind kind = AudioPlayKind::Play;
    AudioClip clip;
    float volume = 1.0f;  // the source's volume times the one-shot's, before the master volume
    float pitch = 1.0f;
    bool loop = false;
    bool muted = false;  // plays on, silently
    vec3 position{0.0f};
    double time = 0.0;          // scaled world time when it started
    double unscaledTime = 0.0;
    Ref<GameObject> source;  // empty for a clip played at a point
    std::string sourceName;
};

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void play(const AudioPlay& play) = 0;
    // A playback stopped before its end (its source was stopped, disabled or destroyed).
    virtual void stop(std::uint64_t /*voice*/) {}
    virtual void setMasterVolume(float /*volume*/) {}
    virtual void setPaused(bool /*paused*/) {}
};

class NullAudioSink final : public AudioSink {
public:
    void play(const AudioPlay&) override {}
};

// Keeps everything it is told; for tests and the headless transcript.
class RecordingAudioSink final : public AudioSink {
public:
    std::vector<AudioPlay> plays;
    std::vector<std::uint64_t> stops;
    float masterVolume = 1.0f;
    bool paused = false;

    void play(const AudioPlay& p) override { plays.push_back(p); }
    void stop(std::uint64_t voice) override { stops.push_back(voice); }
    void setMasterVolume(float v) override { masterVolume = v; }
    void setPaused(bool p) override { paused = p; }
    // How many plays of the clip of that name it has seen.
    int count(std::string_view clip) const;
};

class AudioSystem : public WorldSystem {
public:
    // A null sink stands for no sink.
    void setSink(std::shared_ptr<AudioSink> sink);
    AudioSink& sink() { return *sink_; }

    float masterVolume() const { return master_; }
    // Kept within 0..1; the sink hears of it.
    void setMasterVolume(float volume);
    bool paused() const { return paused_; }
    // While paused, playbacks keep their place: their remaining time does not run down.
    void setPaused(bool paused);

    // Plays `clip` once at a world position, owned by no source; nothing for an empty clip.
    static void playClipAtPoint(World& world, const AudioClip& clip, vec3 position, float volume = 1.0f);

    // ---- used by the sources
    // Hands the play to the sink and keeps it until its length has passed in scaled time (never,
    // when looping); returns its voice.
    std::uint64_t start(World& world, AudioPlay play, const Component* owner);
    bool playing(const World& world, std::uint64_t voice) const;
    void stopVoice(std::uint64_t voice);
    void stopAllOf(const Component* owner);

    void animate(World& world, float dt) override;

private:
    struct Voice {
        const Component* owner = nullptr;
        double ends = 0.0;
        bool loop = false;
    };
    std::shared_ptr<AudioSink> sink_ = std::make_shared<NullAudioSink>();
    std::unordered_map<std::uint64_t, Voice> voices_;
    std::uint64_t lastVoice_ = 0;
    float master_ = 1.0f;
    bool paused_ = false;
};

// Plays clips from its object's position. It plays only while it is active and enabled (a disabled
// source is how a muted sound setting silences the game); stopping, disabling or destroying it
// stops its playbacks, one-shots included. With playOnAwake it plays its clip each time it
// becomes active and enabled.
class AudioSource : public Component {
public:
    AudioClip clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // a higher pitch ends sooner
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;

    // Plays `clip` from its start, cutting off its own earlier play; nothing for an empty clip.
    void play();
    // Plays `other` once over whatever is playing; `clip`, `loop` and isPlaying are not touched.
    void playOneShot(const AudioClip& other, float volumeScale = 1.0f);
    void stop();
    // True from play() until the clip's length (over the pitch) has passed in scaled time, or
    // until stopped; always while a looping play goes on.
    bool isPlaying() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    AudioPlay makePlay(AudioPlayKind kind, const AudioClip& what, float volumeScale, bool looping) const;
    std::uint64_t voice_ = 0;
};

}  // namespace engine
