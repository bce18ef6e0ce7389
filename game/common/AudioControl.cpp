/*
 * Plays a fighter's one-shot sounds at the place where it stands. The operations table pairs each
 * sound method with its name, so a clip event can call it; the method checks the switch of its
 * group and hands the clip to playHere.
 */
#include "game/common/AudioControl.h"

namespace game {

const engine::OpTable& AudioControl::operations() const {
    static const engine::OpTable table{
        engine::op("SwishSFX", &AudioControl::SwishSFX), engine::op("SwashSFX", &AudioControl::SwashSFX),
        engine::op("GetUpSFX", &AudioControl::GetUpSFX), engine::op("PainSFX1", &AudioControl::PainSFX1),
        engine::op("PainSFX2", &AudioControl::PainSFX2), engine::op("PainSFX3", &AudioControl::PainSFX3)};
    return table;
}

void AudioControl::start() { anim = getComponent<engine::Animator>(); }

// The volume defaults to 1.0; only GetUpSFX passes its own, 0.8.
void AudioControl::playHere(const engine::AudioClip& clip, float volume) {
    engine::AudioSystem::playClipAtPoint(world(), clip, transform().position(), volume);
}

void AudioControl::SwishSFX() {
    if (WeaponSounds) playHere(swishSFX);
}
void AudioControl::SwashSFX() {
    if (WeaponSounds) playHere(swashSFX);
}
void AudioControl::GetUpSFX() {
    if (MovementSounds) playHere(getupSFX, 0.8f);
}
void AudioControl::PainSFX1() {
    if (PainSounds) playHere(pain1);
}
void AudioControl::PainSFX2() {
    if (PainSounds) playHere(pain2);
}
void AudioControl::PainSFX3() {
    if (PainSounds) playHere(pain3);
}

}  // namespace game
