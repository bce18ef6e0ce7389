/*
 * Turns the stored line-up into array indices, then switches the scene's objects to match. The
 * start step reads the match kind and keys, hands out animator controllers, turns the roster
 * objects off and finally turns the chosen ones on. The indices stay in public fields, which the
 * static accessors in the header read through the registered instance. Separately, two named
 * operations swap an opponent's walking body for its combo body and back after a delay.
 */
#include "game/match/LevelManager.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "game/common/objects.h"
#include "game/menus/LevelSelections.h"
#include "game/state/keys.h"

namespace game {

namespace {

// The index of the last entry whose object is named `key`; 0 when none is.
std::int32_t indexNamed(const ObjArray& array, const std::string& key) {
    // Starting at 0 makes a missing name look like the first entry, and the loop runs to the end,
    // so the last of several equal names wins. With objects E1, E2, E3 the key "E3" gives 2.
    std::int32_t found = 0;
    for (std::size_t k = 0; k < array.size(); ++k)
        if (array[k] && array[k]->name() == key) found = static_cast<std::int32_t>(k);
    return found;
}

}  // namespace

const engine::OpTable& LevelManager::operations() const {
    // Built once and linked to the base table. The names here are the strings that invoke uses, so
    // renaming an operation means changing both.
    static const engine::OpTable table{{
                                           engine::op("StartAfterWait2", &LevelManager::StartAfterWait2),
                                           engine::op("StartAfterWait1", &LevelManager::StartAfterWait1),
                                       },
                                       &Component::operations()};
    return table;
}

void LevelManager::onEnable() {
    // The first instance enabled keeps the slot. Registering here rather than in start makes the
    // static accessors usable before the indices are chosen.
    if (!level_Manager) level_Manager = this;
}

void LevelManager::start() {
    // Saved choices are checked here, where they are used: one out of range falls back to its
    // default (logged) and the match plays on.
    const int kind = readIndex(prefs(), keys::Players, 0, 3);
    const std::string enemy1 = readOneOf(prefs(), keys::Enemy1, {"E1", "E2", "E3", "E4", "E5"}, "E1");
    const std::string enemy2 = readOneOf(prefs(), keys::Enemy2, {"E1", "E2", "E3", "E4", "E5", "No_Enemy"}, "No_Enemy");
    const int lastWrestler = keys::kRosterSize - 1;
    // The line-up keeper hands the roster's free fighters their one-on-one or tag controller; with
    // no keeper (or no controller in it) they keep the scene's.
    const LevelSelections* lineUp = LevelSelections::levelSelection_Instance.get();
    // Writes to the whole players array, not just the chosen wrestler; an unset controller leaves
    // the animators as they are.
    const auto giveAll = [&](const Controller& controller) {
        if (!controller) return;
        for (const auto& o : players)
            if (auto* a = componentOf<engine::Animator>(o.get())) a->setController(controller);
    };
    switch (kind) {
        case 1:
            playerRand = readIndex(prefs(), keys::PlayerID, 0, lastWrestler);
            enemyRand_1 = indexNamed(enemySelector, enemy1);
            if (lineUp) giveAll(lineUp->singlePlayerAnimator);
            break;
        case 2:
            if (lineUp) giveAll(lineUp->twoPlayerAnimator);
            playerRand = readIndex(prefs(), keys::PlayerID, 0, lastWrestler);
            s_playerRand = readIndex(prefs(), keys::SPlayer, 0, lastWrestler);
            // The index comes from s_Enemy but is also used below on enemy and enemySelector, so
            // these arrays must list the opponents in the same order.
            enemyRand_1 = indexNamed(s_Enemy, enemy1);
            s_enemyRand = indexNamed(s_Enemy, enemy2);
            break;
        case 3:
            playerRand = readIndex(prefs(), keys::PlayerID, 0, lastWrestler);
            // Set only for kind 3; for the other kinds the scene's value decides which branch
            // below runs.
            isTwoEnemy = true;
            enemyRand_1 = indexNamed(s_Enemy, enemy1);
            enemyRand_2 = indexNamed(s_Enemy, enemy2);
            break;
        default:
            break;
    }
    for (std::size_t k = 0; k < playerSelector.size(); ++k) {
        setActive(at(playerSelector, static_cast<int>(k)), false);
        setActive(at(comboPlayers, static_cast<int>(k)), false);
        setActive(at(players, static_cast<int>(k)), false);
    }
    // The length of enemySelector bounds the clearing of all three opponent arrays, so extra
    // entries in enemy or comboEnemy would keep their scene state.
    for (std::size_t k = 0; k < enemySelector.size(); ++k) {
        setActive(at(enemy, static_cast<int>(k)), false);
        setActive(at(comboEnemy, static_cast<int>(k)), false);
        setActive(at(enemySelector, static_cast<int>(k)), false);
    }
    // Switching on has to follow the clearing loops, which would otherwise turn the chosen objects
    // off again.
    setActive(at(players, playerRand), true);
    setActive(at(playerSelector, playerRand), true);

    for (const auto& o : s_Enemy) setActive(o.get(), false);
    for (const auto& o : s_Player) setActive(o.get(), false);
    // Kind 2 alone does not show the tag partners; the stored game-play setting must also be
    // "SinglePlayer".
    if (kind == 2 && read(prefs(), keys::GamePlay) == "SinglePlayer") {
        setActive(at(s_Enemy, s_enemyRand), true);
        setActive(at(s_Player, s_playerRand), true);
    }

    setActive(at(enemy, enemyRand_1), true);
    if (isTwoEnemy) {
        // An opponent moves only if its extra position exists; otherwise it appears where the
        // scene put it.
        if (auto* e = at(enemy, enemyRand_1); e && at(ExtraPositions, 0))
            e->transform().setPosition(at(ExtraPositions, 0)->transform().position());
        setActive(at(enemySelector, enemyRand_1), true);
        setActive(at(enemy, enemyRand_2), true);
        if (auto* e = at(enemy, enemyRand_2); e && at(ExtraPositions, 1))
            e->transform().setPosition(at(ExtraPositions, 1)->transform().position());
        setActive(at(enemySelector, enemyRand_2), true);
    } else {
        setActive(at(enemySelector, enemyRand_1), true);
    }
    tempValue1st = enemyRand_1;
    tempValue2nd = s_enemyRand;
    world().transcript(fmt::format("line-up: player {} against {}", playerRand,
                                   at(enemySelector, enemyRand_1) ? at(enemySelector, enemyRand_1)->name() : "?"));
}

void LevelManager::StartAfterWait2() {
    auto* walking = at(enemy_InGamePlay, s_enemyRand);
    auto* combo = at(comboE_InGamePlay, s_enemyRand);
    // The combo body takes over the walker's place and turn before the swap, so the change happens
    // on the spot.
    if (combo && walking) {
        combo->transform().setPosition(walking->transform().position());
        combo->transform().setRotation(walking->transform().rotation());
    }
    setActive(combo, true);
    setActive(walking, false);
    // The combo body stays for five seconds. StartAfterWait1 reads s_enemyRand again, so the index
    // must not change in between, or another pair would be switched.
    invoke("StartAfterWait1", 5.0f);
}

void LevelManager::StartAfterWait1() {
    setActive(at(comboE_InGamePlay, s_enemyRand), false);
    setActive(at(enemy_InGamePlay, s_enemyRand), true);
}

}  // namespace game
