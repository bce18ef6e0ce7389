/*
 * A burst is a flag and a start time, compared with the clock when asked, so playing_ stays set
 * after one runs out.
 */
#include "engine/sim/particles.h"

#include "engine/core/world.h"

namespace engine {

void ParticleSystem::play() {
    if (!isActiveAndEnabled() || destroying()) return;
    playing_ = true;
    startedAt_ = time().time;
    ++plays_;
    // Last, so listeners see the new start time and count.
    played.invoke();
}

void ParticleSystem::stop() { playing_ = false; }

bool ParticleSystem::isPlaying() const {
    // Started at 5 with duration 1, it turns false at 6 less kTimeSlack.
    return playing_ && (loop || time().time - startedAt_ + kTimeSlack < static_cast<double>(duration));
}

float ParticleSystem::elapsed() const { return playing_ ? static_cast<float>(time().time - startedAt_) : 0.0f; }

void ParticleSystem::onEnable() {
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() { stop(); }

}  // namespace engine
