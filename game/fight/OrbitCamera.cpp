/*
 * Places the camera each frame in three steps: the focus point is dragged after the target, the
 * yaw may turn towards the direction that point moved in, and the camera is set back along its
 * view and pulled in if a box cast hits something. The order matters, because the turn is measured
 * from the focus point's last movement and the cast needs the final rotation. Pitch and yaw live
 * in orbitAngles, in degrees.
 */
#include "game/fight/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/sim/camera.h"

namespace game {

namespace {

// The shortest signed turn from `from` to `to`, in degrees.
float deltaAngle(float from, float to) {
    // From 350 to 10 the remainder is -340, which becomes a turn of +20 across zero.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// The result is not wrapped: 350 towards 10 can end at 370, which lateUpdate brings back to 10.
float moveTowardsAngle(float current, float target, float maxDelta) {
    const float d = deltaAngle(current, target);
    if (std::abs(d) <= maxDelta) return current + d;
    return current + (d > 0.0f ? maxDelta : -maxDelta);
}

}  // namespace

void OrbitCamera::start() {
    regularCamera = getComponent<engine::Camera>();
    if (focus) focusPoint = focus->transform().position();
    // std::clamp needs its lower bound not to exceed the upper one, so crossed limits collapse to
    // the minimum.
    if (minVerticalAngle > maxVerticalAngle) maxVerticalAngle = minVerticalAngle;
    transform().setLocalEulerAngles({orbitAngles.x, orbitAngles.y, 0.0f});
}

void OrbitCamera::updateFocusPoint() {
    previousFocusPoint = focusPoint;
    if (!focus) return;
    const engine::vec3 target = focus->transform().position();
    if (focusRadius > 0.0f) {
        const float d = glm::distance(target, focusPoint);
        float t = 1.0f;
        // t is the share of the gap that is kept. With a centering of 0.5 it is 0.5 after one
        // second and about 0.71 after half a second, so the pace does not depend on the frame
        // rate.
        if (d > 0.01f && focusCentering > 0.0f) t = std::pow(1.0f - focusCentering, time().unscaledDeltaTime);
        // The slack is a hard limit: with a radius of 5 and a gap of 8, at most 0.625 of the gap
        // is kept, which leaves 5.
        if (d > focusRadius) t = std::min(t, focusRadius / d);
        focusPoint = target + (focusPoint - target) * t;
    } else {
        focusPoint = target;
    }
}

bool OrbitCamera::automaticRotation() {
    if (static_cast<float>(time().unscaledTime) - lastManualRotationTime < alignDelay) return false;
    const engine::vec2 m{focusPoint.x - previousFocusPoint.x, focusPoint.z - previousFocusPoint.z};
    const float moved = glm::dot(m, m);
    if (moved < 0.0001f) return false;
    const float length = std::sqrt(moved);
    // Yaw 0 is +z and 90 is +x. acos covers only 0 to 180, so a move towards -x gives 90 and is
    // mirrored to 270 below.
    float heading = std::acos(std::clamp(m.y / length, -1.0f, 1.0f)) * 57.29578f;
    if (m.x < 0.0f) heading = 360.0f - heading;
    const float delta = std::abs(deltaAngle(orbitAngles.y, heading));
    // moved is a squared length, so small steps turn the camera more slowly: a move of 0.1 in a
    // 0.016 second frame allows 0.9 degrees instead of 1.44.
    float change = rotationSpeed * std::min(time().unscaledDeltaTime, moved);
    // The turn slows near alignment and also near the exact opposite, when the focus comes towards
    // the camera. With a range of 45, a difference of 9 or of 171 leaves a fifth of the speed.
    if (delta < alignSmoothRange)
        change *= delta / alignSmoothRange;
    else if (180.0f - delta < alignSmoothRange)
        change *= (180.0f - delta) / alignSmoothRange;
    orbitAngles.y = moveTowardsAngle(orbitAngles.y, heading, change);
    return true;
}

void OrbitCamera::lateUpdate() {
    updateFocusPoint();
    // Without an automatic turn the current rotation is kept, so angles given to setAngles show
    // only once a turn happens.
    engine::quat lookRotation = transform().localRotation();
    if (automaticRotation()) {
        orbitAngles.x = std::clamp(orbitAngles.x, minVerticalAngle, maxVerticalAngle);
        if (orbitAngles.y < 0.0f) orbitAngles.y += 360.0f;
        else if (orbitAngles.y >= 360.0f) orbitAngles.y -= 360.0f;
        lookRotation = engine::quatFromEuler({orbitAngles.x, orbitAngles.y, 0.0f});
    }
    const engine::vec3 direction = lookRotation * engine::kForward;
    engine::vec3 lookPosition = focusPoint - direction * distance;

    // Pull in in front of whatever stands between the focus and the camera's near plane.
    const engine::Camera* cam = regularCamera.get();
    if (cam && focus) {
        const float nearClip = cam->nearClipPlane;
        const engine::vec3 rectOffset = direction * nearClip;
        engine::vec3 rectPosition = lookPosition + rectOffset;
        // The cast starts at the target itself, not at the trailing focus point, so the target
        // stays in view even when the two are apart.
        const engine::vec3 castFrom = focus->transform().position();
        const engine::vec3 castLine = rectPosition - castFrom;
        const float castDistance = glm::length(castLine);
        // Half the near plane's height: a near distance of 0.3 and a field of view of 60 give
        // about 0.17.
        const float h = nearClip * std::tan(cam->fieldOfView * 0.008726646f);
        // The near plane as a thin slab: a box of no depth would never advance.
        const engine::vec3 halfExtents{h * aspect, h, 0.005f};
        engine::RaycastHit hit;
        if (castDistance > 1e-5f) {
            const engine::vec3 castDirection = castLine / castDistance;
            if (engine::physics::boxCast(world(), castFrom, halfExtents, castDirection, lookRotation, castDistance, hit,
                                obstructionMask)) {
                rectPosition = castFrom + castDirection * hit.distance;
                // The hit places the near plane, so the camera itself goes back by the near
                // distance.
                lookPosition = rectPosition - rectOffset;
            }
        }
    }
    transform().setPosition(lookPosition);
    transform().setRotation(lookRotation);
}

}  // namespace game
