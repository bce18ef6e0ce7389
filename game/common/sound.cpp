/*
 * Reads the saved setting at each call, so a change counts from the next sound on; any value but
 * exactly "On" silences effects.
 */
#include "game/common/sound.h"

#include "game/state/keys.h"

namespace game {

bool soundOn(const engine::PrefStore& prefs) { return read(prefs, keys::Sound) == "On"; }

void playSound(engine::World& world, const engine::AudioClip& clip, engine::vec3 position, float volume) {
    if (!clip || !soundOn(world.prefs())) return;
    engine::AudioSystem::playClipAtPoint(world, clip, position, volume);
}

}  // namespace game
