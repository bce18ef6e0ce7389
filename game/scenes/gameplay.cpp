#include "engine/world.h"
#include "game/scenes/builders.h"

namespace game::scenes {

// The match scene.
void buildGamePlay(engine::World&) {}

}  // namespace game::scenes
