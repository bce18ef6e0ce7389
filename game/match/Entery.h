#pragma once
// The ring edge: a walking wrestler who touches it starts the paired entry. Both wrestlers switch
// to their combo bodies, the one who touched the edge plays the entry and the other walks back to
// the ring centre; once the two bodies are close again the free fight goes on.
#include "engine/core/object.h"
#include "game/common/scene_types.h"

namespace game {

class Entery : public engine::Component {
public:
    bool isComboOnExitPoint = false;  // a sequence is running; further contacts are ignored
    bool playerOnExit = false;
    bool enemyOnExit = false;
    bool enemyCenterTarget = true;   // while false, the player's combo body is re-aimed at `target`
    bool playerCenterTarget = true;  // while false, the opponent's combo body is re-aimed at `target`
    ObjRef targetPosition;
    ObjRef target;  // the ring centre

    void start() override;
    void onCollisionEnter(const engine::Collision& collision) override;

    void EntryForPlayer();
    void EntryForEnemy();
    void TargetFinder();
    void DelayForHammerRegain();

    const engine::OpTable& operations() const override;

private:
    void begin(bool playerTouched);
};

}  // namespace game
