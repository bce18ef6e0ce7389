#pragma once
// The character screen's preview camera: each click moves it to the next of three preset views,
// in a 1 s position and rotation tween from the previous move's target.
#include <array>

#include "engine/core/object.h"
#include "engine/sim/tween.h"

namespace game {

class CameraManager : public engine::Component {
public:
    struct Preset {
        engine::vec3 position;
        engine::vec3 rotation;  // Euler degrees
    };
    static constexpr std::array<Preset, 3> kPresets{{
        {{-0.06f, 0.44f, -1.01f}, {3.774553f, 0.0f, 0.0f}},
        {{-0.06f, -1.14f, 0.46f}, {0.0f, 16.45f, 0.0f}},
        {{-0.06f, 0.785f, -3.111f}, {13.67376f, 0.0f, 0.0f}},
    }};

    int counter = 0;
    engine::vec3 lastToPos{0.0f};
    engine::vec3 lastToRot{0.0f};
    engine::Ref<engine::TweenPosition> pos;
    engine::Ref<engine::TweenRotation> rot;

    const engine::OpTable& operations() const override;
    void start() override;

    void OnCameraClick();
};

// The same camera presets under the second name scenes know them by.
class CamerasManager : public CameraManager {};

}  // namespace game
