/*
 * Stands the models of the stored line-up on their spots whenever the panel is enabled, hiding all
 * of them first so that none remains from an earlier match. The line-up must already be stored by
 * then.
 */
#include "game/menus/LineUpModels.h"

#include "game/common/objects.h"
#include "game/state/keys.h"

namespace game {

void LineUpModels::onEnable() {
    const int kind = read(prefs(), keys::Players);
    for (const ObjRef& m : Player) setActive(m.get(), false);
    for (const ObjRef& m : Enemy) setActive(m.get(), false);
    auto stand = [](engine::GameObject* model, const ObjRef& spot) {
        if (!model || !spot) return;
        takePose(model, spot.get());
        model->setActive(true);
    };
    stand(at(Player, read(prefs(), keys::PlayerID)), playerSpot);
    // A partner equal to the player is skipped: both would be the same model, and placing it again
    // would take the player off his spot.
    if (kind == 2 && read(prefs(), keys::SPlayer) != read(prefs(), keys::PlayerID))
        stand(at(Player, read(prefs(), keys::SPlayer)), partnerSpot);
    const std::string lead = read(prefs(), keys::Enemy1);
    const std::string second = read(prefs(), keys::Enemy2);
    for (const ObjRef& ref : Enemy) {
        engine::GameObject* model = ref.get();
        if (!model) continue;
        // The second key counts only in matches with two opponents.
        if (model->name() == lead) stand(model, enemySpot);
        else if ((kind == 2 || kind == 3) && model->name() == second) stand(model, secondEnemySpot);
    }
}

}  // namespace game
