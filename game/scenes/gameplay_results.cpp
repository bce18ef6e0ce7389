// The match's HUD controller and its panels: the pause button and the pause panel, the level
// banner, the end-of-bout counter, the level complete and level failed panels with their reward
// buttons and the coin ladder, the rating prompt, the revive offer and its count-down, the two
// level-up pop-ups, the congratulations panel, and the match music.
#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/audio.h"
#include "engine/sim/tween.h"
#include "engine/ui/ui.h"
#include "game/common/SwitchPanels.h"
#include "game/common/objects.h"
#include "game/match/FKManager.h"
#include "game/results/RewardManagerScript.h"
#include "game/results/UI.h"
#include "game/services/ReviveAdController.h"
#include "game/scenes/gameplay_parts.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"
#include "game/state/keys.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::vec4;
using engine::World;

namespace {

// Used for the banner, the counters and the reward total; kLoseRed below serves just the failed
// panel's heading.
constexpr vec4 kWinGold{0.98f, 0.8f, 0.2f, 1.0f};
constexpr vec4 kLoseRed{0.95f, 0.3f, 0.25f, 1.0f};

// The wrestlers the complete panel pictures, in the order of their coin thresholds.
constexpr std::array<const char*, 7> kMockUps{"mockup_big", "mockup_g1", "mockup_p5", "mockup_p4",
                                              "mockup_g2",  "mockup_vorn", "mockup_brask"};

// Returns the Text that holds the amount, left empty here, so the caller has to keep the pointer
// for whoever writes the figure. The row hangs from the top centre of the box and y is measured
// from there, so a lower row needs a more negative y.
engine::Text* coinRow(World& world, GameObject* box, float y) {
    GameObject* row = widget(world, box, "CoinRow", {0.5f, 1.0f}, {0.0f, y}, {300.0f, 50.0f});
    picture(row, "coin_panel", kWhite, false);
    GameObject* icon = widget(world, row, "CoinIcon", {0.0f, 0.5f}, {100.0f, 0.0f}, {36.0f, 36.0f});
    picture(icon, "coin_icon", kWhite, false);
    label(group(world, icon, "Mark"), "$", 22, engine::TextAlign::MiddleCenter, {0.45f, 0.3f, 0.02f, 1.0f});
    // The sum beside its coin, the pair about the row's middle.
    return label(widget(world, row, "Coins", {0.0f, 0.5f}, {240.0f, 0.0f}, {220.0f, 44.0f}), "", 30,
                 engine::TextAlign::MiddleLeft, kSoftWhite);
}

// A rewarded button: it names its reward for the dispatcher and asks the panel's ad events for
// the video.
GameObject* rewardButton(World& world, GameObject* box, const MenuButtonSpec& spec, int rewardId,
                         GameObject* adEventsOwner, GameObject* uiObject) {
    // The four nulls leave the click unwired, because this button needs three listeners in a set
    // order: GetId names the reward, ShowRewaredAd then asks for the video, and the sound comes
    // last. adEventsOwner must carry a RewaredAdsEvents, which listenForRewards puts on the panel.
    GameObject* b = menuButton(world, box, spec, nullptr, nullptr, nullptr, nullptr);
    // The id is the link between a button and what the dispatcher pays. Those in use here are 3
    // for doubling, 5 to 9 for the ladder, 10 for the free coins and 11 for skipping the level, so
    // a new button needs a number outside these.
    b->addComponent<IdSetter>()->ID = rewardId;
    auto* click = b->getComponent<engine::Button>();
    click->onClick.add(b, "IdSetter", "GetId");
    click->onClick.add(adEventsOwner, "RewaredAdsEvents", "ShowRewaredAd");
    click->onClick.add(uiObject, "UI", "PopUpSound");
    return b;
}

// The panel's one listener for rewards, passing each to the dispatcher: one per panel, so a reward
// is paid once whichever of its buttons asked for it.
void listenForRewards(GameObject* panelObject, GameObject* dispatcher) {
    // The component added here is the one that rewardButton's clicks look for by name on the
    // panel. A second call for the same panel would add a second listener and pass the same reward
    // on twice.
    auto* events = panelObject->addComponent<RewaredAdsEvents>();
    events->onRewardedAdsDisplayed.add(dispatcher, "RewardManagerScript", "OnEndRewardedAds");
}

// Relies on menuDialog putting the box first under its cover. Anything else parented to a cover
// must be added after the box, as the coin ladder is on the failed panel, or this returns the
// wrong object.
GameObject* boxOf(GameObject* cover) { return &cover->transform().child(0)->gameObject(); }

// A pop-up beside the complete panel, which leaves the panel's buttons free.
GameObject* popUp(World& world, GameObject* canvas, const char* name, const std::string& heading,
                  const std::string& body, const char* closeName, const char* closeOperation, GameObject* uiObject) {
    // The three pop-ups share this anchor, offset and size, so two shown together would lie
    // exactly on top of each other.
    GameObject* box = widget(world, canvas, name, {1.0f, 0.5f}, {-128.0f, 40.0f}, {236.0f, 300.0f});
    picture(box, "menu_panel");
    label(widget(world, box, "Heading", {0.5f, 1.0f}, {0.0f, -40.0f}, {220.0f, 50.0f}), heading, 30,
          engine::TextAlign::MiddleCenter, kMenuGold);
    label(widget(world, box, "Body", {0.5f, 0.5f}, {0.0f, 20.0f}, {220.0f, 90.0f}), body, 22,
          engine::TextAlign::MiddleCenter, kSoftWhite);
    // closeName is just the button object's name; closeOperation is the UI operation the click
    // calls, and it must match the controller's spelling exactly.
    menuButton(world, box, {closeName, "OK", {0.5f, 0.0f}, {0.0f, 50.0f}, {150.0f, 60.0f}, "menu_button_green", 28},
               uiObject, "UI", closeOperation, nullptr);
    box->setActive(false);
    return box;
}

}  // namespace

