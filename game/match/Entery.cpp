/*
 * Plays a staged entry when a fighter touches the ring edge. The collision sets the latch
 * isComboOnExitPoint and, 2 s later, begin() hides the free fighters and shows the combo bodies in
 * their place. TargetFinder() then runs every 0.1 s until the two bodies are close, when it brings
 * the free fighters back. Both ways out, dropped or finished, clear the latch; otherwise no
 * further touch would be taken.
 */
#include "game/match/DistanceFinder.h"
#include "game/match/Entery.h"
#include "game/match/InsideManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/physics.h"
#include "game/common/objects.h"
#include "game/fight/ComboManager.h"
#include "game/match/LevelManager.h"

namespace game {

namespace {

float apart(const engine::GameObject* a, const engine::GameObject* b) {
    // A missing body counts as infinitely far away, so it never passes the nearness tests in
    // TargetFinder().
    if (!a || !b) return std::numeric_limits<float>::infinity();
    return glm::distance(a->transform().position(), b->transform().position());
}

void setBoolOn(engine::GameObject* o, const char* parameter, bool value) {
    if (auto* a = animatorOf(o)) a->setBool(parameter, value);
}

void setControllerOn(engine::GameObject* o, const Controller& controller) {
    // An unset controller leaves the animator's present one in place.
    if (auto* a = animatorOf(o); a && controller) a->setController(controller);
}

// Too long for a string's own room: made once, not at each entry.
const std::string kDelayForHammerRegain = "DelayForHammerRegain";

}  // namespace

// Each name that this class passes to invoke or invokeRepeating has its entry here.
const engine::OpTable& Entery::operations() const {
    static const engine::OpTable table{{
                                           engine::op("EntryForPlayer", &Entery::EntryForPlayer),
                                           engine::op("EntryForEnemy", &Entery::EntryForEnemy),
                                           engine::op("TargetFinder", &Entery::TargetFinder),
                                           engine::op("DelayForHammerRegain", &Entery::DelayForHammerRegain),
                                       },
                                       &Component::operations()};
    return table;
}

void Entery::start() {
    isComboOnExitPoint = playerOnExit = enemyOnExit = false;
    // While one of these is false, TargetFinder() keeps turning a body to the target:
    // playerCenterTarget goes with the enemy's body, enemyCenterTarget with the player's.
    enemyCenterTarget = playerCenterTarget = true;
}

void Entery::onCollisionEnter(const engine::Collision& collision) {
    const engine::GameObject* other = collision.gameObject.get();
    ComboManager* cm = ComboManager::cm_Instance.get();
    // Without a ComboManager the touch is ignored and the latch stays clear, so a later touch can
    // still start the entry.
    if (!other || !cm || isComboOnExitPoint) return;
    const bool player = other->compareTag("Player");
    if (!player && !other->compareTag("Enemy")) return;
    isComboOnExitPoint = true;
    cm->isEntryCombo = true;
    cm->hammerAttackHappening = true;
    world().transcriptf("ring edge touched by {}", player ? "Player" : "Enemy");
    invoke(player ? "EntryForPlayer" : "EntryForEnemy", 2.0f);
}

void Entery::begin(bool playerTouched) {
    ComboManager* cm = ComboManager::cm_Instance.get();
    engine::GameObject* fp = LevelManager::activePlayer();
    engine::GameObject* fe = LevelManager::activeEnemy();
    engine::GameObject* cp = LevelManager::activeComboPlayer();
    engine::GameObject* ce = LevelManager::activeComboEnemy();
    // An exchange that began in the 2 s since the touch (a weapon, the hammer, a tag, the end of
    // the bout) has the combo bodies now: the entry gives way instead of re-staging them.
    if (!fp || !fe || !fp->activeInHierarchy() || !fe->activeInHierarchy()) {
        isComboOnExitPoint = false;
        if (cm) cm->isEntryCombo = false;
        // The hammer flag was set at the touch, so a dropped entry has to release it too.
        invoke(kDelayForHammerRegain, 4.0f);
        world().transcript("ring-edge entry dropped: an exchange is running");
        return;
    }
    // The poses are copied before the swap, so the combo bodies appear where the free fighters
    // stood.
    takePose(cp, fp);
    takePose(ce, fe);
    setActive(cp, true);
    setActive(ce, true);
    setActive(fp, false);
    setActive(fe, false);
    if (cm) {
        // The two bodies get opposite controllers: after a player touch the player's body gets
        // entry and the enemy's entryRev, and after an enemy touch the reverse.
        setControllerOn(ce, playerTouched ? cm->entryRev : cm->entry);
        setControllerOn(cp, playerTouched ? cm->entry : cm->entryRev);
    }
    lookAt(cp, target.get());
    lookAt(ce, target.get());
    if (cm)
        if (auto* pivot = animatorOf(cm->cameraPivot.get())) pivot->setInt("Zoom", 2);
    if (playerTouched) {
        playerOnExit = true;
        playerCenterTarget = false;
        // IsEnter goes to the body of the side that did not touch the edge.
        setBoolOn(ce, "IsEnter", true);
    } else {
        enemyOnExit = true;
        enemyCenterTarget = false;
        setBoolOn(cp, "IsEnter", true);
    }
    world().transcriptf("ring-edge entry: {} plays the entry", playerTouched ? "Player" : "Enemy");
    invokeRepeating("TargetFinder", 0.0001f, 0.1f);
}

void Entery::EntryForPlayer() { begin(true); }
void Entery::EntryForEnemy() { begin(false); }

void Entery::TargetFinder() {
    engine::GameObject* fp = LevelManager::activePlayer();
    engine::GameObject* fe = LevelManager::activeEnemy();
    engine::GameObject* cp = LevelManager::activeComboPlayer();
    engine::GameObject* ce = LevelManager::activeComboEnemy();
    if (apart(cp, ce) < 1.2f) {
        if (ComboManager* cm = ComboManager::cm_Instance.get()) {
            if (auto* pivot = animatorOf(cm->cameraPivot.get())) pivot->setInt("Zoom", 1);
            cm->isEntryCombo = false;
        }
        cancelInvoke("TargetFinder");
        invoke(kDelayForHammerRegain, 4.0f);
        isComboOnExitPoint = false;
        // The free fighters take the combo bodies' last poses before they are shown, so the swap
        // back keeps the places reached during the entry.
        takePose(fp, cp);
        takePose(fe, ce);
        setActive(fp, true);
        setActive(fe, true);
        setActive(cp, false);
        setActive(ce, false);
        world().transcript("ring-edge entry over: free fighters back");
    }
    // Reached in the closing call as well, since the block above does not return.
    if (!enemyCenterTarget) lookAt(cp, target.get());
    if (!playerCenterTarget) lookAt(ce, target.get());
    if (apart(ce, target.get()) < 0.8f) {
        setBoolOn(ce, "IsEnter", false);
        enemyCenterTarget = true;
    }
    if (apart(cp, target.get()) < 0.8f) {
        setBoolOn(cp, "IsEnter", false);
        playerCenterTarget = true;
    }
}

// Runs 4 s after the entry ends or is dropped, so hammerAttackHappening outlasts isEntryCombo by
// that time.
void Entery::DelayForHammerRegain() {
    if (ComboManager* cm = ComboManager::cm_Instance.get()) cm->hammerAttackHappening = false;
}

}  // namespace game
