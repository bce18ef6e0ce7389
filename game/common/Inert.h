#pragma once
// Components that scenes and clip events name but that do (almost) nothing, and the diagnostic
// `Test`, which logs the blend shapes of the skinned meshes under its object.
#include <string>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace game {

// The target of fighter clips' sound events; the sounds themselves are the fighter's own.
class SoundEffect : public engine::Component {
public:
    const engine::OpTable& operations() const override;
    void soundEffects() {}
};

class FPSParticleSystemScaler : public engine::Component {
public:
    float particlesScale = 1.0f;

    void start() override { oldScale = particlesScale; }

private:
    float oldScale = 0.0f;
};

class SimulateDeltatTime : public engine::Component {
public:
    void awake() override;
    void start() override;
    void update() override;

    float lastRealTime() const { return lastTime; }

private:
    float lastTime = 0.0f;
    engine::Ref<engine::Slider> ps;
};

class Test : public engine::Component {
public:
    void start() override;
    // The listing it logs: each skinned mesh's name on a line, then its blend shapes indented.
    std::string blendShapeListing();
};

}  // namespace game