// Builds each panel, hides it and hands its pointer to the UI component, which needs it to bring
// the panel up later. Buttons are bound by component and operation name as strings, so renaming an
// operation in UI without changing it here compiles but leaves the button pointing at nothing.
void buildResults(World& world, GameObject* hudCanvas, GameObject* settings) {
    // The stored number counts from zero, so 0 reads as level 1, and the clamp keeps a negative or
    // too large value inside 1 to kLevelCount. The captions below are formatted once from this
    // value and do not follow a later change of the stored number.
    const int level = std::clamp(read(world.prefs(), keys::ELevelNumber) + 1, 1, keys::kLevelCount);
    // May stay null, either because no settings object was passed or because it has no FKManager;
    // the revive button then falls back to the HUD canvas.
    FKManager* keeper = settings ? settings->getComponent<FKManager>() : nullptr;

    // The hub of the screen: it carries UI and ReviveOffer, is the parent of the music, the sound
    // source and the reward dispatcher, and is the target of most button clicks.
    GameObject* uiObject = world.createObject("UI");
    uiObject->addComponent<engine::AudioSource>()->playOnAwake = false;  // the counter's beeps
    auto* ui = uiObject->addComponent<UI>();
    ui->counterSound = {engine::AudioClip{"counter_1", 0.3f}, engine::AudioClip{"counter_2", 0.3f},
                        engine::AudioClip{"counter_3", 0.5f}};
    ui->popUp = engine::AudioClip{"pop_up", 0.25f};

    // The match music loops from the start while "Music" is on; the controller switches it.
    GameObject* music = world.createObject("music", uiObject);
    // Unlike the two effect sources, this one keeps the default playOnAwake. It sits on an object
    // of its own, so it can be switched without touching the effects.
    auto* track = music->addComponent<engine::AudioSource>();
    track->clip = engine::AudioClip{"match_music", 16.0f};
    track->loop = true;
    track->volume = 0.45f;
    ui->music = music;
    GameObject* sound = world.createObject("sound", uiObject);
    sound->addComponent<engine::AudioSource>()->playOnAwake = false;
    ui->sound = sound;

    // Created ahead of the panels, since both listenForRewards calls below need it as their
    // target.
    GameObject* dispatcher = world.createObject("RewardManager", uiObject);
    dispatcher->addComponent<RewardManagerScript>();

    // ---- on the HUD: the level banner, the pause button, the end counter (beside the end poses)
    GameObject* banner = widget(world, hudCanvas, "level_no_text", {0.5f, 0.5f}, {0.0f, 150.0f}, {600.0f, 90.0f});
    // Starts empty, as the end counter does, so nothing is drawn until a text is written.
    ui->level_no_text = label(banner, "", 64, engine::TextAlign::MiddleCenter, kWinGold);

    GameObject* pause = menuButton(world, hudCanvas, {"pauseBtn", "II", {1.0f, 1.0f}, {-60.0f, -60.0f}, {70.0f, 70.0f},
                                                      "pause_button", 30},
                                   uiObject, "UI", "OnPause", nullptr);
    // menuButton binds one operation; further ones, such as the click sound, are added to its
    // Button afterwards and follow the main action.
    pause->getComponent<engine::Button>()->onClick.add(uiObject, "UI", "PopUpSound");
    ui->pauseBtn = pause;

    GameObject* counter = widget(world, hudCanvas, "Counter", {0.5f, 0.5f}, {-400.0f, -20.0f}, {240.0f, 200.0f});
    ui->Counter = label(counter, "", 150, engine::TextAlign::MiddleCenter, kWinGold);
    // Shrinks the figure from 1.6 times its size to normal in 0.3 s, slowing as it settles.
    auto* pop = counter->addComponent<engine::TweenScale>();
    pop->from = {1.6f, 1.6f, 1.0f};
    pop->to = {1.0f, 1.0f, 1.0f};
    pop->duration = 0.3f;
    pop->ease = engine::Ease::EaseOut;

    // ---- the revive offer: a button on the fight HUD, and its panel with the count-down
    GameObject* fightHud = keeper && keeper->GameScreenUI ? keeper->GameScreenUI.get() : hudCanvas;
    // Parented to the fight screen where there is one, so the button goes away with that screen,
    // while the panel it opens hangs on the HUD canvas and stays independent of it.
    GameObject* reviveButton = menuButton(world, fightHud, {"ReviveButton", "REVIVE (AD)", {0.5f, 1.0f}, {0.0f, -150.0f},
                                                            {260.0f, 70.0f}, "menu_button_green", 28},
                                          uiObject, "ReviveOffer", "OpenRevivePanel", nullptr);
    auto* offer = uiObject->addComponent<ReviveOffer>();
    offer->reviveButton = reviveButton;

    GameObject* revive = menuDialog(world, hudCanvas, "RevivePanel", {620.0f, 420.0f}, "REVIVE?");
    GameObject* reviveBox = boxOf(revive);
    label(widget(world, reviveBox, "Offer", {0.5f, 1.0f}, {0.0f, -100.0f}, {590.0f, 40.0f}),
          "WATCH AN AD TO FIGHT ON AT FULL HEALTH", 22, engine::TextAlign::MiddleCenter, kSoftWhite);
    GameObject* ring = widget(world, reviveBox, "CountdownRing", {0.5f, 0.5f}, {0.0f, -10.0f}, {140.0f, 140.0f});
    picture(ring, "countdown_ring", kWhite, false);
    // Both components sit on the cover, the same object that is switched off below and stored as
    // ui->RevivePanel, so they belong to the panel's own on and off state.
    revive->addComponent<ReviveAdController>();
    auto* countdown = revive->addComponent<CountdownScript>();
    countdown->RevivePanel = revive;
    // The "5" is a starting text; the counting itself belongs to CountdownScript, which gets this
    // label to write to.
    countdown->countdownText = label(group(world, ring, "countdownText"), "5", 80, engine::TextAlign::MiddleCenter,
                                     kWinGold);
    menuButton(world, reviveBox, {"NoThanksButton", "NO THANKS", {0.5f, 0.0f}, {0.0f, 60.0f}, {260.0f, 64.0f},
                                  "menu_button_grey", 26},
               uiObject, "UI", "CloseRevivePanel", nullptr);
    // Hidden last, once the children and components are in place. The pointer kept in ui spares a
    // search for an inactive object.
    revive->setActive(false);
    ui->RevivePanel = revive;

    // ---- the pause panel
    GameObject* pausePanel = menuDialog(world, hudCanvas, "pausePanel", {560.0f, 560.0f}, "PAUSED");
    GameObject* pauseBox = boxOf(pausePanel);
    ui->Upper_Text_Paused = coinRow(world, pauseBox, -110.0f);
    // One row per button, with y measured from the top of the box. The rows are 80 apart and the
    // buttons 64 high, leaving 16 between them. The last stands at -510 in a 560-high dialog, so a
    // sixth at -590 would fall outside unless the dialog grows.
    const struct {
        const char* name;
        const char* caption;
        const char* sprite;
        const char* operation;
        float y;
    } pauseButtons[] = {
        {"ResumeButton", "RESUME", "menu_button_green", "onResume", -190.0f},
        {"RestartButton", "RESTART", "menu_button", "onRestart", -270.0f},
        {"LevelScreenButton", "LEVELS", "menu_button_blue", "OnLevelScreen", -350.0f},
        {"ModesButton", "MODES", "menu_button_blue", "Modes", -430.0f},
        {"HomeButton", "HOME", "menu_button_grey", "onHome", -510.0f},
    };
    // The operation strings mix capital and small first letters, as in onResume and OnLevelScreen;
    // copy them as they are, because they are matched as names.
    for (const auto& b : pauseButtons) {
        GameObject* o = menuButton(world, pauseBox, {b.name, b.caption, {0.5f, 1.0f}, {0.0f, b.y}, {300.0f, 64.0f}, b.sprite, 28},
                                   uiObject, "UI", b.operation, nullptr);
        o->getComponent<engine::Button>()->onClick.add(uiObject, "UI", "PopUpSound");
    }
    ui->pausePanel = pausePanel;

    // ---- the level complete panel
    GameObject* win = menuDialog(world, hudCanvas, "winPanel", {760.0f, 600.0f}, "YOU WIN!");
    GameObject* winBox = boxOf(win);
    ui->winLine = label(widget(world, winBox, "winLine", {0.5f, 1.0f}, {0.0f, -92.0f}, {700.0f, 36.0f}), "", 28,
                        engine::TextAlign::MiddleCenter, kSoftWhite);
    label(widget(world, winBox, "LevelLine", {0.5f, 1.0f}, {0.0f, -128.0f}, {700.0f, 30.0f}),
          fmt::format("LEVEL {} COMPLETE", level), 22, engine::TextAlign::MiddleCenter, kSoftWhite);
    GameObject* mockUp = widget(world, winBox, "MockUp", {0.0f, 1.0f}, {150.0f, -250.0f}, {170.0f, 200.0f});
    // mockup_player is just the first picture and is not among the names in kMockUps. The Image is
    // kept so that its sprite can be exchanged later.
    ui->MockUp = picture(mockUp, "mockup_player", kWhite, false);
    label(widget(world, winBox, "MockUpCaption", {0.0f, 1.0f}, {150.0f, -370.0f}, {220.0f, 30.0f}), "YOUR WRESTLERS", 18,
          engine::TextAlign::MiddleCenter, kSoftWhite);
    // The order carries meaning here, as an index stands for a coin threshold. kMockUps has a
    // fixed size of seven, so taking a name out without lowering that size would leave a null
    // pointer to be copied.
    ui->MockUpImages.assign(kMockUps.begin(), kMockUps.end());
    label(widget(world, winBox, "RewardCaption", {0.5f, 1.0f}, {90.0f, -165.0f}, {380.0f, 36.0f}), "REWARD", 24,
          engine::TextAlign::MiddleCenter, kSoftWhite);
    GameObject* reward = widget(world, winBox, "totalScore", {0.5f, 1.0f}, {90.0f, -215.0f}, {380.0f, 64.0f});
    ui->totalScore = label(reward, "0", 56, engine::TextAlign::MiddleCenter, kWinGold);
    label(widget(world, winBox, "BalanceCaption", {0.5f, 1.0f}, {90.0f, -275.0f}, {380.0f, 30.0f}), "BALANCE", 20,
          engine::TextAlign::MiddleCenter, kSoftWhite);
    // The holder is 50 high and coinRow measures from its top, so -25 puts the row on the holder's
    // middle.
    GameObject* balanceAt = widget(world, winBox, "Balance", {0.5f, 1.0f}, {90.0f, -310.0f}, {300.0f, 50.0f});
    ui->Upper_Text = coinRow(world, balanceAt, -25.0f);
    GameObject* flight = widget(world, winBox, "Coins_Img_To_Move", {0.5f, 1.0f}, {200.0f, -300.0f}, {44.0f, 44.0f});
    picture(flight, "coin_flight", kWhite, false);
    auto* fly = flight->addComponent<engine::TweenPosition>();
    // The flight is worked out from the place the widget was just given, so that must come first.
    // From (200, -300) the offset leads back to (90, -210), beside the reward figure at (90,
    // -215), and the coin then travels down to the balance row.
    fly->from = flight->transform().localPosition() + engine::vec3{-110.0f, 90.0f, 0.0f};
    fly->to = flight->transform().localPosition();
    fly->duration = 0.4f;
    // Lets the coin move at its normal pace even when the game's time scale is slowed or zero.
    fly->ignoreTimeScale = true;
    flight->setActive(false);
    ui->Coins_Img_To_Move = flight;
    listenForRewards(win, dispatcher);
    // Three operations hang on this click, in this order: the claim itself, then Inter_ADs, then
    // the sound.
    GameObject* claim = menuButton(world, winBox, {"claim_button", "CLAIM", {0.5f, 0.0f}, {-160.0f, 70.0f},
                                                   {280.0f, 76.0f}, "menu_button_green", 32},
                                   uiObject, "UI", "Claim_button_Pressed", nullptr);
    claim->getComponent<engine::Button>()->onClick.add(uiObject, "UI", "Inter_ADs");
    claim->getComponent<engine::Button>()->onClick.add(uiObject, "UI", "PopUpSound");
    // Hidden separately from the panel, as is the doubling button, so showing winPanel alone
    // brings up neither; each has to be switched on through its own field.
    claim->setActive(false);
    ui->claim_button = claim;
    GameObject* doubled = rewardButton(world, winBox, {"Double_Reward", "DOUBLE (AD)", {0.5f, 0.0f}, {160.0f, 70.0f},
                                                       {280.0f, 76.0f}, "menu_button", 30},
                                       3, win, uiObject);
    doubled->setActive(false);
    // The field holds the Button component and not the object, unlike claim_button, so code that
    // shows it has to go through the component's object.
    ui->Double_Reward = doubled->getComponent<engine::Button>();
    win->setActive(false);
    ui->winPanel = win;

    // ---- the level failed panel, with the coin ladder over it
    GameObject* fail = menuDialog(world, hudCanvas, "failPanel", {760.0f, 530.0f}, "YOU LOSE");
    GameObject* failBox = boxOf(fail);
    // Takes the box's first child to be the heading menuDialog made. If it has no Text, the
    // heading just keeps its usual colour.
    if (auto* heading = componentOf<engine::Text>(&failBox->transform().child(0)->gameObject())) heading->color = kLoseRed;
    ui->failLine = label(widget(world, failBox, "failLine", {0.5f, 1.0f}, {0.0f, -92.0f}, {700.0f, 36.0f}), "", 28,
                         engine::TextAlign::MiddleCenter, kSoftWhite);
    label(widget(world, failBox, "LevelLine", {0.5f, 1.0f}, {0.0f, -128.0f}, {700.0f, 30.0f}),
          fmt::format("LEVEL {} FAILED", level), 22, engine::TextAlign::MiddleCenter, kSoftWhite);
    ui->Upper_Text_Failed = coinRow(world, failBox, -180.0f);
    listenForRewards(fail, dispatcher);
    GameObject* retry = menuButton(world, failBox, {"RetryButton", "RETRY", {0.5f, 1.0f}, {-165.0f, -250.0f},
                                                    {300.0f, 70.0f}, "menu_button_green", 30},
                                   uiObject, "UI", "OnFail_Retry", nullptr);
    // Retry runs OnFail_Retry first and then the same onRestart as the pause panel's button.
    retry->getComponent<engine::Button>()->onClick.add(uiObject, "UI", "onRestart");
    rewardButton(world, failBox, {"SkipLevelButton", "SKIP LEVEL (AD)", {0.5f, 1.0f}, {165.0f, -250.0f}, {300.0f, 70.0f},
                                  "menu_button", 26},
                 11, fail, uiObject);
    // The 100 is caption text alone. What is paid follows from id 10 in the dispatcher, so change
    // the two together.
    rewardButton(world, failBox, {"FreeCoinsButton", "+100 COINS (AD)", {0.5f, 1.0f}, {-165.0f, -340.0f},
                                  {300.0f, 70.0f}, "menu_button_blue", 26},
                 10, fail, uiObject);
    // Left without a click for now, because the panel it opens does not exist yet; it is wired
    // once the ladder has been built.
    GameObject* ladderOpen = menuButton(world, failBox, {"CoinLadderButton", "COIN LADDER", {0.5f, 1.0f}, {165.0f, -340.0f},
                                                         {300.0f, 70.0f}, "menu_button_blue", 26},
                                        nullptr, nullptr, nullptr, nullptr);
    menuButton(world, failBox, {"FailLevelsButton", "LEVELS", {0.5f, 0.0f}, {-165.0f, 70.0f}, {300.0f, 64.0f},
                                "menu_button_grey", 26},
               uiObject, "UI", "OnLevelScreen", nullptr);
    menuButton(world, failBox, {"FailHomeButton", "HOME", {0.5f, 0.0f}, {165.0f, 70.0f}, {300.0f, 64.0f},
                                "menu_button_grey", 26},
               uiObject, "UI", "onHome", nullptr);

    // A child of the failed panel, so it vanishes whenever that panel does.
    GameObject* ladder = menuDialog(world, fail, "rewardedPnl", {900.0f, 380.0f}, "COIN LADDER");
    GameObject* ladderBox = boxOf(ladder);
    auto* steps = ladder->addComponent<RewardCoinButtons>();
    // Step k stands at x = -340 + 170k and asks for reward 5 + k: k = 2 gives the 3000 button in
    // the middle with id 7. A sixth step would need its own name and caption in the chains below,
    // and its id of 10 would collide with the free coins. The videos are asked for through fail,
    // since the ladder has no listener of its own.
    for (int k = 0; k < 5; ++k) {
        GameObject* b = rewardButton(world, ladderBox,
                                     {k == 0 ? "Ladder1000" : k == 1 ? "Ladder2000" : k == 2 ? "Ladder3000" : k == 3 ? "Ladder4000" : "Ladder5000",
                                      k == 0 ? "1000" : k == 1 ? "2000" : k == 2 ? "3000" : k == 3 ? "4000" : "5000",
                                      {0.5f, 0.5f}, {-340.0f + 170.0f * static_cast<float>(k), 10.0f}, {150.0f, 80.0f},
                                      "menu_button", 30},
                                     5 + k, fail, uiObject);
        // Pushed in rising order, so index 0 is the 1000 step.
        steps->RewardCoinsButtons.emplace_back(b->getComponent<engine::Button>());
    }
    GameObject* progress = widget(world, ladderBox, "ProgressBar", {0.5f, 0.0f}, {-60.0f, 60.0f}, {600.0f, 20.0f});
    picture(progress, "bar_track", kWhite, false);
    // A slider used purely as a display: it takes no input, and the white disabled colour keeps it
    // from being tinted for that.
    auto* slider = progress->addComponent<engine::Slider>();
    slider->interactable = false;
    slider->disabledColor = vec4(1.0f);
    GameObject* progressFill = group(world, progress, "Fill");
    picture(progressFill, "bar_fill_gold", kWhite, false);
    slider->fillRect = progressFill->getComponent<engine::RectTransform>();
    // One unit for each of the five ladder steps, so this must change with the loop above.
    slider->setMaxValue(5.0f);
    steps->ProgressBar = slider;
    steps->RewardCounterText = label(widget(world, ladderBox, "RewardCounterText", {0.5f, 0.0f}, {300.0f, 60.0f},
                                            {120.0f, 40.0f}),
                                     "0", 30, engine::TextAlign::MiddleCenter, kWinGold);
    GameObject* ladderClose = menuButton(world, ladderBox, {"LadderClose", "X", {1.0f, 1.0f}, {-40.0f, -40.0f},
                                                            {56.0f, 56.0f}, "menu_button_red", 28},
                                         nullptr, nullptr, nullptr, nullptr);
    // The toggle lives on the opening button, outside the panel it hides, and the close button
    // calls that same one. Show and Hide thus work on one shared panel pointer.
    auto* toggle = ladderOpen->addComponent<PanelToggle>();
    toggle->panel = ladder;
    ladderOpen->getComponent<engine::Button>()->onClick.add(ladderOpen, "PanelToggle", "Show");
    ladderClose->getComponent<engine::Button>()->onClick.add(ladderOpen, "PanelToggle", "Hide");
    steps->rewardedPnl = ladder;
    // The ladder is switched off on its own as well as through its parent; otherwise it would
    // cover the failed panel as soon as that is shown.
    ladder->setActive(false);
    fail->setActive(false);
    ui->failPanel = fail;

    // ---- the rating prompt
    GameObject* rate = menuDialog(world, hudCanvas, "ratePanel", {640.0f, 360.0f}, "ENJOYING THE GAME?");
    GameObject* rateBox = boxOf(rate);
    label(widget(world, rateBox, "Ask", {0.5f, 1.0f}, {0.0f, -100.0f}, {580.0f, 40.0f}), "TAP A STAR TO RATE US", 24,
          engine::TextAlign::MiddleCenter, kSoftWhite);
    // Indexed by star, so the order matters: one to three stars go to the onClickLater operations,
    // four and five to onClickRate. One star calls the very operation the LATER button does.
    const char* starOps[] = {"onClickLater", "onClickLater_2", "onClickLater_3", "onClickRate_4", "onClickRate_5"};
    for (int k = 0; k < 5; ++k) {
        // The stars stand 100 apart around the middle: k = 0 gives -200, k = 2 gives 0 and k = 4
        // gives 200.
        GameObject* star = widget(world, rateBox, fmt::format("Star{}", k + 1), {0.5f, 0.5f},
                                  {-200.0f + 100.0f * static_cast<float>(k), -5.0f}, {84.0f, 84.0f});
        picture(star, "star_empty");
        star->addComponent<engine::Button>()->onClick.add(uiObject, "UI", starOps[k]);
        // The lit star lies over the empty one and takes no touches, so the tap still reaches the
        // Button beneath. fillStar[k] belongs to star k + 1.
        GameObject* lit = group(world, star, "fillStar");
        picture(lit, "star_fill", kWhite, false);
        ui->fillStar.emplace_back(lit);
    }
    menuButton(world, rateBox, {"LaterButton", "LATER", {0.5f, 0.0f}, {0.0f, 55.0f}, {220.0f, 60.0f}, "menu_button_grey", 26},
               uiObject, "UI", "onClickLater", nullptr);
    rate->setActive(false);
    ui->ratePanel = rate;

    // ---- the pop-ups over the complete panel
    ui->m_LevelUp = popUp(world, hudCanvas, "m_LevelUp", "LEVEL UP!", fmt::format("LEVEL {} IS OPEN", std::min(level + 1, keys::kLevelCount)),
                          "CloseMULock", "CloseMULOCK", uiObject);
    // The 25 here and in the congratulations text is written out, while the pop-up above computes
    // its level and caps it at kLevelCount. If the number of levels changes, these two must be
    // edited by hand.
    ui->h_LevelUp = popUp(world, hudCanvas, "h_LevelUp", "LEVEL UP!", "LEVEL 25 IS OPEN", "CloseHULock",
                          "CloseHULOCK", uiObject);
    ui->CongratulationsPanel = popUp(world, hudCanvas, "CongratulationsPanel", "CONGRATULATIONS!",
                                     "ALL 25 LEVELS BEATEN", "CongratulationsBack", "CongratulationPanelBack",
                                     uiObject);
}

}  // namespace game::scenes
