#pragma once
// A third-person orbit camera: follows its focus loosely within a slack radius, swings round
// behind the focus when it moves, keeps its pitch within limits and pulls in when scenery blocks
// the view. It runs after the frame's other work.
#include "engine/core/object.h"
#include "engine/sim/physics.h"
#include "game/common/scene_types.h"

namespace engine {
class Camera;
}

namespace game {

class OrbitCamera : public engine::Component {
public:
    ObjRef focus;
    float distance = 5.0f;
    float focusRadius = 5.0f;
    float focusCentering = 0.5f;  // fraction of the slack removed per second
    float rotationSpeed = 90.0f;  // degrees per second of automatic alignment
    float minVerticalAngle = -45.0f, maxVerticalAngle = 45.0f;
    float alignDelay = 5.0f;
    float alignSmoothRange = 45.0f;
    int obstructionMask = engine::kAllLayers;
    float aspect = 16.0f / 9.0f;  // of the picture the camera fills

    void start() override;
    void lateUpdate() override;

    engine::vec3 focusPointNow() const { return focusPoint; }
    engine::vec2 angles() const { return orbitAngles; }
    void setAngles(engine::vec2 pitchYaw) { orbitAngles = pitchYaw; }

private:
    void updateFocusPoint();
    bool automaticRotation();

    engine::Ref<engine::Camera> regularCamera;
    engine::vec3 focusPoint{0.0f}, previousFocusPoint{0.0f};
    engine::vec2 orbitAngles{45.0f, 0.0f};
    float lastManualRotationTime = 0.0f;
};

}  // namespace game
