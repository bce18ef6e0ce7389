/*
 * Finds the tagged menu music and applies the stored switches to audio sources. A music object
 * that is found has its source set at once, while a newly made one is left alone and reported as
 * null.
 */
#include "game/menus/menu_music.h"

#include "engine/core/world.h"
#include "engine/sim/audio.h"
#include "game/common/objects.h"
#include "game/state/keys.h"

namespace game {

engine::GameObject* findOrMakeMenuMusic(engine::World& world, const engine::Prefab* musicTemplate) {
    engine::GameObject* found = world.findWithTag("MainMenuSound");
    if (!found) {
        // A null pointer and an empty template both mean that nothing is made.
        if (musicTemplate && *musicTemplate) world.instantiate(*musicTemplate);
        return nullptr;
    }
    if (auto* source = found->getComponent<engine::AudioSource>())
        source->setEnabled(read(world.prefs(), keys::Music) == "On");
    return found;
}

void switchSoundSource(engine::World& world, engine::GameObject* o) {
    if (auto* source = componentOf<engine::AudioSource>(o)) source->setEnabled(read(world.prefs(), keys::Sound) == "On");
}

}  // namespace game
