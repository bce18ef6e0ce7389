#pragma once
// Particle effects. The engine keeps only whether an effect is playing and how long it has been;
// the renderer draws the burst from its look, colour, size and elapsed time.
#include "engine/core/object.h"
#include "engine/core/ops.h"

namespace engine {

// What a burst looks like as it plays.
enum class ParticleLook {
    Burst,   // glowing dots flung out from the point and fading
    Sparks,  // hot streaks from a blow landing
    Impact,  // a ring of air thrown out round the point, and a few sparks
    Sweat,   // drops thrown off a body, falling
    Dust,    // a low cloud rolling out over the mat
    Flash,   // a white flash and rays: a combo's finish
    Trail,   // streaks left behind a move in slow motion
};

// Plays only while active and enabled; deactivating or disabling it stops it. With playOnAwake it
// plays each time it becomes active and enabled.
class ParticleSystem : public Component {
public:
    float duration = 1.0f;  // seconds of scaled time
    bool loop = false;
    bool playOnAwake = true;
    vec4 color{1.0f};
    float size = 1.0f;
    ParticleLook look = ParticleLook::Burst;
    // How much the crowd rises while it plays: 0 for a blow, 1 for a combo's finish.
    float excitement = 0.0f;
    Delegate<> played;  // each play, after it has started

    // Starts a burst from its beginning, even over one still playing; nothing while inactive or
    // disabled.
    void play();
    void stop();
    // From play() until `duration` has passed in scaled time, or until stopped; always while a
    // looping effect plays.
    bool isPlaying() const;
    // Scaled seconds since the burst started; 0 when stopped.
    float elapsed() const;
    int playCount() const { return plays_; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    bool playing_ = false;
    double startedAt_ = 0.0;
    int plays_ = 0;
};

}  // namespace engine
