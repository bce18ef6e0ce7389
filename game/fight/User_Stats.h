#pragma once
// A free fighter's stats: health (full 100), stamina and the state the hit reactions read.
#include "engine/object.h"
#include "game/common/scene_types.h"

namespace game {

class User_Stats : public engine::Component {
public:
    float Health = 100.0f;
    float Stamina = 100.0f;
    bool Alive = true;
    bool Block = false;
    ObjRef Target;   // the opponent's active free fighter
    ObjRef UserCam;  // the fight camera rig
};

}  // namespace game
