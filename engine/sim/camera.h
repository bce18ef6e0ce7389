#pragma once
// Cameras. The renderer draws the scene through the main camera.
#include "engine/core/object.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, in degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;  // cameras with a higher depth draw over lower ones
    vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

    // The live camera on an active object tagged "MainCamera" (the first such object created);
    // else the first live camera; null when there is none.
    static Camera* main(const World& world);
};

}  // namespace engine
