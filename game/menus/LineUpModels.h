#pragma once
// The line-up panel's stage: the wrestlers of the coming match standing in a row, the player's
// side on the left (with the partner on a tag-team level), the opponents on the right (both of
// them in a tag-team or a two-on-one match), from the line-up stored as the panel opens.
#include "engine/core/object.h"
#include "game/common/scene_types.h"

namespace game {

class LineUpModels : public engine::Component {
public:
    ObjArray Player;  // per roster wrestler
    ObjArray Enemy;   // per opponent, named like its key
    ObjRef playerSpot, partnerSpot, enemySpot, secondEnemySpot;

    void onEnable() override;
};

}  // namespace game
