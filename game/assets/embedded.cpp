/*
 * Supplies the global catalog to the one-argument overload, which does the installing.
 */
#include "game/assets/embedded.h"

#include "engine/core/assets.h"

namespace game::assets {

void installEmbedded() { installEmbedded(engine::AssetCatalog::global()); }

}  // namespace game::assets
