/*
 * Tracks each playback as a numbered voice with an end in scaled world time, while the sink does
 * the sounding. Sources and playClipAtPoint fill in an AudioPlay and pass it to start, which
 * numbers it, files it and hands it to the sink. animate later drops the voices that have run out
 * without telling the sink; stopping one early does tell it. Numbers begin at 1, so a source holds
 * 0 when it has no play to ask about.
 */
#include "engine/sim/audio.h"

#include <algorithm>
#include <cmath>

namespace engine {

int RecordingAudioSink::count(std::string_view clip) const {
    return static_cast<int>(std::count_if(plays.begin(), plays.end(), [&](const AudioPlay& p) { return p.clip.name == clip; }));
}

// ---------------------------------------------------------------- system

void AudioSystem::setSink(std::shared_ptr<AudioSink> sink) {
    // Never left null, so the other methods call the sink unchecked. A new sink gets the current
    // volume and pause state, but not the voices already running.
    sink_ = sink ? std::move(sink) : std::make_shared<NullAudioSink>();
    sink_->setMasterVolume(master_);
    sink_->setPaused(paused_);
}

void AudioSystem::setMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    sink_->setMasterVolume(master_);
}

void AudioSystem::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    sink_->setPaused(paused_);
}

void AudioSystem::playClipAtPoint(World& world, const AudioClip& clip, vec3 position, float volume) {
    if (!clip) return;
    AudioPlay p;
    p.kind = AudioPlayKind::AtPoint;
    p.clip = clip;
    p.volume = std::clamp(volume, 0.0f, 1.0f);
    p.position = position;
    world.system<AudioSystem>().start(world, std::move(p), nullptr);
}

std::uint64_t AudioSystem::start(World& world, AudioPlay play, const Component* owner) {
    play.voice = ++lastVoice_;
    play.time = world.time().time;
    play.unscaledTime = world.time().unscaledTime;
    // The floor keeps a pitch of 0 from dividing by zero, and the sign is ignored: a 2 second clip
    // lasts 4 seconds at pitch 0.5 and 1 second at pitch -2.
    const float speed = std::max(std::abs(play.pitch), 1e-3f);
    voices_[play.voice] = Voice{owner, play.time + static_cast<double>(play.clip.length / speed), play.loop};
    sink_->play(play);
    return play.voice;
}

bool AudioSystem::playing(const World& world, std::uint64_t voice) const {
    const auto it = voices_.find(voice);
    return it != voices_.end() && (it->second.loop || world.time().time + kTimeSlack < it->second.ends);
}

void AudioSystem::stopVoice(std::uint64_t voice) {
    if (voices_.erase(voice) > 0) sink_->stop(voice);
}

void AudioSystem::stopAllOf(const Component* owner) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, v] : voices_)
        if (v.owner == owner) ids.push_back(id);
    // The map has no fixed order; sorting makes the sink hear the stops in the order the voices
    // started.
    std::sort(ids.begin(), ids.end());
    for (auto id : ids) stopVoice(id);
}

void AudioSystem::animate(World& world, float dt) {
    const double now = world.time().time;
    for (auto it = voices_.begin(); it != voices_.end();) {
        // Moves the end along before the test below, so a paused voice does not expire.
        if (paused_) it->second.ends += dt;
        if (!it->second.loop && now + kTimeSlack >= it->second.ends)
            it = voices_.erase(it);
        else
            ++it;
    }
}

// ---------------------------------------------------------------- source

AudioPlay AudioSource::makePlay(AudioPlayKind kind, const AudioClip& what, float volumeScale, bool looping) const {
    AudioPlay p;
    p.kind = kind;
    p.clip = what;
    // The scale has no upper limit: volume 0.5 with scale 3 gives 1.5.
    p.volume = std::clamp(volume, 0.0f, 1.0f) * std::max(volumeScale, 0.0f);
    p.pitch = pitch;
    p.loop = looping;
    p.muted = mute;
    p.position = transform().position();
    p.source = Ref<GameObject>(&gameObject());
    p.sourceName = name();
    return p;
}

void AudioSource::play() {
    if (!clip || !isActiveAndEnabled() || destroying()) return;
    AudioSystem& audio = world().system<AudioSystem>();
    if (voice_) audio.stopVoice(voice_);
    voice_ = audio.start(world(), makePlay(AudioPlayKind::Play, clip, 1.0f, loop), this);
}

void AudioSource::playOneShot(const AudioClip& other, float volumeScale) {
    if (!other || !isActiveAndEnabled() || destroying()) return;
    // voice_ stays as it is, but passing this as owner lets stop() find the one-shot.
    world().system<AudioSystem>().start(world(), makePlay(AudioPlayKind::OneShot, other, volumeScale, false), this);
}

void AudioSource::stop() {
    voice_ = 0;
    world().system<AudioSystem>().stopAllOf(this);
}

bool AudioSource::isPlaying() const { return voice_ && world().system<AudioSystem>().playing(world(), voice_); }

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace engine
