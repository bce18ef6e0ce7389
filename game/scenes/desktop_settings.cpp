/*
 * Builds the desktop settings panel out of menu widgets and connects it to a DesktopSettings
 * component placed on the panel itself. The builder works down the box from the volume rows to the
 * screen buttons, the key grid and the bottom buttons, storing in the component the sliders and
 * texts it will need. Clicks go the other way: each button names the panel object, a component and
 * a method as strings, so those names must match the component's.
 */
#include "game/scenes/desktop_settings.h"

#include <string>

#include "engine/ui/ui.h"
#include "game/common/DesktopSettings.h"
#include "game/common/SwitchPanels.h"
#include "game/common/keyboard.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"

namespace game::scenes {

using engine::GameObject;
using engine::TextAlign;
using engine::vec2;
using engine::vec4;
using engine::World;

namespace {

constexpr const char* kSettings = "DesktopSettings";

// A volume row: its name, a slider from 0 to 100 the player drags (or steps with the arrow keys
// once focused), and the value beside it.
engine::Slider* volumeRow(World& world, GameObject* box, const char* name, const char* what, vec2 at, engine::Text*& value) {
    // The three parts sit at fixed offsets from the row's centre. With the centre at x = -300, the
    // label is placed at -410, the slider at -200 and the value at -60.
    label(widget(world, box, std::string(name) + "Label", {0.5f, 1.0f}, at + vec2(-110.0f, 0.0f), {200.0f, 44.0f}), what,
          26, TextAlign::MiddleLeft, kSoftWhite);
    GameObject* track = widget(world, box, name, {0.5f, 1.0f}, at + vec2(100.0f, 0.0f), {200.0f, 26.0f});
    picture(track, "bar_track", vec4(1.0f));
    auto* slider = track->addComponent<engine::Slider>();
    GameObject* fill = group(world, track, "Fill", 3.0f);
    picture(fill, "bar_fill_gold", vec4(1.0f), false);
    slider->fillRect = fill->getComponent<engine::RectTransform>();
    // The range is set before the value, so the starting 100 already lies within it and agrees
    // with the "100" written beside the slider.
    slider->setMaxValue(100.0f);
    slider->setWholeNumbers(true);
    slider->setValueWithoutNotify(100.0f);
    value = label(widget(world, box, std::string(name) + "Value", {0.5f, 1.0f}, at + vec2(240.0f, 0.0f), {60.0f, 44.0f}),
                  "100", 24, TextAlign::MiddleCenter, kSoftWhite);
    return slider;
}

}  // namespace

GameObject* buildDesktopSettings(World& world, GameObject* canvas, GameObject* sound) {
    GameObject* panelObject = menuDialog(world, canvas, "desktopSettingsPanel", {1040.0f, 680.0f}, "KEYS, SOUND AND SCREEN");
    // The dialog must have a child called "Box", since the result of the lookup is used without a
    // check.
    GameObject* box = &panelObject->transform().find("Box")->gameObject();
    auto* settings = panelObject->addComponent<DesktopSettings>();
    panelObject->addComponent<PanelToggle>()->panel = panelObject;

    // Two columns: the left half's rows centre on -260, the right half's on +260.
    engine::Text* value = nullptr;
    // Both rows hand their value text back through the same local, so it has to be stored before
    // the next call overwrites it.
    settings->musicSlider = volumeRow(world, box, "MusicVolume", "MUSIC", {-300.0f, -105.0f}, value);
    settings->musicValue = value;
    settings->soundSlider = volumeRow(world, box, "SoundVolume", "SOUND", {230.0f, -105.0f}, value);
    settings->soundValue = value;

    // The screen row's labels line up with the volume labels above: -300 - 110 gives -410, and 230
    // - 110 gives 120.
    label(widget(world, box, "FullscreenLabel", {0.5f, 1.0f}, {-410.0f, -165.0f}, {200.0f, 44.0f}), "FULL SCREEN", 26,
          TextAlign::MiddleLeft, kSoftWhite);
    GameObject* full = menuButton(world, box, {"FullscreenButton", "OFF", {0.5f, 1.0f}, {-130.0f, -165.0f}, {160.0f, 48.0f},
                                               "menu_button_grey", 24},
                                  panelObject, kSettings, "ToggleFullscreen", sound);
    settings->fullscreenText = full->getComponentInChildren<engine::Text>();
    label(widget(world, box, "ResolutionLabel", {0.5f, 1.0f}, {120.0f, -165.0f}, {200.0f, 44.0f}), "WINDOW", 26,
          TextAlign::MiddleLeft, kSoftWhite);
    GameObject* size = menuButton(world, box, {"ResolutionButton", "AS STARTED", {0.5f, 1.0f}, {360.0f, -165.0f},
                                               {220.0f, 48.0f}, "menu_button_grey", 22},
                                  panelObject, kSettings, "NextResolution", sound);
    settings->resolutionText = size->getComponentInChildren<engine::Text>();

    label(widget(world, box, "KeysHeading", {0.5f, 1.0f}, {0.0f, -222.0f}, {900.0f, 36.0f}),
          "KEYS  (click one, then press the new key)", 24, TextAlign::MiddleCenter, kMenuGold);
    // The actions in two columns of seven rows at most.
    const auto actions = keyActions();
    constexpr int kRows = 7;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Index 9 goes to the right column, third row: 9 % 7 = 2, so y = -262 - 88 = -350. The
        // grid holds 14 actions; a fifteenth would land on top of the eighth.
        const float column = i < kRows ? -260.0f : 260.0f;
        const float y = -262.0f - 44.0f * static_cast<float>(i % kRows);
        const std::string name(actions[i].name);
        label(widget(world, box, "Key" + name + "Label", {0.5f, 1.0f}, {column - 95.0f, y}, {230.0f, 40.0f}),
              std::string(actions[i].label), 22, TextAlign::MiddleLeft, kSoftWhite);
        const std::string buttonName = "Key" + name + "Button";
        // No handler is passed here because Rebind needs an argument, which is added to onClick
        // below. The name is kept in a local so that its characters outlive the call.
        GameObject* key = menuButton(world, box, {buttonName.c_str(), "", {0.5f, 1.0f}, {column + 130.0f, y}, {190.0f, 40.0f},
                                                  "menu_button_blue", 20},
                                     nullptr, nullptr, nullptr, sound);
        key->getComponent<engine::Button>()->onClick.add(panelObject, kSettings, "Rebind", name);
        // Texts are appended in the order of keyActions(), so the text at index i belongs to
        // action i.
        settings->keyTexts.emplace_back(key->getComponentInChildren<engine::Text>());
    }

    settings->status = label(widget(world, box, "DesktopStatus", {0.5f, 0.0f}, {0.0f, 104.0f}, {960.0f, 34.0f}), "", 22,
                             TextAlign::MiddleCenter, kSoftWhite);
    menuButton(world, box, {"ResetKeysButton", "RESET KEYS", {0.5f, 0.0f}, {-150.0f, 50.0f}, {240.0f, 60.0f},
                            "menu_button_red", 24},
               panelObject, kSettings, "ResetKeys", sound);
    GameObject* back = menuButton(world, box, {"DesktopSettingsBack", "BACK", {0.5f, 0.0f}, {150.0f, 50.0f}, {240.0f, 60.0f},
                                               "menu_button", 26},
                                  panelObject, kSettings, "CancelRebind", sound);
    // A second handler on the same button: BACK both cancels a rebind and hides the panel.
    back->getComponent<engine::Button>()->onClick.add(panelObject, "PanelToggle", "Hide");
    panelObject->setActive(false);
    return panelObject;
}

}  // namespace game::scenes
