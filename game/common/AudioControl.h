#pragma once
// A fighter's own sounds, played by its clips' events: getting up, weapon swishes and pain. Each
// plays once where the fighter stands when its kind of sound is switched on.
#include "engine/core/object.h"
#include "engine/sim/animator.h"
#include "engine/sim/audio.h"

namespace game {

class AudioControl : public engine::Component {
public:
    engine::Ref<engine::Animator> anim;  // the fighter's own, taken when it starts
    bool MovementSounds = false;
    engine::AudioClip getupSFX;
    bool WeaponSounds = false;
    engine::AudioClip swishSFX;
    engine::AudioClip swashSFX;
    bool PainSounds = false;
    engine::AudioClip pain1;
    engine::AudioClip pain2;
    engine::AudioClip pain3;

    void start() override;
    const engine::OpTable& operations() const override;

    void SwishSFX();
    void SwashSFX();
    void GetUpSFX();
    void PainSFX1();
    void PainSFX2();
    void PainSFX3();

private:
    void playHere(const engine::AudioClip& clip, float volume = 1.0f);
};

}  // namespace game
