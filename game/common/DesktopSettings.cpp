/*
 * Runs the settings panel on top of the saved preferences: the handlers and update write to them,
 * and refresh redraws the value labels from them. The panel's own state is waiting_, the action
 * whose key is being chosen. Rebind sets it, update clears it when a key arrives, and CancelRebind
 * and onDisable clear it unanswered. Each of these changes goes together with a call to capture,
 * so that DesktopControls leaves the keys alone meanwhile.
 */
#include "game/common/DesktopSettings.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/keyboard.h"

namespace game {

namespace {

// Tells the world's desktop controls, when it has them, whether a key is being waited for.
void capture(engine::World& world, bool waiting) {
    // DesktopControls::endFrame skips its key handling while capturing, and does so once more in
    // the frame that ends the capture, so the key just chosen does not also press a button.
    if (auto* controls = world.findSystem<DesktopControls>()) {
        if (waiting) controls->setCapturing(true);
        else controls->endCapturing();
    }
}

}  // namespace

float savedVolume(const engine::PrefStore& prefs, const char* key) {
    // A missing value counts as 100; a saved 250 is held to 100 and gives 1.0, and -5 gives 0.0.
    return static_cast<float>(std::clamp(prefs.getInt(key, 100), 0, 100)) / 100.0f;
}

const std::vector<std::string>& windowSizes() {
    // The order is the stepping order: the smallest size stands last, so it follows 2560x1440 and
    // leads back to 1280x720.
    static const std::vector<std::string> sizes{"1280x720", "1600x900", "1920x1080", "2560x1440", "960x540"};
    return sizes;
}

const engine::OpTable& DesktopSettings::operations() const {
    static const engine::OpTable table{
        engine::op("ToggleFullscreen", &DesktopSettings::ToggleFullscreen),
        engine::op("NextResolution", &DesktopSettings::NextResolution),
        engine::op("Rebind", &DesktopSettings::Rebind),
        engine::op("ResetKeys", &DesktopSettings::ResetKeys),
        engine::op("CancelRebind", &DesktopSettings::CancelRebind),
    };
    return table;
}

void DesktopSettings::start() {
    engine::PrefStore& prefs = world().prefs();
    // update saves whatever the sliders show, so they must take the saved volumes first. Rounding
    // gives back the whole number after the trip through a fraction.
    if (musicSlider) musicSlider->setValueWithoutNotify(std::round(savedVolume(prefs, kMusicVolumeKey) * 100.0f));
    if (soundSlider) soundSlider->setValueWithoutNotify(std::round(savedVolume(prefs, kSoundVolumeKey) * 100.0f));
    refresh();
}

void DesktopSettings::ToggleFullscreen() {
    engine::PrefStore& prefs = world().prefs();
    prefs.setInt(kFullscreenKey, prefs.getInt(kFullscreenKey) != 0 ? 0 : 1);
    refresh();
}

void DesktopSettings::NextResolution() {
    engine::PrefStore& prefs = world().prefs();
    const auto& sizes = windowSizes();
    const auto at = std::find(sizes.begin(), sizes.end(), prefs.getString(kResolutionKey));
    // From 1920x1080 this goes to 2560x1440; the last size, or one not in the list, goes to the
    // first.
    prefs.setString(kResolutionKey, at == sizes.end() || at + 1 == sizes.end() ? sizes.front() : *(at + 1));
    refresh();
}

void DesktopSettings::Rebind(const std::string& action) {
    const KeyAction* a = findKeyAction(action);
    if (!a) {
        engine::Debug::logWarning(fmt::format("DesktopSettings: no action \"{}\" to bind", action));
        return;
    }
    // waiting_ is set only after the lookup succeeded, so update can use the action it finds
    // without a check.
    waiting_ = action;
    capture(world(), true);
    if (status) status->text = fmt::format("Press a key for {} (Escape: keep {})", a->label,
                                           keyLabel(boundKey(world().prefs(), *a)));
    refresh();
}

void DesktopSettings::ResetKeys() {
    // A wait still open would take the next key and change a binding just reset.
    CancelRebind();
    resetKeyBindings(world().prefs());
    if (status) status->text = "Every key is back to its default.";
    refresh();
}

void DesktopSettings::CancelRebind() {
    if (waiting_.empty()) return;
    waiting_.clear();
    capture(world(), false);
    refresh();
}

// Without this, closing the panel during a wait would leave the capture on.
void DesktopSettings::onDisable() {
    if (waiting_.empty()) return;
    waiting_.clear();
    capture(world(), false);
}

void DesktopSettings::update() {
    engine::PrefStore& prefs = world().prefs();
    // The sliders write their value as it changes.
    const auto keep = [&](const engine::Ref<engine::Slider>& slider, const char* key) {
        if (!slider) return;
        const int value = static_cast<int>(std::lround(slider->value()));
        if (value != prefs.getInt(key, 100)) prefs.setInt(key, value);
    };
    keep(musicSlider, kMusicVolumeKey);
    keep(soundSlider, kSoundVolumeKey);

    if (!waiting_.empty()) {
        const auto& down = world().input().keysDownThisFrame();
        if (!down.empty()) {
            const KeyAction* a = findKeyAction(waiting_);
            const std::string key = down.count("escape") ? std::string("escape") : *down.begin();
            waiting_.clear();
            capture(world(), false);
            // bindKey returns an empty text on success and the reason otherwise, leaving the old
            // key bound; an action that already had the new key gets this one's old key.
            if (key == "escape") {
                if (status) status->text = "Nothing changed.";
            } else if (const std::string problem = bindKey(prefs, *a, key); !problem.empty()) {
                if (status) status->text = fmt::format("{} cannot be bound: {}.", keyLabel(key), problem);
            } else if (status) {
                status->text = fmt::format("{} is now {}.", a->label, keyLabel(key));
            }
        }
    }
    // Repeated each frame, so changes made elsewhere, such as F11, show too.
    refresh();
}

void DesktopSettings::refresh() {
    const engine::PrefStore& prefs = world().prefs();
    if (musicValue) musicValue->text = std::to_string(std::lround(savedVolume(prefs, kMusicVolumeKey) * 100.0f));
    if (soundValue) soundValue->text = std::to_string(std::lround(savedVolume(prefs, kSoundVolumeKey) * 100.0f));
    if (fullscreenText) fullscreenText->text = prefs.getInt(kFullscreenKey) != 0 ? "ON" : "OFF";
    if (resolutionText) {
        const std::string size = prefs.getString(kResolutionKey);
        // "1280x720" splits at index 4 and shows as "1280 x 720".
        const auto x = size.find('x');
        resolutionText->text = x == std::string::npos ? "AS STARTED" : size.substr(0, x) + " x " + size.substr(x + 1);
    }
    const auto actions = keyActions();
    for (std::size_t i = 0; i < keyTexts.size() && i < actions.size(); ++i)
        if (keyTexts[i])
            keyTexts[i]->text = actions[i].name == waiting_ ? "PRESS A KEY" : keyLabel(boundKey(prefs, actions[i]));
}

}  // namespace game
