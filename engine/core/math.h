#pragma once
// Vectors and rotations. The game's frame is left-handed, y up, z forward; Euler angles are degrees
// applied z first, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

inline constexpr vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr vec3 kRight{1.0f, 0.0f, 0.0f};

quat quatFromEuler(vec3 degrees);
// Angles in [0, 360), the same convention quatFromEuler takes.
vec3 eulerFromQuat(quat q);
// The rotation that turns +z to `forward` with +y as close to `up` as it can; identity for a zero
// direction.
quat lookRotation(vec3 forward, vec3 up = kUp);

}  // namespace engine
