/*
 * Offers AnimationComplete as a named operation and hands the call on to the shared ComboManager,
 * which ends the exchange; without a manager nothing happens.
 */
#include "game/fight/ChairTarget.h"

#include "game/fight/ComboManager.h"

namespace game {

const engine::OpTable& ChairTarget::operations() const {
    static const engine::OpTable table{{engine::op("AnimationComplete", &ChairTarget::AnimationComplete)},
                                       &Component::operations()};
    return table;
}

void ChairTarget::AnimationComplete() {
    if (ComboManager* cm = ComboManager::cm_Instance.get()) cm->OnAttackComplete();
}

}  // namespace game
