/*
 * Gives the per-world reference to the overlays' holder its storage.
 */
#include "game/services/AdBreaks.h"

namespace game {

engine::WorldLocal<engine::Ref<AdBreaks>> AdBreaks::instance;

}  // namespace game
