/*
 * Plays the click through the object's audio source, looked up at each press; without one nothing
 * happens.
 */
#include "game/common/ClickSound.h"

namespace game {

const engine::OpTable& ClickSound::operations() const {
    static const engine::OpTable table{engine::op("Click", &ClickSound::Click)};
    return table;
}

void ClickSound::Click() {
    if (auto* source = getComponent<engine::AudioSource>()) source->playOneShot(click);
}

}  // namespace game
