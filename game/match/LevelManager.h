#pragma once
// Switches on the wrestlers of this match from the stored line-up and holds their indices: every
// fight component addresses the player and the opponent through them.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "game/common/scene_types.h"

namespace game {

class LevelManager : public engine::Component {
public:
    // Per roster wrestler (player's side) and per opponent; arrays of one side are parallel.
    ObjArray playerSelector;
    ObjArray players;
    ObjArray comboPlayers;
    ObjArray enemySelector;  // object names are the opponent keys
    ObjArray enemy;
    ObjArray comboEnemy;
    ObjArray s_Player;
    ObjArray s_Enemy;        // object names are the opponent keys
    ObjArray enemy_InGamePlay;
    ObjArray comboE_InGamePlay;
    ObjArray selectorE_InGamePlay;
    std::int32_t tempValue1st = 0;
    std::int32_t tempValue2nd = 0;
    float distancefor1 = 0.0f;
    float distancefor2 = 0.0f;
    ObjRef E_InGamePlayPos;
    bool isTwoEnemy = false;
    ObjArray ExtraPositions;

    static inline engine::WorldLocal<engine::Ref<LevelManager>> level_Manager;

    std::int32_t playerRand = 0;
    std::int32_t enemyRand_1 = 0;
    std::int32_t enemyRand_2 = 0;
    std::int32_t s_playerRand = 0;
    std::int32_t s_enemyRand = 0;

    // The bodies in the ring now, from the current slots; null without a level set-up or when the
    // slot is off its array.
    static engine::GameObject* activePlayer() { return slot(&LevelManager::players, &LevelManager::playerRand); }
    static engine::GameObject* activeEnemy() { return slot(&LevelManager::enemy, &LevelManager::enemyRand_1); }
    static engine::GameObject* activeComboPlayer() {
        return slot(&LevelManager::comboPlayers, &LevelManager::playerRand);
    }
    static engine::GameObject* activeComboEnemy() {
        return slot(&LevelManager::comboEnemy, &LevelManager::enemyRand_1);
    }

    void onEnable() override;
    void start() override;
    void StartAfterWait2();
    void StartAfterWait1();

    const engine::OpTable& operations() const override;

private:
    static engine::GameObject* slot(ObjArray LevelManager::*array, std::int32_t LevelManager::*index) {
        const LevelManager* lm = level_Manager.get();
        return lm ? at(lm->*array, lm->*index) : nullptr;
    }
};

}  // namespace game
