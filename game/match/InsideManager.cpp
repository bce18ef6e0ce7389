/*
 * Turns trigger contacts into two flags on the shared combo controller, picked by the tag of the
 * object that enters or leaves.
 */
#include "game/match/InsideManager.h"

#include "game/fight/ComboManager.h"

namespace game {

void InsideManager::onTriggerEnter(engine::Collider& other) {
    ComboManager* cm = ComboManager::cm_Instance.get();
    // Without a controller the contact is dropped, not kept for later.
    if (!cm) return;
    if (other.gameObject().compareTag("Player")) cm->isPlayerInside = true;
    else if (other.gameObject().compareTag("Enemy")) cm->isEnemyInside = true;
}

void InsideManager::onTriggerExit(engine::Collider& other) {
    // Each flag is a bool, not a count, so a side's latest event decides it.
    ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm) return;
    if (other.gameObject().compareTag("Player")) cm->isPlayerInside = false;
    else if (other.gameObject().compareTag("Enemy")) cm->isEnemyInside = false;
}

}  // namespace game
