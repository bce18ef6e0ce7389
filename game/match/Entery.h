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

// The volume over the ring floor: tells the combo controller which side is inside.
class InsideManager : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

// Scales its own object in steps by its distance from `centre`.
class DistanceFinder : public engine::Component {
public:
    std::int32_t level_no = 1;
    float distance = 0.0f;
    ObjRef centre;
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
