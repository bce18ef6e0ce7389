#pragma once
// The match's line-up keeper, as far as the fight needs it now: the touch controls it shows, and
// the call that brings in the opponents' partner once the lead opponent is worn down on a tag-team
// level. (The line-up itself and its portraits come with the line-up screens.)
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "game/common/scene_types.h"

namespace game {

class LevelSelections : public engine::Component {
public:
    static inline engine::WorldLocal<engine::Ref<LevelSelections>> levelSelection_Instance;

    ObjRef mobileController;  // the touch controls
    ObjRef partnerCall;       // the partner-call button, offered on tag-team levels only
    bool enableUpdate = false;
    bool enemyIsCalled = false;

    void onEnable() override;
    void start() override;
    void update() override;
    void EnableUpdate();

    const engine::OpTable& operations() const override;
};

}  // namespace game
