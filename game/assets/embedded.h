#pragma once
// The game's data files, built into the program.
namespace engine {
class AssetCatalog;
}

namespace game::assets {

// Adds every file of the game's asset folder to `catalog` (the global one unless told otherwise).
void installEmbedded(engine::AssetCatalog& catalog);
void installEmbedded();

}  // namespace game::assets
