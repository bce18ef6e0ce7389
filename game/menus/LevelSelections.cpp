#include "game/menus/LevelSelections.h"

#include "engine/core/world.h"
#include "game/common/objects.h"
#include "game/fight/ComboManager.h"
#include "game/fight/User_Stats.h"
#include "game/match/LevelManager.h"
#include "game/state/keys.h"

namespace game {

const engine::OpTable& LevelSelections::operations() const {
    static const engine::OpTable table{{engine::op("EnableUpdate", &LevelSelections::EnableUpdate)},
                                       &Component::operations()};
    return table;
}

void LevelSelections::onEnable() {
    if (!levelSelection_Instance) levelSelection_Instance = this;
}

void LevelSelections::start() {
    setActive(mobileController.get(), true);
    setActive(partnerCall.get(), read(prefs(), keys::Players) == 2);
    invoke("EnableUpdate", 1.0f);
}

void LevelSelections::EnableUpdate() { enableUpdate = true; }

void LevelSelections::update() {
    if (!enableUpdate || enemyIsCalled) return;
    engine::GameObject* lead = LevelManager::activeEnemy();
    const auto* stats = componentOf<User_Stats>(lead);
    if (!stats || !lead->activeInHierarchy() || !(stats->Health < 50.0f)) return;
    if (read(prefs(), keys::Players) != 2 || read(prefs(), keys::GamePlay) != "SinglePlayer") return;
    enemyIsCalled = true;
    if (auto* cm = ComboManager::cm_Instance.get()) cm->SecondEnemyCall();
}

}  // namespace game
