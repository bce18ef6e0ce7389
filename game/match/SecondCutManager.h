#pragma once
// The dance entrance: the player's wrestler dances by the ring while the opponents' marks walk
// down the entrance way; their path followers' events drive the rig.
#include "game/match/CutSceneManager.h"

namespace game {

class SecondCutManager : public StagedRig {
public:
    static const ShotList& danceShots();

    void start() override;
    void WaitingForOn();
    const engine::OpTable& operations() const override;

protected:
    const ShotList& shots() const override { return danceShots(); }
    void WaitForPlay() override;
};

}  // namespace game
