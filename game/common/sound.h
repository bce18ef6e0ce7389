#pragma once
// Sound effects play only while the "Sound" setting holds "On".
#include "engine/sim/audio.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace game {

bool soundOn(const engine::PrefStore& prefs);

// Plays `clip` at `position` when sound effects are on and the clip is set.
void playSound(engine::World& world, const engine::AudioClip& clip, engine::vec3 position, float volume);

}  // namespace game
