#pragma once
// What the window draws for each of the game's pictures, which it has no images of: the stand-in
// of each picture by the picture's name, as the scene builders and the services name them.
#include <string_view>

#include "engine/sim/look.h"

namespace game::scenes {

// Null for a picture the game does not describe.
const engine::PictureLook* pictureLookFor(std::string_view sprite);

}  // namespace game::scenes
