#pragma once
// What every menu screen does with the surviving menu-music object when it starts: find the
// active one by its tag, or make one from the screen's template when there is none, and switch the
// screen's own sound-effect source by the "Sound" setting.
#include "engine/core/object.h"

namespace game {

// The active music object (tagged "MainMenuSound"), with its audio source switched by "Music";
// null when there was none, in which case a fresh one is made from `musicTemplate` (when set).
engine::GameObject* findOrMakeMenuMusic(engine::World& world, const engine::Prefab* musicTemplate);
// Enables the audio source on `o` exactly when "Sound" is "On".
void switchSoundSource(engine::World& world, engine::GameObject* o);

}  // namespace game
