#pragma once
// Cameras. The renderer draws the scene through the main camera.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, in degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;  // cameras with a higher depth draw over lower ones
    vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

    // The live camera on an active object tagged "MainCamera" (the first such object created);
    // else the first live camera; null when there is none. Looks only at the world's cameras.
    static Camera* main(const World& world);

    // Joins the world's list of cameras. A derived class that overrides it calls this one.
    void awake() override;
};

// The cameras of a world that have been awoken, so that finding the main one is a walk over a
// handful of cameras instead of the whole scene.
class CameraList final : public WorldSystem {
public:
    void add(Camera& camera);
    Camera* main() const;

private:
    mutable std::vector<std::weak_ptr<Camera>> cameras_;
};

}  // namespace engine
