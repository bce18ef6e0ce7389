// The character screen: the wrestler on show stands on a lit stage in front of the preview camera,
// the roster of ten is a grid of tiles on the right, each locked one under its lock plate with its
// price, and the buy, unlock-by-ad and select buttons sit under the grid.
#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/audio.h"
#include "engine/sim/camera.h"
#include "engine/sim/look.h"
#include "engine/sim/pose_asset.h"
#include "engine/sim/tween.h"
#include "game/menus/CameraManager.h"
#include "game/menus/CharacterSelection.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/RosterCaption.h"
#include "game/results/RewardManagerScript.h"
#include "game/scenes/builders.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/menu_parts.h"
#include "game/scenes/outfits.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::vec3;
using engine::vec4;
using engine::World;

namespace {

constexpr vec3 kStage{-1.0f, 0.0f, 0.0f};  // where the wrestler on show stands
constexpr vec2 kTile{108.0f, 176.0f};
constexpr float kGap = 12.0f;

vec4 opaque(vec3 c) { return {c.x, c.y, c.z, 1.0f}; }

engine::Look* shape(GameObject* o, engine::ShapeKind kind, vec3 size, vec4 colour) {
    return engine::Look::addShape(*o, engine::ShapeLook{kind, size, colour, engine::Material::Solid});
}

// The stage: a floor, a round plinth under the wrestler and a wall behind, and the preview camera
// on its rig, at the first of its presets.
GameObject* buildStage(World& world) {
    GameObject* stage = world.createObject("Stage");
    shape(node(world, stage, "Floor", {0.0f, -0.05f, 2.0f}), engine::ShapeKind::Box, {14.0f, 0.1f, 14.0f},
          {0.1f, 0.11f, 0.16f, 1.0f});
    shape(node(world, stage, "Plinth", kStage + vec3{0.0f, 0.06f, 0.0f}), engine::ShapeKind::Cylinder, {1.5f, 0.12f, 1.5f},
          {0.85f, 0.66f, 0.2f, 1.0f});
    shape(node(world, stage, "Wall", {0.0f, 2.5f, 3.0f}), engine::ShapeKind::Box, {14.0f, 5.0f, 0.2f},
          {0.13f, 0.15f, 0.24f, 1.0f});
    // A post and its ropes behind the wrestler, as at a ring's corner.
    shape(node(world, stage, "Post", kStage + vec3{-0.9f, 0.75f, 1.2f}), engine::ShapeKind::Cylinder, {0.14f, 1.5f, 0.14f},
          {0.55f, 0.56f, 0.6f, 1.0f});
    for (int i = 0; i < 3; ++i)
        shape(node(world, stage, fmt::format("Rope{}", i), kStage + vec3{0.6f, 0.55f + 0.4f * static_cast<float>(i), 1.2f}),
              engine::ShapeKind::Box, {3.0f, 0.04f, 0.04f}, {0.85f, 0.2f, 0.2f, 1.0f});

    // The rig stands in front of the stage and turns a little to its right, so the wrestler is on
    // the left of the picture and the roster on the right; the camera's presets are local to it.
    GameObject* rig = node(world, stage, "CameraRig", kStage + vec3{0.0f, 1.12f, -4.0f});
    rig->transform().setLocalEulerAngles({0.0f, 22.0f, 0.0f});
    GameObject* cam = world.createObject("Main Camera", rig);
    cam->setTag("MainCamera");
    auto* camera = cam->addComponent<engine::Camera>();
    camera->fieldOfView = 40.0f;
    camera->backgroundColor = {0.05f, 0.06f, 0.1f, 1.0f};
    const auto& first = CameraManager::kPresets[0];
    cam->transform().setLocalPosition(first.position);
    cam->transform().setLocalEulerAngles(first.rotation);
    auto* move = cam->addComponent<engine::TweenPosition>();
    move->from = move->to = first.position;
    move->setEnabled(false);
    auto* turn = cam->addComponent<engine::TweenRotation>();
    turn->from = turn->to = first.rotation;
    turn->setEnabled(false);
    cam->addComponent<CameraManager>();
    return cam;
}

// Wrestler `i` on the stage: the preview object, whose first child is the posed figure.
GameObject* buildPreview(World& world, GameObject* parent, int i, const std::shared_ptr<const engine::PoseLibrary>& poses) {
    GameObject* preview = node(world, parent, fmt::format("SelectedCh{}", i), kStage + vec3{0.0f, 0.12f, 0.0f});
    preview->transform().setLocalEulerAngles({0.0f, 195.0f, 0.0f});  // facing the camera, turned a little
    GameObject* body = world.createObject(fmt::format("Wrestler{}", i), preview);
    engine::Look::addFigure(*body, outfits()[static_cast<std::size_t>(i)], poses);
    auto* animator = body->addComponent<engine::Animator>();
    animator->applyRootMotion = false;
    animator->setController(engine::AnimatorController::load("Preview"));
    animator->setInt("Style", i % 3);
    preview->setActive(false);
    return preview;
}

// A little bust of wrestler `i` on its tile: a head over the shoulders in the outfit's colours.
void bust(World& world, GameObject* tile, int i) {
    const engine::Outfit& look = outfits()[static_cast<std::size_t>(i)];
    GameObject* art = widget(world, tile, "Bust", {0.5f, 1.0f}, {0.0f, -58.0f}, {96.0f, 100.0f});
    picture(widget(world, art, "Shoulders", {0.5f, 0.0f}, {0.0f, 22.0f}, {80.0f, 44.0f}), "", opaque(look.primary), false);
    picture(widget(world, art, "Head", {0.5f, 0.0f}, {0.0f, 64.0f}, {42.0f, 42.0f}), "round_button",
            opaque(look.mask ? look.secondary : look.skin), false);
    if (!look.bald && !look.mask)
        picture(widget(world, art, "Hair", {0.5f, 0.0f}, {0.0f, 82.0f}, {36.0f, 10.0f}), "", opaque(look.hair), false);
}

}  // namespace

