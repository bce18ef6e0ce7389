/*
 * Runs the entrance before a fight and then starts the fight once. awake() switches off the rigs
 * and the fight root, then activates the rig picked by the stored entry; that rig's closing event
 * or the skip button leads to handOver(). FadeCover works apart from this and animates an image's
 * opacity from the moment it was enabled.
 */
#include "game/match/AllCutSceneManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/sim/audio.h"
#include "engine/ui/ui.h"
#include "game/common/objects.h"
#include "game/state/keys.h"

namespace game {

namespace {

void enableSource(engine::GameObject* o, bool on) {
    if (auto* source = componentOf<engine::AudioSource>(o)) source->setEnabled(on);
}

}  // namespace

const engine::OpTable& AllCutSceneManager::operations() const {
    static const engine::OpTable table{{
                                           engine::op("GamePlay_CarCut", &AllCutSceneManager::GamePlay_CarCut),
                                           engine::op("GamePlay_DanceCut", &AllCutSceneManager::GamePlay_DanceCut),
                                           engine::op("GamePlay_RunCut", &AllCutSceneManager::GamePlay_RunCut),
                                           engine::op("OnSkip", &AllCutSceneManager::OnSkip),
                                       },
                                       &Component::operations()};
    return table;
}

void AllCutSceneManager::awake() {
    if (!all_Instance) all_Instance = this;
    // Turning its own object off does not end awake: the steps below still run.
    gameObject().setActive(false);
    for (const ObjRef& o : {dance_Entry, run_Entry, car_PlayerEntry, gameplay}) setActive(o.get(), false);
    enableSource(sound.get(), false);
    static constexpr const char* kNames[] = {"none", "dance", "car", "run-in"};
    const int entry = read(prefs(), keys::Entry);
    // Values outside 1 to 3 are logged as "none" and match no case below, so no rig is shown.
    world().transcript(std::string("entrance: ") + kNames[entry >= 1 && entry <= 3 ? entry : 0]);
    switch (entry) {
        case 1: setActive(dance_Entry.get(), true); break;
        case 2: setActive(car_PlayerEntry.get(), true); break;
        case 3: setActive(run_Entry.get(), true); break;
        default: break;  // no entrance: the skip button starts the fight
    }
    const bool music = read(prefs(), keys::Music) == "On";
    // All three rigs get the music setting, though at most one of them has been activated.
    for (const ObjRef& rig : {dance_Entry, run_Entry, car_PlayerEntry}) enableSource(rig.get(), music);
}

void AllCutSceneManager::handOver(engine::GameObject* rig) {
    // These two steps run on each call; only the start of the fight is limited to one.
    setActive(rig, false);
    enableSource(sound.get(), false);
    // A late event of a rig already handed over does not start the fight a second time.
    if (handedOver_) return;
    handedOver_ = true;
    world().transcript("entrance over: the fight begins");
    setActive(gameplay.get(), true);
}

void AllCutSceneManager::GamePlay_CarCut() { handOver(car_PlayerEntry.get()); }
void AllCutSceneManager::GamePlay_DanceCut() { handOver(dance_Entry.get()); }
void AllCutSceneManager::GamePlay_RunCut() { handOver(run_Entry.get()); }

void AllCutSceneManager::OnSkip() {
    for (const ObjRef& rig : {dance_Entry, run_Entry, car_PlayerEntry}) setActive(rig.get(), false);
    // There is no rig to name, as all three are already off. A rig event that comes later finds
    // handedOver_ set.
    handOver(nullptr);
}

void FadeCover::onEnable() {
    shownAt_ = world().time().time;
    // Sets the opacity at once, so the cover does not appear with the alpha left from its last
    // use.
    update();
}

void FadeCover::update() {
    // With 3 seconds, 1.5 s in gives t = 0.5 and full darkness; from 3 s on t stays 1 and the
    // cover is clear. The floor of 0.01 avoids a division by zero.
    const double t = std::clamp((world().time().time - shownAt_) / std::max(0.01, static_cast<double>(seconds)), 0.0, 1.0);
    // Dark at the middle of the fade, clear at both ends.
    const float alpha = static_cast<float>(std::sin(t * 3.14159265358979));
    if (auto* image = getComponent<engine::Image>()) image->color.w = alpha;
}

}  // namespace game
