#pragma once
// The caption under the wrestler on show in the character screen: who it is and whether it is
// the player's, or what it costs.
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace game {

class RosterCaption : public engine::Component {
public:
    engine::Ref<engine::Text> title;   // "WRESTLER 4"
    engine::Ref<engine::Text> status;  // "READY TO FIGHT" or "LOCKED - 2500 COINS"

    void update() override;
};

}  // namespace game
