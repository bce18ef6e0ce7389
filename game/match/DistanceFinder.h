/*
 * Declares a component that sizes its object by distance bands, with the limits, sizes and speed
 * as public fields.
 */
#pragma once
#include <cstdint>

#include "engine/core/object.h"
#include "game/common/scene_types.h"

namespace game {

// Scales its own object in steps by its distance from `centre`.
class DistanceFinder : public engine::Component {
public:
    std::int32_t level_no = 1;
    float distance = 0.0f;
    ObjRef centre;
    // Upper limits, tested in this order, so they need to rise: with 5, 10 and 20, a distance of
    // 10 takes zoomValue2.
    float max1 = 0.0f, max2 = 0.0f, max3 = 0.0f;
    engine::vec3 zoomValue1{1.0f}, zoomValue2{1.0f}, zoomValue3{1.0f};
    float speed = 1.0f;
    float movingSpeed = 0.0f;
    float firstmaxMinusvalue = 0.0f;
    bool is_move = false;
    float minivaluetomovingstop = 10.0f;
    float contant = 0.0f;
    float lastleftpostion = 0.0f;
    bool is_used_ownspeed = false;

    void onEnable() override;
    void update() override;
    void dragautomove() {}
    void moveauto() {}
};

}  // namespace game
