/*
 * Passes the spectator's three settings to its animator once; later changes to them are not passed
 * on here.
 */
#include "game/match/CrowdState.h"

namespace game {

void CrowdState::start() {
    Anim = getComponent<engine::Animator>();
    engine::Animator* anim = Anim.get();
    if (!anim) return;
    anim->setBool("Clap", Clap);
    anim->setFloat("animID", static_cast<float>(ID));
    anim->setBool("Celebrate", Celeberate);
}

}  // namespace game
