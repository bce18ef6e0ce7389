#include "engine/world.h"
#include "game/scenes/builders.h"

namespace game::scenes {

// The surviving ad manager and remote-configuration start-up object.
void buildAdsinitialization(engine::World&) {}

}  // namespace game::scenes
