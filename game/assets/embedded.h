#pragma once
// The game's data files, built into the program.
namespace engine {
class AssetCatalog;
}

namespace game::assets {

// Adds every file of the game's asset folder to `catalog` (the global one unless told otherwise).
void installEmbedded(engine::AssetCatalog& catalog);
void installEmbedded();
// Hands the controllers and pose libraries parsed at build time to their readers, which take one
// only for the very text it was parsed from (installEmbedded does it where the build made them).
void installBakedJson();

}  // namespace game::assets
