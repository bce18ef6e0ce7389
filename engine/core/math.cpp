/*
 * Converts between Euler degrees and quaternions and builds look rotations.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
float wrapDegrees(float d) {
    float r = std::fmod(d, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative angle such as -0.00001 lands at about 360 after the wrap; it is read as 0 to
    // stay below 360.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}
}  // namespace

quat quatFromEuler(vec3 d) {
    const vec3 r = glm::radians(d);
    const quat qx = glm::angleAxis(r.x, kRight);
    const quat qy = glm::angleAxis(r.y, kUp);
    const quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

vec3 eulerFromQuat(quat q) {
    // Rotation = Ry * Rx * Rz; read the angles off the matrix (glm is column-major: m[col][row]).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx), y = 0.0f, z = 0.0f;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x at 90 degrees up or down, y and z turn about the same axis, so z stays 0 and y
        // takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

quat lookRotation(vec3 forward, vec3 up) {
    if (glm::length(forward) < 1e-6f) return quat(1.0f, 0.0f, 0.0f, 0.0f);
    const vec3 f = glm::normalize(forward);
    vec3 u = up;
    // An up along the view direction leaves the roll open, so another is picked: +z when looking
    // up or down.
    if (glm::length(glm::cross(u, f)) < 1e-6f) u = std::fabs(f.y) < 0.9f ? kUp : kForward;
    return glm::quatLookAtLH(f, u);
}

}  // namespace engine
