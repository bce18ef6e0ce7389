#pragma once
// The line-up scene: every wrestler side by side, for a player (and a test) to tell them apart.
#include "engine/core/math.h"

namespace engine {
class World;
}

namespace game::scenes {

// Not in the build list: a scene to show, loaded by name.
inline constexpr const char* LineUp = "LineUp";

inline constexpr float kRosterSpacing = 0.92f;    // metres between the roster wrestlers, left to right
inline constexpr float kOpponentSpacing = 1.3f;  // and between the opponents behind
inline constexpr float kOpponentRowZ = 2.6f;
inline constexpr float kRiserHeight = 1.0f;
inline constexpr engine::vec3 kLineUpCamera{0.0f, 2.6f, -7.4f};

void buildLineUp(engine::World& world);
// Where the wearer of outfit `outfit` stands: roster slot i in the front row, left to right (as
// the camera sees it), the opponents E1..E5 on the riser behind.
engine::vec3 lineUpSpot(int outfit);

}  // namespace game::scenes
