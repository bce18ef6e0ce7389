#pragma once
// The click of a menu's buttons, played through the audio source on its object: the screen switches
// that source off while "Sound" is "Off", and a switched-off source plays nothing.
#include "engine/core/object.h"
#include "engine/sim/audio.h"

namespace game {

class ClickSound : public engine::Component {
public:
    engine::AudioClip click{"ui_click", 0.08f};

    const engine::OpTable& operations() const override;

    void Click();
};

}  // namespace game