void buildCharacterSelection(World& world) {
    const auto poses = engine::PoseLibrary::load("Match");
    GameObject* screenObject = world.createObject("CharacterSelection");
    auto* screen = screenObject->addComponent<CharacterSelection>();
    screenObject->addComponent<RewardManagerScript>();

    // The screen's music source stays quiet: the surviving menu music plays on through this screen.
    GameObject* music = world.createObject("music", screenObject);
    music->addComponent<engine::AudioSource>()->playOnAwake = false;
    screen->music = music;
    GameObject* sound = menuClickSound(world);
    screen->sound = sound;

    GameObject* previewCamera = buildStage(world);
    GameObject* previews = world.createObject("Previews");
    for (int i = 0; i < CharacterSelection::kRoster; ++i)
        screen->SelectedCh[static_cast<std::size_t>(i)] = buildPreview(world, previews, i, poses);

    GameObject* canvasObject = screenCanvas(world, "Canvas", engine::RenderMode::Camera);
    screen->_canvas = canvasObject->getComponent<engine::Canvas>();
    screenTitle(world, canvasObject, "CHOOSE YOUR WRESTLER");
    backButton(world, canvasObject, screenObject, "CharacterSelection", "Back", sound);
    screen->coin = coinBadge(world, canvasObject, "coin");

    // Who is on show, on a nameplate at the foot of the stage: above the wrestler it would stand on
    // the wrestler's head once a banner along the top pushes the screen down.
    GameObject* caption = widget(world, canvasObject, "Caption", {0.0f, 0.0f}, {335.0f, 72.0f}, {350.0f, 80.0f});
    picture(caption, "", {0.05f, 0.05f, 0.08f, 0.82f}, false);
    auto* captionText = caption->addComponent<RosterCaption>();
    captionText->title = label(widget(world, caption, "Name", {0.5f, 1.0f}, {0.0f, -23.0f}, {340.0f, 40.0f}), "", 30,
                               engine::TextAlign::MiddleCenter, kPale);
    captionText->status = label(widget(world, caption, "Status", {0.5f, 0.0f}, {0.0f, 19.0f}, {340.0f, 28.0f}), "", 19,
                                engine::TextAlign::MiddleCenter, kGold);
    menuButton(world, canvasObject, {"CameraButton", "VIEW", {0.0f, 0.0f}, {80.0f, 60.0f}, {110.0f, 44.0f},
                                     "menu_button_blue", 18},
               previewCamera, "CameraManager", "OnCameraClick", sound);

    // The roster: two rows of five tiles.
    GameObject* roster = widget(world, canvasObject, "Roster", {1.0f, 0.5f}, {-330.0f, 20.0f},
                                {5.0f * kTile.x + 6.0f * kGap, 2.0f * kTile.y + 3.0f * kGap});
    picture(roster, "menu_frame", kWhite, false);
    screen->blueRender.fill("plate_blue");
    screen->yellowRender.fill("plate_yellow");
    screen->unSelectedBar = "bar_unselected";
    screen->selectedBar = "bar_selected";
    screen->unSelectedLoack = "lock_unselected";
    screen->selectedLoack = "lock_selected";
    for (int i = 0; i < CharacterSelection::kRoster; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const vec2 pos{kGap + (kTile.x + kGap) * static_cast<float>(i % 5) + kTile.x * 0.5f,
                       -(kGap + (kTile.y + kGap) * static_cast<float>(i / 5) + kTile.y * 0.5f)};
        GameObject* glow = widget(world, roster, fmt::format("glow_Images{}", i), {0.0f, 1.0f}, pos, kTile + vec2(10.0f));
        picture(glow, "glow", kWhite, false);
        glow->setActive(i == 0);
        screen->glow_Images[at] = glow;

        GameObject* tile = widget(world, roster, fmt::format("Tile{}", i), {0.0f, 1.0f}, pos, kTile);
        picture(tile, "roster_tile");
        auto* tileClick = tile->addComponent<engine::Button>();
        tileClick->onClick.add(sound, "ClickSound", "Click");
        tileClick->onClick.add(screenObject, "CharacterSelection", "Counter", i);
        bust(world, tile, i);
        label(widget(world, tile, "Number", {0.5f, 1.0f}, {0.0f, -116.0f}, {kTile.x, 24.0f}), fmt::format("#{}", i + 1),
              18, engine::TextAlign::MiddleCenter, kPale);

        // The lock plate over the tile's foot: its bar holds the lock and the price.
        GameObject* plate = widget(world, tile, fmt::format("BuyButton{}", i), {0.5f, 0.0f}, {0.0f, 24.0f}, {kTile.x - 8.0f, 40.0f});
        picture(plate, i == 0 ? "plate_yellow" : "plate_blue", kWhite, false);
        GameObject* bar = widget(world, plate, "Bar", {0.5f, 0.5f}, {0.0f, 0.0f}, {kTile.x - 16.0f, 30.0f});
        picture(bar, i == 0 ? "bar_selected" : "bar_unselected", kWhite, false);
        GameObject* lock = widget(world, bar, "Lock", {0.0f, 0.5f}, {15.0f, -3.0f}, {18.0f, 16.0f});
        picture(lock, i == 0 ? "lock_selected" : "lock_unselected", kWhite, false);
        padlock(world, lock, {0.85f, 0.87f, 0.92f, 1.0f});
        if (i > 0)
            screen->Characters[at] = label(widget(world, bar, fmt::format("Characters{}", i), {0.5f, 0.5f}, {11.0f, 0.0f},
                                                  {kTile.x - 40.0f, 30.0f}),
                                           "", 17, engine::TextAlign::MiddleCenter, kGold);
        screen->BuyButton[at] = plate;
    }

    // Under the grid: buy (with the unlock by ad beside it) for a locked wrestler, select for an
    // owned one.
    GameObject* buy = menuButton(world, canvasObject, {"buy", "BUY", {1.0f, 0.0f}, {-160.0f, 70.0f}, {220.0f, 64.0f}},
                                 screenObject, "CharacterSelection", "OnBuyChar", sound);
    screen->buy = buy;
    GameObject* adUnlock = menuButton(world, buy, {"RewardUnlockButton", "WATCH AD TO UNLOCK", {0.0f, 0.5f}, {-150.0f, 0.0f},
                                                   {260.0f, 64.0f}, "menu_button_blue", 18},
                                      nullptr, nullptr, nullptr, sound);
    adUnlock->addComponent<IdSetter>()->ID = 1;
    auto* adEvents = adUnlock->addComponent<RewaredAdsEvents>();
    adEvents->onRewardedAdsDisplayed.add(screenObject, "RewardManagerScript", "OnEndRewardedAds");
    adUnlock->getComponent<engine::Button>()->onClick.add(adUnlock, "IdSetter", "GetId");
    adUnlock->getComponent<engine::Button>()->onClick.add(adUnlock, "RewaredAdsEvents", "ShowRewaredAd");
    GameObject* hint = widget(world, buy, "buy_Button", {0.0f, 1.0f}, {-20.0f, 22.0f}, {560.0f, 30.0f});
    label(hint, "Buy with coins, or watch an ad to unlock", 18, engine::TextAlign::MiddleCenter, kDim);
    screen->buy_Button = hint;

    GameObject* next = menuButton(world, canvasObject, {"nextButton", "SELECT", {1.0f, 0.0f}, {-160.0f, 70.0f},
                                                        {220.0f, 64.0f}, "menu_button_green"},
                                  screenObject, "CharacterSelection", "SwitchToModeSelection", sound);
    screen->nextButton = next;

    // The not-enough-coins panel, over the whole screen.
    GameObject* cash = panel(world, canvasObject, "NotEnoughCashPanel", {0.02f, 0.03f, 0.06f, 0.85f});
    GameObject* box = widget(world, cash, "Box", vec2(0.5f), {0.0f, 0.0f}, {620.0f, 300.0f});
    picture(box, "menu_panel", kWhite, false);
    label(widget(world, box, "Heading", {0.5f, 1.0f}, {0.0f, -56.0f}, {560.0f, 56.0f}), "NOT ENOUGH COINS", 40,
          engine::TextAlign::MiddleCenter, kGold);
    label(widget(world, box, "Message", {0.5f, 0.5f}, {0.0f, 10.0f}, {560.0f, 70.0f}),
          "You do not have enough coins for this wrestler yet. Win matches to earn more.", 22,
          engine::TextAlign::MiddleCenter, kPale);
    menuButton(world, box, {"NotEnoughCashPanelBack", "OK", {0.5f, 0.0f}, {0.0f, 56.0f}, {200.0f, 60.0f}}, screenObject,
               "CharacterSelection", "NotEnoughCashPanelBack", sound);
    cash->setActive(false);
    screen->NotEnoughCashPanel = cash;

    // The second step: the game mode for the chosen wrestler, then on to the level ladder.
    GameObject* step = panel(world, canvasObject, "ModeSelectionPanel", {0.03f, 0.04f, 0.08f, 0.96f});
    step->addComponent<MenuPanel>();
    label(widget(world, step, "Heading", {0.5f, 1.0f}, {0.0f, -60.0f}, {800.0f, 60.0f}), "GAME MODE", 40,
          engine::TextAlign::MiddleCenter, kPale);
    GameObject* cardGlow = widget(world, step, "glow_Images_Mode0", vec2(0.5f), {0.0f, 30.0f}, {470.0f, 250.0f});
    picture(cardGlow, "glow", kWhite, false);
    cardGlow->setActive(false);
    screen->glow_Images_Mode.push_back(cardGlow);
    GameObject* card = widget(world, step, "SinglePlayerMode", vec2(0.5f), {0.0f, 30.0f}, {450.0f, 230.0f});
    picture(card, "mode_card");
    auto* cardClick = card->addComponent<engine::Button>();
    cardClick->onClick.add(sound, "ClickSound", "Click");
    cardClick->onClick.add(screenObject, "CharacterSelection", "ManageModeSelectionGlow", 0);
    label(widget(world, card, "Name", {0.5f, 1.0f}, {0.0f, -60.0f}, {420.0f, 50.0f}), "SINGLE PLAYER", 34,
          engine::TextAlign::MiddleCenter, kGold);
    label(widget(world, card, "About", {0.5f, 0.0f}, {0.0f, 70.0f}, {420.0f, 80.0f}),
          "Climb the ladder: 25 levels of ever tougher opponents", 20, engine::TextAlign::MiddleCenter, kPale);
    GameObject* play = menuButton(world, step, {"nextBtn", "CONTINUE", {0.5f, 0.0f}, {0.0f, 90.0f}, {260.0f, 66.0f},
                                                "menu_button_green"},
                                  screenObject, "CharacterSelection", "OnSelect", sound);
    play->setActive(false);
    screen->nextBtn = play;
    step->setActive(false);
    next->getComponent<engine::Button>()->onClick.add(step, "MenuPanel", "Show");

    screen->loadingWithBigBanner = loadingOverlay(world, "loadingWithBigBanner", "GET READY...");
    screen->loadingWithBigBanner2 = loadingOverlay(world, "loadingWithBigBanner2", "LOADING THE LADDER...");
}

}  // namespace game::scenes
