// The main menu: the way to a match, the coin balance, the settings panel with the sound switches
// and the links, and the exit confirmation.
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/common/MenuKeys.h"
#include "game/common/ShareApp.h"
#include "game/common/SwitchPanels.h"
#include "game/menus/MainMenusScripto.h"
#include "game/menus/Profile.h"
#include "game/scenes/builders.h"
#include "game/scenes/desktop_settings.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"

namespace game::scenes {

using engine::GameObject;
using engine::TextAlign;
using engine::vec2;
using engine::vec4;
using engine::World;

namespace {

// The component name the menu's buttons send their clicks to. It has to match the script added to
// the "MainMenu" object.
constexpr const char* kMenu = "MainMenusScripto";

// One row of the settings panel: its name on the left and the switch's two faces on the right,
// one over the other (the menu shows one of them).
void switchRow(World& world, GameObject* box, GameObject* menu, GameObject* sound, float y, const char* what,
               const char* onName, const char* onOperation, const char* offName, const char* offOperation,
               GameObject*& onFace, GameObject*& offFace) {
    // `y` is the distance from the top of the box, so it is negative; the label and both faces
    // share it to stay on one line.
    label(widget(world, box, std::string(what) + "Label", {0.0f, 1.0f}, {190.0f, y}, {240.0f, 60.0f}), what, 32,
          TextAlign::MiddleLeft, kSoftWhite);
    // The face that turns it off is shown while it is on, so it reads "ON".
    offFace = menuButton(world, box, {offName, "ON", {1.0f, 1.0f}, {-170.0f, y}, {180.0f, 60.0f}, "menu_button_green"},
                         menu, kMenu, offOperation, sound);
    // The reverse of the face above: it is shown while the setting is off, reads "OFF" and calls
    // the operation that turns it on. Both faces have the same rect, so showing the two together
    // would hide the first.
    onFace = menuButton(world, box, {onName, "OFF", {1.0f, 1.0f}, {-170.0f, y}, {180.0f, 60.0f}, "menu_button_grey"},
                        menu, kMenu, onOperation, sound);
}

// Sizes the four tables below, whose entries belong together by index: choice 2 has the third
// flag, "FR" and the French greeting. The buttons' spacing in buildProfile is also worked out for
// four.
constexpr int kProfileChoices = 4;
constexpr const char* kAvatarPictures[kProfileChoices] = {"avatar_0", "avatar_1", "avatar_2", "avatar_3"};
constexpr const char* kFlagPictures[kProfileChoices] = {"flag_0", "flag_1", "flag_2", "flag_3"};
constexpr const char* kFlagNames[kProfileChoices] = {"EN", "ES", "FR", "DE"};
constexpr const char* kGreetings[kProfileChoices] = {"Hello, champ!", "Hola, campeon!", "Salut, champion !", "Hallo, Meister!"};

// The profile badge under the coins (picture, name, flag) and the panel that makes the profile.
void buildProfile(World& world, GameObject* canvas, GameObject* sound, GameObject* menuObject) {
    // The badge has the same place and size as the chooser button made further down, which covers
    // it while it is shown.
    GameObject* badge = widget(world, canvas, "Profile", {0.0f, 1.0f}, {150.0f, -118.0f}, {240.0f, 56.0f});
    picture(badge, "coin_panel", vec4(1.0f), false);
    auto* widgetOwner = badge->addComponent<mainmenu>();
    // The first picture is a starting value, as are the empty name and the first flag below.
    widgetOwner->CharctImg = picture(widget(world, badge, "CharctImg", {0.0f, 0.5f}, {34.0f, 0.0f}, {22.0f, 22.0f}),
                                     kAvatarPictures[0], vec4(1.0f), false);
    widgetOwner->nameText = label(widget(world, badge, "nameText", {0.0f, 0.5f}, {120.0f, 0.0f}, {130.0f, 40.0f}), "", 22,
                                  TextAlign::MiddleLeft, kSoftWhite);
    widgetOwner->flagimage = picture(widget(world, badge, "flagimage", {1.0f, 0.5f}, {-24.0f, 0.0f}, {22.0f, 14.0f}),
                                     kFlagPictures[0], vec4(1.0f), false);
    // These lists follow the same tables, in the same order, as the panel's own lists, so an index
    // chosen there means the same picture here.
    for (const char* p : kAvatarPictures) widgetOwner->charctersImg.emplace_back(p);
    for (const char* p : kFlagPictures) widgetOwner->flagimages.emplace_back(p);

    // The chooser that opens the panel until a profile is confirmed. It is made before the panel so
    // that the open panel's shade covers it like the rest of the menu.
    GameObject* chooser = menuButton(world, canvas, {"AwatarSelect", "MAKE YOUR PROFILE", {0.0f, 1.0f}, {150.0f, -118.0f},
                                                     {240.0f, 56.0f}, "menu_button_blue", 18},
                                     nullptr, nullptr, nullptr, sound);

    // The panel: a name, a picture, a flag and its greeting, the rank and the ladder's progress.
    GameObject* panelObject = menuDialog(world, canvas, "ProfilePanel", {760.0f, 560.0f}, "YOUR PROFILE");
    // The dialog's contents go into its child "Box", found by name. The result is used at once, so
    // menuDialog has to supply that child; the other dialogs below rely on it too.
    GameObject* box = &panelObject->transform().find("Box")->gameObject();
    // The script sits on the panel itself, not on the box, so the clicks and the input below name
    // `panelObject` as their target.
    auto* profile = panelObject->addComponent<Avatar>();

    GameObject* field = widget(world, box, "InputField", {0.5f, 1.0f}, {0.0f, -120.0f}, {420.0f, 56.0f});
    // This picture keeps its touches, which lets a press anywhere on the field reach the
    // InputField; the text is inset 12 units inside it.
    picture(field, "name_field");
    auto* input = field->addComponent<engine::InputField>();
    input->characterLimit = 14;
    input->textComponent = label(group(world, field, "Text", 12.0f), "", 26, TextAlign::MiddleLeft, kMenuBackdrop);
    // CheckState runs on a change of the text, so the panel can respond while the name is being
    // typed.
    input->onValueChanged.add(panelObject, "Avatar", "CheckState");
    profile->InputField = input;

    // The ticks sit on the corner of the chosen picture and flag.
    profile->tickcharct = widget(world, box, "tickcharct", {1.0f, 1.0f}, {0.0f, 0.0f}, {20.0f, 20.0f}, {1.0f, 1.0f});
    // The ticks take no touches, so a picture or flag stays clickable under its tick.
    picture(profile->tickcharct.get(), "coin_icon", vec4(1.0f), false);
    profile->tickflag = widget(world, box, "tickflag", {1.0f, 1.0f}, {0.0f, 0.0f}, {20.0f, 20.0f}, {1.0f, 1.0f});
    picture(profile->tickflag.get(), "coin_icon", vec4(1.0f), false);
    for (int i = 0; i < kProfileChoices; ++i) {
        // Four columns 110 apart, centred on the box: -165, -55, 55 and 165. Pictures and flags
        // share the x, so choice i is one column.
        const float x = -165.0f + 110.0f * static_cast<float>(i);
        // No action is given here because the click has to carry the index, and that call is added
        // below. The flags do the same.
        GameObject* pic = menuButton(world, box, {"CharacterImg", "", {0.5f, 1.0f}, {x, -210.0f}, {80.0f, 80.0f},
                                                  kAvatarPictures[i], 20},
                                     nullptr, nullptr, nullptr, sound);
        // The button is made under the shared name and then numbered, giving CharacterImg0 to
        // CharacterImg3.
        pic->setName("CharacterImg" + std::to_string(i));
        // The caption counts from 1 for the player, while GetCharct is given the index from 0: the
        // button marked "1" sends 0.
        pic->getComponentInChildren<engine::Text>()->text = std::to_string(i + 1);
        pic->getComponent<engine::Button>()->onClick.add(panelObject, "Avatar", "GetCharct", i);
        profile->CharacterImg.emplace_back(pic);
        profile->charctersImg.emplace_back(kAvatarPictures[i]);

        GameObject* flag = menuButton(world, box, {"flagimages", kFlagNames[i], {0.5f, 1.0f}, {x, -300.0f}, {90.0f, 56.0f},
                                                   kFlagPictures[i], 22},
                                      nullptr, nullptr, nullptr, sound);
        flag->setName("flagimages" + std::to_string(i));
        flag->getComponent<engine::Button>()->onClick.add(panelObject, "Avatar", "GetFlag", i);
        profile->flagimages.emplace_back(flag);
        profile->flagsprit.emplace_back(kFlagPictures[i]);

        // The greetings lie on one another in the same place, so just one should be active at a
        // time; it starts with the first.
        GameObject* greeting = widget(world, box, "greetings" + std::to_string(i), {0.5f, 1.0f}, {0.0f, -360.0f},
                                      {600.0f, 40.0f});
        label(greeting, kGreetings[i], 26, TextAlign::MiddleCenter, kMenuGold);
        greeting->setActive(i == 0);
        profile->greetings.emplace_back(greeting);
    }
    // The ticks can be placed only now, since they need the buttons made in the loop. Both start
    // on choice 0, which agrees with the greeting left active and with the badge's first picture
    // and flag.
    placeTick(profile->tickcharct.get(), profile->CharacterImg[0].get());
    placeTick(profile->tickflag.get(), profile->flagimages[0].get());
    profile->rank = label(widget(world, box, "rank", {0.5f, 0.0f}, {-150.0f, 150.0f}, {200.0f, 36.0f}), "RANK 01", 24,
                          TextAlign::MiddleCenter, kSoftWhite);
    GameObject* track = widget(world, box, "slider", {0.5f, 0.0f}, {110.0f, 150.0f}, {300.0f, 18.0f});
    picture(track, "bar_track", vec4(1.0f), false);
    auto* progress = track->addComponent<engine::Slider>();
    // The bar is inset 3 units so that the track shows as a border round it. The slider drives it
    // through fillRect.
    GameObject* fill = group(world, track, "Fill", 3.0f);
    picture(fill, "bar_fill_gold", vec4(1.0f), false);
    progress->fillRect = fill->getComponent<engine::RectTransform>();
    // The slider shows progress and is not for the player to drag.
    progress->interactable = false;
    profile->slider = progress;

    profile->ContinueBtn = menuButton(world, box, {"ContinueBtn", "CONTINUE", {0.5f, 0.0f}, {0.0f, 65.0f}, {260.0f, 64.0f},
                                                   "menu_button_green", 26},
                                      panelObject, "Avatar", "ContinueAvatar", sound);
    // Confirming a profile may be followed by an ad (remote switch "playerprofile_ok"), and says so.
    profile->ContinueBtn->getComponent<engine::Button>()->onClick.add(menuObject, kMenu, "PlayerProfileAds");
    GameObject* adNote = widget(world, profile->ContinueBtn.get(), "ADTexts0", {1.0f, 1.0f}, {-26.0f, -14.0f}, {44.0f, 20.0f});
    label(adNote, "AD", 15, TextAlign::MiddleCenter, {1.0f, 1.0f, 1.0f, 0.9f});
    adNote->setActive(false);
    // Slot 0 is this button's note; buildMainMenu fills slots 1 and 2. The menu script is looked
    // up here, so it has to be on `menuObject` before buildProfile is called.
    menuObject->getComponent<MainMenusScripto>()->ADTexts[0] = adNote;
    // Hidden until the panel's script shows it, so a profile cannot be confirmed as soon as the
    // panel opens.
    profile->ContinueBtn->setActive(false);
    // The panel is switched off last, once its contents are built and wired.
    panelObject->setActive(false);

    // The toggle sits on the chooser and points at the panel, because the panel is inactive when
    // the click has to open it.
    chooser->addComponent<PanelToggle>()->panel = panelObject;
    auto& clicked = chooser->getComponent<engine::Button>()->onClick;
    // One click opens the panel and then brings its progress bar and rank up to date, replacing
    // the starting "RANK 01". Show is registered first, so the two updates come after it.
    clicked.add(chooser, "PanelToggle", "Show");
    clicked.add(panelObject, "Avatar", "updateprogressbar");
    clicked.add(panelObject, "Avatar", "checkrank");
    widgetOwner->AwatarSelect = chooser;
}

}  // namespace

// Builds the menu in layers: the buttons that are in view first, then the dialogs, which have to
// come later to be drawn over them. The menu script is made early, since buildProfile and the
// buttons need it, and its fields are filled in as the widgets they name are made.
void buildMainMenu(World& world) {
    // The click sound comes first because the menu's buttons are handed it as they are made.
    GameObject* sound = menuClickSound(world);
    menuRing(world, 0, 3);
    GameObject* canvas = menuCanvas(world, "Canvas", false);
    // The script lives on an object of its own, outside the canvas, and is the target of most
    // clicks below.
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
    // The " 0" is a starting text; the menu script holds the label so that it can write the real
    // balance.
    menu->coin = label(widget(world, purse, "coin", {0.0f, 0.5f}, {140.0f, 0.0f}, {170.0f, 50.0f}), " 0", 30,
                       TextAlign::MiddleLeft, kMenuGold);
    // Made without an action, since the offer it opens does not exist yet; the click is added once
    // that dialog is built.
    GameObject* freeCoins = menuButton(world, canvas, {"FreeCoinsButton", "+500 COINS", {1.0f, 1.0f}, {-150.0f, -50.0f},
                                                       {240.0f, 60.0f}, "menu_button_green", 22},
                                       nullptr, nullptr, nullptr, sound);

    // The way to a match.
    GameObject* play = menuButton(world, canvas, {"PlayButton", "PLAY", {0.5f, 0.5f}, {0.0f, 70.0f}, {320.0f, 100.0f},
                                                  "menu_button", 48},
                                  menuObject, kMenu, "Play", sound);
    // Hangs from the play button's top right corner, so it moves with the button. It is handed to
    // the menu as a text, while the other "AD" notes are handed over as objects.
    menu->ADtext = label(widget(world, play, "ADtext", {1.0f, 1.0f}, {-28.0f, -16.0f}, {48.0f, 22.0f}), "AD", 16,
                         TextAlign::MiddleCenter, {1.0f, 1.0f, 1.0f, 0.9f});
    // The method names are passed as strings, so their spelling here, "Car_Selecion" and
    // "ModeSelecion" included, has to match the names the script goes by.
    menuButton(world, canvas, {"CharacterSelectionButton", "WRESTLERS", {0.5f, 0.5f}, {0.0f, -50.0f}, {300.0f, 66.0f},
                               "menu_button_blue", 26},
               menuObject, kMenu, "Car_Selecion", sound);
    menuButton(world, canvas, {"ModesSelectionButton", "MODES", {0.5f, 0.5f}, {0.0f, -130.0f}, {300.0f, 66.0f},
                               "menu_button_blue", 26},
               menuObject, kMenu, "ModeSelecion", sound);

    // Bottom corners: settings and exit.
    menuButton(world, canvas, {"SettingButton", "SETTINGS", {0.0f, 0.0f}, {130.0f, 60.0f}, {200.0f, 64.0f},
                               "menu_button_grey", 24},
               menuObject, kMenu, "OnSetting", sound);
    menuButton(world, canvas, {"ExitButton", "EXIT", {1.0f, 0.0f}, {-130.0f, 60.0f}, {200.0f, 64.0f}, "menu_button_red", 24},
               menuObject, kMenu, "onClickExit", sound);

    // Called after the menu's buttons so that the open profile panel covers them, and after the
    // script is on `menuObject`, which it writes a note into.
    buildProfile(world, canvas, sound, menuObject);

    // The free coins: a video for 500 coins, or no thanks (after either of which an ad may follow,
    // as the remote switches say).
    GameObject* offer = menuDialog(world, canvas, "RewardPanel", {700.0f, 340.0f}, "FREE COINS");
    GameObject* offerBox = &offer->transform().find("Box")->gameObject();
    // Here the toggle sits on the dialog it controls, and the buttons inside and outside it call
    // its Show and Hide by name.
    offer->addComponent<PanelToggle>()->panel = offer;
    label(widget(world, offerBox, "Offer", {0.5f, 0.5f}, {0.0f, 20.0f}, {640.0f, 60.0f}),
          "Watch a short video and get 500 coins.", 26, TextAlign::MiddleCenter, kSoftWhite);
    GameObject* watch = menuButton(world, offerBox, {"WatchButton", "WATCH", {0.5f, 0.0f}, {-130.0f, 70.0f}, {200.0f, 70.0f},
                                                     "menu_button_green", 30},
                                   menuObject, kMenu, "WatchForCoins", sound);
    // The click first asks the menu for the video and then closes the offer. The two buttons below
    // follow the same pattern: the menu's call first, Hide second.
    watch->getComponent<engine::Button>()->onClick.add(offer, "PanelToggle", "Hide");
    GameObject* cancel = menuButton(world, offerBox, {"CancelButton", "NO THANKS", {0.5f, 0.0f}, {130.0f, 70.0f},
                                                      {200.0f, 70.0f}, "menu_button_grey", 24},
                                    menuObject, kMenu, "CallForInterstitial", sound);
    cancel->getComponent<engine::Button>()->onClick.add(offer, "PanelToggle", "Hide");
    // Closing by the cross calls a different menu method from "NO THANKS", so the menu can tell
    // the two ways of declining apart.
    GameObject* close = menuButton(world, offerBox, {"CloseButton", "X", {1.0f, 1.0f}, {-36.0f, -36.0f}, {48.0f, 48.0f},
                                                     "menu_button_red", 24},
                                   menuObject, kMenu, "CallForInterstitialcancel", sound);
    close->getComponent<engine::Button>()->onClick.add(offer, "PanelToggle", "Hide");
    // Starts at 1 because the profile's Continue button has slot 0. Cancel gets slot 1 and close
    // slot 2, so the order of the list below matters and ADTexts needs at least three slots.
    int adLabel = 1;
    for (GameObject* b : {cancel, close}) {
        GameObject* note = widget(world, b, "ADTexts" + std::to_string(adLabel), {0.5f, 0.0f}, {0.0f, -14.0f}, {44.0f, 20.0f});
        label(note, "AD", 15, TextAlign::MiddleCenter, {1.0f, 1.0f, 1.0f, 0.9f});
        // The notes start hidden, so a button does not announce an ad until its note is switched
        // on.
        note->setActive(false);
        menu->ADTexts[static_cast<std::size_t>(adLabel++)] = note;
    }
    offer->setActive(false);
    // With the dialog finished and hidden, the free-coins button made earlier can now be given its
    // action.
    freeCoins->getComponent<engine::Button>()->onClick.add(offer, "PanelToggle", "Show");

    // The settings panel: the switches, the links and the way back.
    GameObject* settings = menuDialog(world, canvas, "settingPanel", {720.0f, 560.0f}, "SETTINGS");
    GameObject* box = &settings->transform().find("Box")->gameObject();
    // switchRow returns the faces through references to plain pointers, so they are collected here
    // and then copied into the menu's fields.
    GameObject *musicOnFace = nullptr, *musicOffFace = nullptr, *soundOnFace = nullptr, *soundOffFace = nullptr;
    // The "on" name and operation come before the "off" pair, and the two faces follow in the same
    // order. The strings are all of one type, so a swapped pair would still compile and turn the
    // switch round.
    switchRow(world, box, menuObject, sound, -130.0f, "Music", "musicOn", "MusicOn", "musicOff", "MusicOff", musicOnFace,
              musicOffFace);
    switchRow(world, box, menuObject, sound, -210.0f, "Sound", "soundOn", "SoundOn", "soundOff", "SoundOff", soundOnFace,
              soundOffFace);
    menu->musicOn = musicOnFace;
    menu->musicOff = musicOffFace;
    menu->soundOn = soundOnFace;
    menu->soundOff = soundOffFace;
    // The four links form two columns at -165 and 165. At 300 wide they leave 30 between columns,
    // and rows 75 apart leave 15 between buttons 60 high.
    menuButton(world, box, {"RateUsButton", "RATE US", {0.5f, 1.0f}, {-165.0f, -300.0f}, {300.0f, 60.0f}, "menu_button_blue",
                            24},
               menuObject, kMenu, "RateUs", sound);
    menuButton(world, box, {"MoreGamesButton", "MORE GAMES", {0.5f, 1.0f}, {165.0f, -300.0f}, {300.0f, 60.0f},
                            "menu_button_blue", 24},
               menuObject, kMenu, "MoreGames", sound);
    menuButton(world, box, {"PrivacyButton", "PRIVACY POLICY", {0.5f, 1.0f}, {-165.0f, -375.0f}, {300.0f, 60.0f},
                            "menu_button_blue", 24},
               menuObject, kMenu, "Privacy", sound);
    // Sharing is handled by a component on the button itself, so the button is made without an
    // action and is then its own target.
    GameObject* share = menuButton(world, box, {"ShareButton", "SHARE", {0.5f, 1.0f}, {165.0f, -375.0f}, {300.0f, 60.0f},
                                                "menu_button_blue", 24},
                                   nullptr, nullptr, nullptr, sound);
    auto* sharer = share->addComponent<ShareApp>();
    sharer->subject = "Come and wrestle";
    // The text is put together once, while the menu is built, with the link the menu script gives
    // at that moment.
    sharer->body = "I am climbing the ladder in Wrestle. Get it here: " + menu->storePageLink();
    share->getComponent<engine::Button>()->onClick.add(share, "ShareApp", "shareText");
    menuButton(world, box, {"SettingBack", "BACK", {0.5f, 0.0f}, {-150.0f, 60.0f}, {240.0f, 64.0f},
                                               "menu_button", 28},
                                  menuObject, kMenu, "SettingBack", sound);
    menu->settingPanel = settings;
    // Volumes, the window and the keys, on a panel of their own over this one.
    GameObject* desktop = buildDesktopSettings(world, canvas, sound);
    // The button belongs to the settings box though the panel it opens hangs from the canvas, so
    // the settings stay open underneath.
    menuButton(world, box, {"DesktopSettingsButton", "KEYS & SCREEN", {0.5f, 0.0f}, {150.0f, 60.0f}, {240.0f, 64.0f},
                            "menu_button_blue", 24},
               desktop, "PanelToggle", "Show", sound);

    // The exit confirmation.
    GameObject* exit = menuDialog(world, canvas, "exitPanel", {640.0f, 340.0f}, "LEAVE THE RING?");
    GameObject* exitBox = &exit->transform().find("Box")->gameObject();
    label(widget(world, exitBox, "Question", {0.5f, 0.5f}, {0.0f, 20.0f}, {560.0f, 60.0f}),
          "Do you really want to quit the game?", 26, TextAlign::MiddleCenter, kSoftWhite);
    // Yes and No stand at equal distances from the middle: -130 and 130 with a width of 200 leave
    // 60 between them.
    menuButton(world, exitBox, {"YesButton", "YES", {0.5f, 0.0f}, {-130.0f, 70.0f}, {200.0f, 70.0f}, "menu_button_red", 30},
               menuObject, kMenu, "onClickYes", sound);
    menuButton(world, exitBox, {"NoButton", "NO", {0.5f, 0.0f}, {130.0f, 70.0f}, {200.0f, 70.0f},
                                                 "menu_button_green", 30},
                                menuObject, kMenu, "onClickNo", sound);
    menu->exitPanel = exit;

    // The back key asks before quitting; with a panel open the menu gets its first input back.
    menuObject->addComponent<BackKey>()->onBack.add(menuObject, kMenu, "onClickExit");
    auto* refocus = world.createObject("ControllerRefocus")->addComponent<ControllerRefocus>();
    // It is given the canvas, not the "MainMenu" object, because the inputs it has to look through
    // are under the canvas.
    refocus->Menu = canvas;
    // Play is selected from the start, so a keyboard or a controller has a place to begin without
    // a pointer.
    world.system<engine::UiSystem>().setFirstSelected(play->getComponent<engine::Button>());
}

}  // namespace game::scenes
