// The main menu: the way to a match, the coin balance, the settings panel with the sound switches
// and the links, and the exit confirmation.
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/common/MenuKeys.h"
#include "game/common/ShareApp.h"
#include "game/menus/MainMenusScripto.h"
#include "game/scenes/builders.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"

namespace game::scenes {

using engine::GameObject;
using engine::TextAlign;
using engine::vec2;
using engine::vec4;
using engine::World;

namespace {

constexpr vec4 kSoftWhite{0.88f, 0.9f, 0.95f, 1.0f};
constexpr const char* kMenu = "MainMenusScripto";

// One row of the settings panel: its name on the left and the switch's two faces on the right,
// one over the other (the menu shows one of them).
void switchRow(World& world, GameObject* box, GameObject* menu, GameObject* sound, float y, const char* what,
               const char* onName, const char* onOperation, const char* offName, const char* offOperation,
               GameObject*& onFace, GameObject*& offFace) {
    label(widget(world, box, std::string(what) + "Label", {0.0f, 1.0f}, {190.0f, y}, {240.0f, 60.0f}), what, 32,
          TextAlign::MiddleLeft, kSoftWhite);
    // The face that turns it off is shown while it is on, so it reads "ON".
    offFace = menuButton(world, box, {offName, "ON", {1.0f, 1.0f}, {-170.0f, y}, {180.0f, 60.0f}, "menu_button_green"},
                         menu, kMenu, offOperation, sound);
    onFace = menuButton(world, box, {onName, "OFF", {1.0f, 1.0f}, {-170.0f, y}, {180.0f, 60.0f}, "menu_button_grey"},
                        menu, kMenu, onOperation, sound);
}

}  // namespace

void buildMainMenu(World& world) {
    GameObject* sound = menuClickSound(world);
    GameObject* canvas = menuCanvas(world, "Canvas");
    GameObject* menuObject = world.createObject("MainMenu");
    auto* menu = menuObject->addComponent<MainMenusScripto>();
    menu->music = menuMusic();
    menu->sound = sound;

    menuTitle(world, canvas, "WRESTLE", "Climb the ladder of twenty-five bouts");

    // The coin balance, top left.
    GameObject* purse = widget(world, canvas, "CoinPurse", {0.0f, 1.0f}, {150.0f, -50.0f}, {240.0f, 60.0f});
    picture(purse, "coin_panel", vec4(1.0f), false);
    GameObject* coinIcon = widget(world, purse, "CoinIcon", {0.0f, 0.5f}, {34.0f, 0.0f}, {22.0f, 22.0f});
    picture(coinIcon, "coin_icon", vec4(1.0f), false);
    menu->coin = label(widget(world, purse, "coin", {0.0f, 0.5f}, {140.0f, 0.0f}, {170.0f, 50.0f}), " 0", 30,
                       TextAlign::MiddleLeft, kMenuGold);
    menuButton(world, canvas, {"FreeCoinsButton", "+500 COINS", {1.0f, 1.0f}, {-150.0f, -50.0f}, {240.0f, 60.0f},
                               "menu_button_green", 22},
               menuObject, kMenu, "WatchForCoins", sound);

    // The way to a match.
    GameObject* play = menuButton(world, canvas, {"PlayButton", "PLAY", {0.5f, 0.5f}, {0.0f, 70.0f}, {380.0f, 100.0f},
                                                  "menu_button", 48},
                                  menuObject, kMenu, "Play", sound);
    menu->ADtext = label(widget(world, play, "ADtext", {1.0f, 1.0f}, {-28.0f, -16.0f}, {48.0f, 22.0f}), "AD", 16,
                         TextAlign::MiddleCenter, {1.0f, 1.0f, 1.0f, 0.9f});
    menuButton(world, canvas, {"CharacterSelectionButton", "WRESTLERS", {0.5f, 0.5f}, {-125.0f, -60.0f}, {230.0f, 70.0f},
                               "menu_button_blue", 26},
               menuObject, kMenu, "Car_Selecion", sound);
    menuButton(world, canvas, {"ModesSelectionButton", "MODES", {0.5f, 0.5f}, {125.0f, -60.0f}, {230.0f, 70.0f},
                               "menu_button_blue", 26},
               menuObject, kMenu, "ModeSelecion", sound);

    // Bottom corners: settings and exit.
    menuButton(world, canvas, {"SettingButton", "SETTINGS", {0.0f, 0.0f}, {130.0f, 60.0f}, {200.0f, 64.0f},
                               "menu_button_grey", 24},
               menuObject, kMenu, "OnSetting", sound);
    menuButton(world, canvas, {"ExitButton", "EXIT", {1.0f, 0.0f}, {-130.0f, 60.0f}, {200.0f, 64.0f}, "menu_button_red", 24},
               menuObject, kMenu, "onClickExit", sound);

    // The settings panel: the switches, the links and the way back.
    GameObject* settings = menuDialog(world, canvas, "settingPanel", {720.0f, 560.0f}, "SETTINGS");
    GameObject* box = &settings->transform().find("Box")->gameObject();
    GameObject *musicOnFace = nullptr, *musicOffFace = nullptr, *soundOnFace = nullptr, *soundOffFace = nullptr;
    switchRow(world, box, menuObject, sound, -130.0f, "Music", "musicOn", "MusicOn", "musicOff", "MusicOff", musicOnFace,
              musicOffFace);
    switchRow(world, box, menuObject, sound, -210.0f, "Sound", "soundOn", "SoundOn", "soundOff", "SoundOff", soundOnFace,
              soundOffFace);
    menu->musicOn = musicOnFace;
    menu->musicOff = musicOffFace;
    menu->soundOn = soundOnFace;
    menu->soundOff = soundOffFace;
    menuButton(world, box, {"RateUsButton", "RATE US", {0.5f, 1.0f}, {-165.0f, -300.0f}, {300.0f, 60.0f}, "menu_button_blue",
                            24},
               menuObject, kMenu, "RateUs", sound);
    menuButton(world, box, {"MoreGamesButton", "MORE GAMES", {0.5f, 1.0f}, {165.0f, -300.0f}, {300.0f, 60.0f},
                            "menu_button_blue", 24},
               menuObject, kMenu, "MoreGames", sound);
    menuButton(world, box, {"PrivacyButton", "PRIVACY POLICY", {0.5f, 1.0f}, {-165.0f, -375.0f}, {300.0f, 60.0f},
                            "menu_button_blue", 24},
               menuObject, kMenu, "Privacy", sound);
    GameObject* share = menuButton(world, box, {"ShareButton", "SHARE", {0.5f, 1.0f}, {165.0f, -375.0f}, {300.0f, 60.0f},
                                                "menu_button_blue", 24},
                                   nullptr, nullptr, nullptr, sound);
    auto* sharer = share->addComponent<ShareApp>();
    sharer->subject = "Come and wrestle";
    sharer->body = "I am climbing the ladder in Wrestle. Get it here: " + menu->storePageLink();
    share->getComponent<engine::Button>()->onClick.add(share, "ShareApp", "shareText");
    menuButton(world, box, {"SettingBack", "BACK", {0.5f, 0.0f}, {0.0f, 60.0f}, {240.0f, 64.0f},
                                               "menu_button", 28},
                                  menuObject, kMenu, "SettingBack", sound);
    menu->settingPanel = settings;

    // The exit confirmation.
    GameObject* exit = menuDialog(world, canvas, "exitPanel", {640.0f, 340.0f}, "LEAVE THE RING?");
    GameObject* exitBox = &exit->transform().find("Box")->gameObject();
    label(widget(world, exitBox, "Question", {0.5f, 0.5f}, {0.0f, 20.0f}, {560.0f, 60.0f}),
          "Do you really want to quit the game?", 26, TextAlign::MiddleCenter, kSoftWhite);
    menuButton(world, exitBox, {"YesButton", "YES", {0.5f, 0.0f}, {-130.0f, 70.0f}, {200.0f, 70.0f}, "menu_button_red", 30},
               menuObject, kMenu, "onClickYes", sound);
    menuButton(world, exitBox, {"NoButton", "NO", {0.5f, 0.0f}, {130.0f, 70.0f}, {200.0f, 70.0f},
                                                 "menu_button_green", 30},
                                menuObject, kMenu, "onClickNo", sound);
    menu->exitPanel = exit;

    // The back key asks before quitting; with a panel open the menu gets its first input back.
    menuObject->addComponent<BackKey>()->onBack.add(menuObject, kMenu, "onClickExit");
    auto* refocus = world.createObject("ControllerRefocus")->addComponent<ControllerRefocus>();
    refocus->Menu = canvas;
    world.system<engine::UiSystem>().setFirstSelected(play->getComponent<engine::Button>());
}

}  // namespace game::scenes
