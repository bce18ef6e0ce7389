/*
 * Turns the stored ladder level into a match line-up, shows it as portraits, and keeps the
 * tag-team display current during play. Activation writes the kind of match, the opponents and the
 * player's wrestler to the saved game, and the later steps read them back from there instead of
 * passing them along. start then resets the bars and sets a one-second delay; until the delay
 * ends, update only hides the fade cover. After that, update refreshes the display from
 * LevelManager and ComboManager and, on a tag-team level, calls the second opponent once. With
 * keepStoredLineUp set, activation leaves the stored line-up and the portraits alone.
 */
#include "game/menus/LevelSelections.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/objects.h"
#include "game/fight/ComboManager.h"
#include "game/fight/User_Stats.h"
#include "game/match/LevelManager.h"
#include "game/menus/CharacterSelection.h"
#include "game/services/GameAnalytics.h"
#include "game/state/keys.h"

namespace game {

namespace {

// Opponent keys run from "E1" to "E5". Both the draw and the check in keepOpponents count up to
// this number, so they agree on which keys exist.
constexpr int kOpponents = 5;
// Stored as the second opponent of a one-on-one. It is not one of the "E" keys, so keepOpponents
// refuses it when a pair is needed.
constexpr const char* kNoEnemy = "No_Enemy";

// A fighter without stats reads as 0 health, the same as one who is beaten. A caller that must
// tell the two apart has to look for the component itself, as update does.
float healthOf(const engine::GameObject* fighter) {
    const auto* stats = componentOf<User_Stats>(fighter);
    return stats ? stats->Health : 0.0f;
}

bool activeIn(const engine::GameObject* o) { return o && o->activeInHierarchy(); }

void setTouchable(engine::Image* image, bool touchable) {
    if (image) image->raycastTarget = touchable;
}

// A portrait switched off takes its caption and badges with it.
void enable(engine::Image* image, bool on) {
    if (!image) return;
    image->setEnabled(on);
    for (engine::Transform* child : image->gameObject().transform().children()) child->gameObject().setActive(on);
}

}  // namespace

// Takes the 0-based level: planFor(3) is level 4, a one-on-one that forces wrestler 4. Outside the
// table the plan has 0 players, which lineUp and onEnable both treat as no plan at all.
LevelSelections::LevelPlan LevelSelections::planFor(int level) {
    // Levels 1-5 one-on-one, 6-10 tag team, 11-15 two-on-one, then the three kinds in turn.
    static constexpr std::array<LevelPlan, keys::kLevelCount> kPlans{{
        {1, {}}, {1, {}}, {1, {}}, {1, 4}, {1, {}},
        {2, {}}, {2, {}}, {2, 2}, {2, {}}, {2, {}},
        {3, {}}, {3, 6}, {3, {}}, {3, {}}, {3, {}},
        {1, 7}, {2, {}}, {3, {}}, {1, {}}, {2, 9},
        {3, {}}, {1, {}}, {2, {}}, {3, {}}, {1, 8},
    }};
    if (level < 0 || level >= keys::kLevelCount) return {0, {}};
    return kPlans[static_cast<std::size_t>(level)];
}

const engine::OpTable& LevelSelections::operations() const {
    static const engine::OpTable table{{
                                           engine::op("TrueForUpdate", &LevelSelections::TrueForUpdate),
                                           engine::op("EnableUpdate", &LevelSelections::EnableUpdate),
                                           engine::op("Scenario01", &LevelSelections::Scenario01),
                                           engine::op("Scenario02", &LevelSelections::Scenario02),
                                           engine::op("Scenario03", &LevelSelections::Scenario03),
                                       },
                                       &Component::operations()};
    return table;
}

// The order matters: lineUp stores the kind and the opponents, then the wrestler is settled, and
// only then are the portraits drawn from those stored values.
void LevelSelections::onEnable() {
    if (!keepStoredLineUp) lineUp();
    // The first keeper to become active holds the slot; a later one does not replace it while the
    // reference is set.
    if (!levelSelection_Instance) levelSelection_Instance = this;
    if (!keepStoredLineUp) {
        setActive(mobileController.get(), true);
        setActive(mobileControllerDummy.get(), false);
        world().time().timeScale = 1.0f;
        const int level = read(prefs(), keys::ELevelNumber);
        // The forced wrestler wins over the one picked: on stored level 3 the player gets 4 even
        // after choosing 2. Past the ladder the block is skipped and PlayerID keeps its value.
        if (const LevelPlan plan = planFor(level); plan.players != 0) {
            int wrestler = read(prefs(), keys::PlayerID);
            if (plan.forced) {
                wrestler = *plan.forced;
            } else if (const CharacterSelection* picked = CharacterSelection::instance.get()) {
                // The clamp below applies to each source, so a stored index from outside the
                // roster is also pulled back into range.
                wrestler = picked->Counter;
            }
            // Without a character screen in this run (a match opened directly) the stored
            // wrestler stays.
            write(prefs(), keys::PlayerID, std::clamp(wrestler, 0, keys::kRosterSize - 1));
        }
        showPortraits();
        // Holds the fight display back until TrueForUpdate sets the flag again.
        enableUpdate = false;
        static constexpr std::array<const char*, 4> kKind{"?", "one on one", "tag team", "two on one"};
        // Clamped because it indexes the four names: an unset kind prints "?", and a value of 7
        // would be reported as 3.
        const int kind = std::clamp(read(prefs(), keys::Players), 0, 3);
        world().transcript(fmt::format("match line-up: level {}, {}, player {} against {}{}", level + 1,
                                       kKind[static_cast<std::size_t>(kind)], read(prefs(), keys::PlayerID),
                                       read(prefs(), keys::Enemy1),
                                       kind >= 2 ? " and " + read(prefs(), keys::Enemy2) : std::string{}));
    }
}

void LevelSelections::lineUp() {
    switch (planFor(read(prefs(), keys::ELevelNumber)).players) {
        case 1: Scenario01(); break;
        case 2: Scenario02(); break;
        case 3: Scenario03(); break;
        default: break;  // past the ladder: the previous line-up stays
    }
}

// Draws again until the key differs: with "E3" stored, a 3 is thrown away and the loop repeats. It
// can only end while there are at least two opponents. A previous value that is no opponent key
// lets the first draw through.
std::string LevelSelections::drawOpponentOtherThan(const std::string& previous) {
    std::string drawn;
    do {
        drawn = "E" + std::to_string(random().range(1, kOpponents + 1));
    } while (drawn == previous);
    return drawn;
}

// A retry keeps the stored opponents, but only opponents there are: a saved game that never had
// a line-up (a match opened straight at the fight) draws new ones rather than facing nobody.
bool LevelSelections::keepOpponents(bool pair) const {
    // Only a value of 1 asks to keep the opponents. Choosing a tile in Levels::SelectedLevel
    // writes 0, so a newly chosen level draws fresh ones.
    if (read(prefs(), keys::Pelmo) != 1) return false;
    const auto known = [](const std::string& key) {
        for (int i = 1; i <= kOpponents; ++i)
            if (key == "E" + std::to_string(i)) return true;
        return false;
    };
    const std::string lead = read(prefs(), keys::Enemy1);
    const std::string second = read(prefs(), keys::Enemy2);
    // A single match needs only a known lead; a pair needs two known and different keys. "E2" with
    // "No_Enemy" is therefore kept for a one-on-one but redrawn for a tag team.
    if (known(lead) && (!pair || (known(second) && second != lead))) return true;
    engine::Debug::logWarning(fmt::format(
        "line-up: the opponents to keep are not stored (\"{}\", \"{}\"); drawing new ones", lead, second));
    return false;
}

// A fresh lead always differs from the last one stored. The second key is overwritten too, so that
// no opponent from an earlier pair lingers in the saved game.
void LevelSelections::Scenario01() {
    if (!keepOpponents(false)) write(prefs(), keys::Enemy1, drawOpponentOtherThan(read(prefs(), keys::Enemy1)));
    write(prefs(), keys::Enemy2, kNoEnemy);
    write(prefs(), keys::Players, 1);
}

void LevelSelections::Scenario02() {
    if (!keepOpponents(true)) {
        // The lead may repeat the previous match's lead; only the second is held apart, from this
        // lead. With "E2" leading, the second is one of the other four.
        const std::string lead = "E" + std::to_string(random().range(1, kOpponents + 1));
        write(prefs(), keys::Enemy1, lead);
        write(prefs(), keys::Enemy2, drawOpponentOtherThan(lead));
    }
    write(prefs(), keys::Players, 2);
}

// A two-on-one uses the same pair rules as a tag team. The kind has to be written last, because
// Scenario02 has just stored 2.
void LevelSelections::Scenario03() {
    Scenario02();
    write(prefs(), keys::Players, 3);
}

// An index outside the list gives an empty name, which setPortrait takes as an order to keep the
// current picture.
std::string LevelSelections::playerSprite(int rosterIndex) const {
    if (rosterIndex < 0 || static_cast<std::size_t>(rosterIndex) >= playerImages.size()) return {};
    return playerImages[static_cast<std::size_t>(rosterIndex)];
}

// Each entry in the list is both key and picture name, so the search only tests whether the
// opponent has a portrait.
std::string LevelSelections::enemySprite(const std::string& key) const {
    const auto found = std::find(enemyImages.begin(), enemyImages.end(), key);
    return found == enemyImages.end() ? std::string{} : *found;
}

void LevelSelections::setPortrait(engine::Image* image, const std::string& sprite) const {
    // A key with no portrait leaves the picture as it is.
    if (image && !sprite.empty()) image->sprite = sprite;
}

void LevelSelections::showPortraits() {
    const int kind = read(prefs(), keys::Players);
    // Leaving here for an unknown kind also keeps kind - 1 inside the three captions used further
    // down.
    if (kind < 1 || kind > 3) return;
    setPortrait(p1.get(), playerSprite(read(prefs(), keys::PlayerID)));
    setPortrait(E1.get(), enemySprite(read(prefs(), keys::Enemy1)));
    const bool tag = kind == 2;
    enable(p2.get(), tag);
    enable(E2.get(), tag);
    enable(E2Frame.get(), tag);
    if (tag) {
        setPortrait(p2.get(), playerSprite(read(prefs(), keys::SPlayer)));
        setPortrait(E2.get(), enemySprite(read(prefs(), keys::Enemy2)));
    }
    // A two-on-one shows its second opponent on this separate card, since E2 and its frame were
    // switched off above for anything but a tag team.
    if (engine::Image* second = twoOnOneE2.get()) {
        second->gameObject().setActive(kind == 3);
        if (kind == 3) setPortrait(second, enemySprite(read(prefs(), keys::Enemy2)));
    }
    if (engine::Text* words = matchKind.get()) {
        static constexpr std::array<const char*, 3> kKinds{"ONE ON ONE", "TAG TEAM: YOU AND A PARTNER AGAINST TWO",
                                                           "TWO ON ONE: BOTH OPPONENTS AT ONCE"};
        words->text = fmt::format("LEVEL {}  -  {}", read(prefs(), keys::ELevelNumber) + 1,
                                  kKinds[static_cast<std::size_t>(kind - 1)]);
    }
}

void LevelSelections::start() {
    // All entries go off before one comes on. LevelNumber has just been reset when it is read
    // back, so the entry shown is the one at index 0.
    for (const auto& o : levels) setActive(o.get(), false);
    write(prefs(), keys::LevelNumber, 0);
    setActive(at(levels, read(prefs(), keys::LevelNumber)), true);
    enemyIsCalled = false;
    if (!keepStoredLineUp) analytics::LevelStart(world());
    for (engine::Image* fill : {P1Fill.get(), P2Fill.get(), E1Fill.get(), E2Fill.get()})
        if (fill) fill->setFillAmount(1.0f);
    setActive(mobileController.get(), true);
    setActive(partnerCall.get(), read(prefs(), keys::Players) == 2);
    // The method is reached by name, and operations() lists the same name, so a rename has to
    // change both.
    invoke("TrueForUpdate", 1.0f);
}

void LevelSelections::TrueForUpdate() { enableUpdate = true; }

void LevelSelections::tagHud() {
    const LevelManager* lm = LevelManager::level_Manager.get();
    const ComboManager* cm = ComboManager::cm_Instance.get();
    // The portraits take touches only while both current fighters are active and neither one's
    // combo model is showing.
    const bool inPlay = lm && activeIn(at(lm->players, lm->playerRand)) && activeIn(at(lm->enemy, lm->enemyRand_1)) &&
                        !activeIn(at(lm->comboPlayers, lm->playerRand)) &&
                        !activeIn(at(lm->comboEnemy, lm->enemyRand_1));
    for (engine::Image* portrait : {p1.get(), p2.get(), E1.get(), E2.get()}) setTouchable(portrait, inPlay);
    enable(p2.get(), true);
    enable(E2.get(), true);
    enable(E2Frame.get(), true);
    if (!lm || !cm) return;
    // The shown badge is always the one of the wrestler waiting outside.
    const int lead = cm->isPlayerChange ? cm->TempValuse2nd : cm->TempValue1st;
    // A change swaps the two roles. With TempValue1st 4 and TempValuse2nd 7, wrestler 4 leads and
    // 7 waits; once isPlayerChange is set, 7 leads and 4 waits.
    const int waiting = cm->isPlayerChange ? cm->TempValue1st : cm->TempValuse2nd;
    setPortrait(p1.get(), playerSprite(lead));
    setPortrait(p2.get(), playerSprite(waiting));
    setActive(_P1.get(), cm->isPlayerChange);
    setActive(_P2.get(), !cm->isPlayerChange);
    // The bar belongs to the waiting wrestler and sits beside the badge just shown. The fill is a
    // fraction of 100, so a health of 40 gives 0.4.
    if (engine::Image* fill = cm->isPlayerChange ? P1Fill.get() : P2Fill.get())
        fill->setFillAmount(healthOf(at(lm->players, waiting)) / 100.0f);

    // The opponents follow the same swap under their own flag, so each side can change partners
    // independently.
    const int leadE = cm->isEnemyChange ? cm->TempValuse2nd_E : cm->TempValue1st_E;
    const int waitingE = cm->isEnemyChange ? cm->TempValue1st_E : cm->TempValuse2nd_E;
    auto keyOf = [&](int index) {
        const engine::GameObject* o = at(lm->enemySelector, index);  // named by the opponent keys
        return o ? o->name() : std::string{};
    };
    setPortrait(E1.get(), enemySprite(keyOf(leadE)));
    setPortrait(E2.get(), enemySprite(keyOf(waitingE)));
    setActive(_E1.get(), cm->isEnemyChange);
    setActive(_E2.get(), !cm->isEnemyChange);
    if (engine::Image* fill = cm->isEnemyChange ? E1Fill.get() : E2Fill.get())
        fill->setFillAmount(healthOf(at(lm->enemy, waitingE)) / 100.0f);
}

void LevelSelections::update() {
    // Done ahead of the enableUpdate test, so the cover goes away even during the opening delay.
    if (engine::GameObject* cover = fade.get(); cover && cover->activeSelf()) cover->setActive(false);
    if (!enableUpdate) return;
    // The kind of match, read from the saved game again only once something was written to it.
    if (const engine::PrefStore& store = prefs(); store.changeStamp() != modeStamp_) {
        // Both values are needed: Levels::Play stores "SinglePlayer" on the way into a match.
        // modeStamp_ starts at 0, below the first real stamp, so the first pass always reads them.
        tagTeam_ = read(store, keys::Players) == 2 && read(store, keys::GamePlay) == "SinglePlayer";
        modeStamp_ = store.changeStamp();
    }
    const bool tagTeam = tagTeam_;
    if (tagTeam) {
        tagHud();
    } else {
        enable(p2.get(), false);
        enable(E2.get(), false);
        enable(E2Frame.get(), false);
        for (const ObjRef* badge : {&_P1, &_P2, &_E1, &_E2}) setActive(badge->get(), false);
        for (engine::Image* portrait : {p1.get(), p2.get(), E1.get(), E2.get()}) setTouchable(portrait, false);
    }

    if (enemyIsCalled || !tagTeam) return;
    engine::GameObject* lead = LevelManager::activeEnemy();
    // The lead must be below 50: 49.5 brings the partner, exactly 50 does not. The last test is
    // needed because missing stats read as 0 health and would otherwise count as worn down.
    if (!activeIn(lead) || !(healthOf(lead) < 50.0f) || !componentOf<User_Stats>(lead)) return;
    // Set before the call so that later frames stop at the check above; start clears it again.
    enemyIsCalled = true;
    if (auto* cm = ComboManager::cm_Instance.get()) cm->SecondEnemyCall();
}

}  // namespace game
