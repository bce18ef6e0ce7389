/*
 * Opens the level ladder at the saved progress, follows the player's choice of tile and hands it
 * to the match through the saved game. Entry prepares the grid, the locks and the sound each time
 * the screen is enabled. SelectedLevel then stores a level if its tile is open, and Play loads the
 * next scene. Tile numbers given to the methods start at 1, while the stored level and the arrays
 * start at 0.
 */
#include "game/menus/Levels.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "game/common/objects.h"
#include "engine/sim/audio.h"
#include "game/menus/StartUp.h"
#include "game/services/AdsManager.h"
#include "game/services/GameAnalytics.h"
#include "game/services/RemoteSwitches.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"

namespace game {

engine::WorldLocal<engine::Ref<Levels>> Levels::Instance;

namespace {
// Gives null for a missing object or an index past the last child, so lookups can be chained, as
// Entry does to reach the marker inside a lock group.
engine::GameObject* childOf(engine::GameObject* o, int index) {
    if (!o || index < 0 || index >= o->transform().childCount()) return nullptr;
    return &o->transform().child(index)->gameObject();
}
bool valid(int index) { return index >= 0 && index < Levels::kLevels; }
}  // namespace

const engine::OpTable& Levels::operations() const {
    static const engine::OpTable table{
        engine::op("SelectedLevel", &Levels::SelectedLevel),
        engine::op("Play", &Levels::Play),
        engine::op("Back", &Levels::Back),
        engine::op("Unlock_Levels_Rewarded", &Levels::Unlock_Levels_Rewarded),
        engine::op("ChangeGlowIcon", &Levels::ChangeGlowIcon),
        engine::op("Entry", &Levels::Entry),
    };
    return table;
}

engine::GameObject* Levels::lockGroup(int index) const {
    return valid(index) ? childOf(levels_E[static_cast<std::size_t>(index)].get(), 2) : nullptr;
}

void Levels::start() { Instance = this; }

void Levels::onEnable() { Entry(); }

void Levels::update() {
    if (auto* t = Coins_Text.get()) t->text = fmt::format(" {}", read(prefs(), keys::Coin));
}

void Levels::Entry() {
    // The count is an index from here on: an unset 0 opens level 1, a rewarded skip past the
    // ladder's end holds at its last level.
    const int unlocked = std::clamp(read(prefs(), keys::EUnlockLevel), 1, kLevels);
    // The corrected count is saved as well: 0 becomes 1 and 27 becomes 25. That keeps unlocked - 1
    // a valid index for the anchor below.
    write(prefs(), keys::EUnlockLevel, unlocked);
    // Tests whether the key exists, not its value, because 0 is a real choice: the first level.
    if (!prefs().all().contains(std::string(keys::ELevelNumber.name))) write(prefs(), keys::ELevelNumber, 0);

    // The grid opens at the highest unlocked level: each level's anchor holds the content position
    // that brings its row into view.
    auto* c = componentOf<engine::RectTransform>(content.get());
    auto* anchor = componentOf<engine::RectTransform>(level_position[static_cast<std::size_t>(unlocked - 1)].get());
    if (c && anchor) c->anchoredPosition = anchor->anchoredPosition;

    write(prefs(), keys::Mode, 1);
    world().time().timeScale = 1.0f;

    setActive(Easy.get(), true);
    setActive(E.get(), true);
    for (const auto& o : {Medium, Hard, M, H}) setActive(o.get(), false);

    // With 3 levels unlocked, the locks of tiles 0 to 2 are hidden and the markers of tiles 1 to 3
    // are switched on. Tiles 1 and 2 lose their lock group anyway, so the offer shows on tile 3,
    // which is level 4. The inner test stops at the last tile, which has no successor.
    for (int i = 0; i < unlocked; ++i) {
        setActive(lockGroup(i), false);
        if (i + 1 < kLevels) setActive(childOf(lockGroup(i + 1), 1), true);
    }

    mainSound = findOrMakeMenuMusic(world(), _Music);
    // Only the exact word "On" enables a source; any other stored value silences it.
    if (auto* source = componentOf<engine::AudioSource>(mainSound.get())) source->setEnabled(read(prefs(), keys::Music) == "On");
    if (auto* source = componentOf<engine::AudioSource>(sound.get())) source->setEnabled(read(prefs(), keys::Sound) == "On");
}

void Levels::ChangeGlowIcon(int num) {
    if (!valid(num - 1)) return;
    // The old glow goes off before the new one comes on, so choosing the same tile twice leaves it
    // lit.
    if (prevGowIcon != -1 && valid(prevGowIcon - 1)) setActive(glowIcon[static_cast<std::size_t>(prevGowIcon - 1)].get(), false);
    setActive(glowIcon[static_cast<std::size_t>(num - 1)].get(), true);
    prevGowIcon = num;
}

void Levels::SelectedLevel(int levelNumber) {
    if (!valid(levelNumber - 1)) return;  // a tile wired off the ladder chooses nothing
    // Tells the line-up not to keep the last opponents, so the chosen level draws its own.
    write(prefs(), keys::Pelmo, 0);
    ChangeGlowIcon(levelNumber);
    // The glow has already moved by now, so a locked tile lights up too, but the stored level
    // stays as it was and the next button is hidden.
    const engine::GameObject* lock = lockGroup(levelNumber - 1);
    if (lock && lock->activeSelf()) {
        setActive(NextBtn.get(), false);
        world().transcript(fmt::format("level {} is locked", levelNumber));
        return;
    }
    // Tile 7 is stored as 6, the 0-based form that LevelSelections::planFor expects.
    write(prefs(), keys::ELevelNumber, levelNumber - 1);
    write(prefs(), keys::GamePlay, "Level");
    setActive(NextBtn.get(), true);
    world().transcript(fmt::format("level chosen: {}", levelNumber));
}

void Levels::Play() {
    world().loadScene(scenes::Loading);
    // Replaces the "Level" written by SelectedLevel. LevelSelections shows its tag-team display
    // only when it finds this value.
    write(prefs(), keys::GamePlay, "SinglePlayer");
    analytics::LevelSelection(world());
}

void Levels::Back() {
    if (readRemoteSwitch(world(), switches::interstitial_levelbackbtn))
        if (AdsManager* m = AdsManager::Instance.get()) m->ShowInterstialAds();
    world().loadScene(scenes::CharacterSelection);
}

// Only the count changes here; the locks follow when Entry runs again. At 25 the stored count
// becomes 26, which the message caps at 25 and Entry later clamps back.
void Levels::Unlock_Levels_Rewarded() {
    const int unlocked = read(prefs(), keys::EUnlockLevel) + 1;
    write(prefs(), keys::EUnlockLevel, unlocked);
    world().transcript(fmt::format("level {} unlocked by a reward", std::min(unlocked, kLevels)));
}

}  // namespace game
