/*
 * Runs the difficulty screen: stored values decide which locks are shown, and the locks' active
 * flags in turn decide whether Medium or Hard can be picked. A successful pick stores a number
 * from 1 to 3 and goes through Play, which loads the level selection scene. Highlights move
 * separately, since selectorClick lights a button without storing a mode.
 */
#include "game/menus/ModeSelection.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "game/common/objects.h"
#include "engine/sim/audio.h"
#include "game/menus/StartUp.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"

namespace game {

namespace {
constexpr int kLocked = 5;

bool shown(const engine::GameObject* o) { return o && o->activeSelf(); }
}  // namespace

const engine::OpTable& ModeSelection::operations() const {
    static const engine::OpTable table{
        engine::op("Easy", &ModeSelection::Easy),
        engine::op("Medium", &ModeSelection::Medium),
        engine::op("Hard", &ModeSelection::Hard),
        engine::op("Hell", &ModeSelection::Hell),
        engine::op("Play", &ModeSelection::Play),
        engine::op("Back", &ModeSelection::Back),
        engine::op("selectorClick", &ModeSelection::selectorClick),
    };
    return table;
}

void ModeSelection::awake() {
    // A stored 0 becomes 5, the locked value; anything else is kept, and whatever is not 5 counts
    // as unlocked.
    if (read(prefs(), keys::MUnlock) == 0) write(prefs(), keys::MUnlock, kLocked);
    if (read(prefs(), keys::HUnlock) == 0) write(prefs(), keys::HUnlock, kLocked);
    showLocks();
}

void ModeSelection::showLocks() {
    setActive(m_Lock.get(), read(prefs(), keys::MUnlock) == kLocked);
    setActive(h_Lock.get(), read(prefs(), keys::HUnlock) == kLocked);
}

void ModeSelection::start() {
    world().time().timeScale = 1.0f;
    if (read(prefs(), keys::Mode) == 0) write(prefs(), keys::Mode, 1);
    // Null when the call had to make a new music object.
    mainSound = findOrMakeMenuMusic(world(), _Music);
    if (auto* source = componentOf<engine::AudioSource>(mainSound.get())) source->setEnabled(read(prefs(), keys::Music) == "On");
    if (auto* source = componentOf<engine::AudioSource>(sound.get())) source->setEnabled(read(prefs(), keys::Sound) == "On");
    // A stored mode off the four buttons (none is) lights nothing rather than reading past them.
    light(read(prefs(), keys::Mode) - 1);
}

// The locks are read again each frame, so an unlock shows without reloading the screen.
void ModeSelection::update() { showLocks(); }

void ModeSelection::light(int index) {
    // Everything goes dark first, so at most one highlight stays lit. Stored mode 2 arrives here
    // as index 1.
    for (const auto& s : selector) setActive(s.get(), false);
    if (index >= 0 && index < static_cast<int>(selector.size())) setActive(selector[static_cast<std::size_t>(index)].get(), true);
}

void ModeSelection::Easy() {
    write(prefs(), keys::Mode, 1);
    Play();
}

void ModeSelection::Medium() {
    // The lock object's active flag is tested, not the stored value; showLocks keeps the two in
    // step. A lock that is not set counts as open.
    if (shown(m_Lock.get())) {
        world().transcript("mode refused: Medium is locked");
        return;
    }
    write(prefs(), keys::Mode, 2);
    Play();
}

void ModeSelection::Hard() {
    if (shown(h_Lock.get())) {
        world().transcript("mode refused: Hard is locked");
        return;
    }
    write(prefs(), keys::Mode, 3);
    Play();
}

void ModeSelection::Hell() {}

void ModeSelection::Play() {
    // Called directly as an operation, Play goes on with whatever mode is already stored.
    world().transcript(fmt::format("mode chosen: {}", read(prefs(), keys::Mode)));
    world().loadScene(scenes::LevelSelection);
}

void ModeSelection::Back() { world().loadScene(scenes::MainMenu); }

void ModeSelection::selectorClick(int number) {
    switch (number) {
        case 0: light(0); break;
        case 1:
            if (!shown(m_Lock.get())) light(1);
            break;
        case 2:
            if (!shown(h_Lock.get())) light(2);
            break;
        case 3: setActive(selector[3].get(), false); break;
        default: break;
    }
}

}  // namespace game
