#include "game/match/ObjectivePanelScript.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "game/common/objects.h"
#include "game/common/sound.h"
#include "game/menus/LevelSelections.h"
#include "game/services/AdsManager.h"
#include "game/services/RemoteSwitches.h"
#include "game/state/keys.h"

namespace game {

namespace {

// The length of a UTF-8 text in UTF-16 units, and the byte length of its first `units` units, so
// that the typing never cuts a letter in half.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        units += byte >= 0xF0 ? 2 : 1;        // a letter beyond the first plane takes two units
    }
    return units;
}

std::size_t prefixBytes(std::string_view text, std::size_t units) {
    std::size_t seen = 0, i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t width = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        const std::size_t weight = byte >= 0xF0 ? 2 : 1;
        if (seen + weight > units) break;
        seen += weight;
        i = std::min(text.size(), i + width);
    }
    return i;
}

}  // namespace

// ---- the objective panel

const engine::OpTable& ObjectivePanelScript::operations() const {
    static const engine::OpTable table{{engine::op("OnClickOkay", &ObjectivePanelScript::OnClickOkay)},
                                       &Component::operations()};
    return table;
}

void ObjectivePanelScript::awake() { audioSource = getComponent<engine::AudioSource>(); }

void ObjectivePanelScript::onEnable() {
    world().time().timeScale = 1.0f;
    const int entry = std::max(read(prefs(), keys::ELevelNumber), 1);
    if (entry >= 0 && static_cast<std::size_t>(entry) < objectives.size()) {
        textToWrite = objectives[static_cast<std::size_t>(entry)];
    } else {
        engine::Debug::logWarning("No objective for level entry " + std::to_string(entry));
        textToWrite.clear();
    }
    charactersToShow = 0;
    const std::size_t length = utf16Length(textToWrite);
    // An empty objective shows its Okay at once instead of dividing by nothing.
    timePerCharacter = length > 0 ? totalTimeToWrite / static_cast<float>(length) : 0.0f;
    startCoroutine(TypeText());
    write(prefs(), keys::InAppPanel, 1);
}

engine::Routine ObjectivePanelScript::TypeText() {
    const std::size_t length = utf16Length(textToWrite);
    // Each letter is due at its own time from the start, so that the frames' steps do not add up.
    const double started = time().time;
    while (true) {
        if (static_cast<std::size_t>(charactersToShow) > length) {
            setActive(btn.get(), true);
            co_return;
        }
        if (engine::Text* shown = displayText.get())
            shown->text = textToWrite.substr(0, prefixBytes(textToWrite, static_cast<std::size_t>(charactersToShow)));
        ++charactersToShow;
        // A sound effect like any other: only while "Sound" is "On".
        if (engine::AudioSource* source = audioSource.get(); source && typingSound && soundOn(prefs()))
            source->playOneShot(typingSound);
        const double due = started + static_cast<double>(charactersToShow) * timePerCharacter;
        while (time().time + 1e-6 < due) co_await engine::nextFrame();
    }
}

void ObjectivePanelScript::OnClickOkay() {
    if (onstartcutScene* next = onStart.get()) next->TurnOnObjectiveDone();
    if (readRemoteSwitch(world(), switches::Objective_inter_ad_Wrestling_qv))
        if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowInterstialAds();
}

// ---- the opening's switch

const engine::OpTable& onstartcutScene::operations() const {
    static const engine::OpTable table{{
                                           engine::op("TurnOnObjectiveDone", &onstartcutScene::TurnOnObjectiveDone),
                                           engine::op("Play", &onstartcutScene::Play),
                                       },
                                       &Component::operations()};
    return table;
}

bool onstartcutScene::weakDevice(int systemMemoryMB, const std::string& deviceName) {
    static constexpr std::array<std::string_view, 5> kWeak{"Vivo vivo 1820", "Vivo vivo 1812", "Vivo Y71",
                                                           "Infinix HOT 6X", "Vivo vivo 1724"};
    return systemMemoryMB <= 1024 || std::find(kWeak.begin(), kWeak.end(), deviceName) != kWeak.end();
}

void onstartcutScene::start() {
    if (auto* source = componentOf<engine::AudioSource>(sound.get())) source->setEnabled(read(prefs(), keys::Sound) == "On");
}

void onstartcutScene::TurnOnObjectiveDone() {
    const engine::Device& dev = engine::device(world());
    setActive(crowd.get(), !weakDevice(dev.systemMemoryMB(), dev.deviceName()));
    setActive(camera.get(), false);
    setActive(gameplay.get(), true);

    // The roster is as long as the line-up's portraits; the partner is never the player.
    const LevelSelections* lineUp = LevelSelections::levelSelection_Instance.get();
    const int roster = lineUp && !lineUp->playerImages.empty() ? static_cast<int>(lineUp->playerImages.size())
                                                                : keys::kRosterSize;
    const int player = read(prefs(), keys::PlayerID);
    if (roster < 2 && player == 0) {
        engine::Debug::logWarning("No partner to draw: the roster holds one wrestler");
        return;
    }
    do {
        rand = random().range(0, roster);
    } while (rand == player);
    write(prefs(), keys::SPlayer, rand);
}

void onstartcutScene::Play() { setActive(gameplay.get(), true); }

}  // namespace game
