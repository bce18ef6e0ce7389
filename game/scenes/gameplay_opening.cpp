// The match scene's opening, before the fight: the line-up panel with the fighters' portraits, the
// typed objective, the combo loadout with its two preview fighters and chips, the entrance panel
// with the coming line-up and the three entrances, and the three entrance rigs (dance, car,
// run-in) in their own arena, each ending by switching on the fight root.
#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/audio.h"
#include "engine/sim/camera.h"
#include "engine/sim/look.h"
#include "engine/sim/physics.h"
#include "engine/sim/tween.h"
#include "engine/ui/ui.h"
#include "game/common/SwitchPanels.h"
#include "game/match/AllCutSceneManager.h"
#include "game/match/CrowdState.h"
#include "game/match/CutSceneManager.h"
#include "game/match/ObjectivePanelScript.h"
#include "game/match/SecondCutManager.h"
#include "game/match/ThirdCutManager.h"
#include "game/menus/CharacterSelection.h"
#include "game/menus/CombosSelection.h"
#include "game/menus/Fight.h"
#include "game/menus/LevelSelections.h"
#include "game/menus/LineUpModels.h"
#include "game/scenes/gameplay_parts.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/menu_parts.h"
#include "game/scenes/outfits.h"
#include "game/state/keys.h"

namespace game::scenes {

using engine::GameObject;
using engine::TextAlign;
using engine::vec2;
using engine::vec3;
using engine::vec4;
using engine::World;

namespace {

constexpr vec4 kCardFrame{0.12f, 0.14f, 0.2f, 1.0f};
// The stages stand well apart from one another and from the origin, around which the entrance rigs
// build their ring. Anything placed on one by world position has to add its constant, as the
// loadout's preview fighters do.
constexpr vec3 kLoadoutStage{60.0f, 0.0f, 0.0f};   // where the loadout's previews stand
constexpr vec3 kEntranceStage{-60.0f, 0.0f, 0.0f};  // where the entrance panel shows the line-up
constexpr vec3 kLineUpStage{0.0f, 0.0f, -48.0f};     // where the opening camera sees the line-up
// This is measured from the canvas centre. The badges under the portraits use a fixed -262, which
// is 72 lower, so moving the cards means moving the badges in buildLineUpPanel as well.
constexpr float kCardsY = -190.0f;                   // the portraits under the wrestlers' feet

// A panel toggle on its own small object, for a button to show or hide `panel` by.
GameObject* toggleFor(World& world, GameObject* parent, const std::string& name, GameObject* panel) {
    // Buttons reach the toggle by component name and method name ("PanelToggle", "Show" or
    // "Hide"). Neither string is checked by the compiler, so renaming the class or its methods
    // means changing the strings in this file too.
    GameObject* o = node(world, parent, name);
    o->addComponent<PanelToggle>()->panel = panel;
    return o;
}

// A camera `at` from its parent's origin, turned to the world point `lookAt`.
GameObject* camera(World& world, GameObject* parent, const std::string& name, vec3 at, vec3 lookAt, float fov) {
    // The position is local but the target is in world space, so the parent must already stand in
    // its final place when this runs. The loadout camera, for example, is 4.2 in front of a stage
    // at x = 60, so it stands at (60, 1.5, -4.2) and is aimed at (60, 1, 0).
    GameObject* cam = node(world, parent, name, at);
    cam->transform().lookAt(lookAt);
    auto* lens = cam->addComponent<engine::Camera>();
    lens->fieldOfView = fov;
    lens->backgroundColor = {0.05f, 0.055f, 0.08f, 1.0f};
    return cam;
}

// The position is the middle of the box, not its foot. A floor 0.1 thick is therefore put at y =
// -0.05 to bring its top to 0, the height at which the fighters stand.
GameObject* block(World& world, GameObject* parent, const std::string& name, vec3 at, vec3 size, vec3 colour) {
    GameObject* o = node(world, parent, name, at);
    engine::ShapeLook shape;
    shape.size = size;
    shape.colour = {colour, 1.0f};
    engine::Look::addShape(*o, shape);
    return o;
}

// The outfit must be a valid index into outfits(): a roster index as it is, or kRosterOutfits plus
// an opponent's place in kOpponentKeys. With a null controller the figure gets no Animator, so
// code that later fetches one needs a controller name passed here.
GameObject* figure(World& world, GameObject* parent, const std::string& name, int outfit, const MatchAssets& assets,
                   const char* controller) {
    GameObject* o = world.createObject(name, parent);
    engine::Look::addFigure(*o, outfits()[static_cast<std::size_t>(outfit)], assets.poses);
    if (controller) o->addComponent<engine::Animator>()->setController(engine::AnimatorController::load(controller));
    return o;
}

// One hidden model of every wrestler under `parent`: the roster's named `prefix` and their index,
// the opponents by their keys; the panel or rig shows the ones of the match.
void hiddenModels(World& world, GameObject* parent, const char* prefix, const MatchAssets& assets,
                  const char* playerController, const char* enemyController, ObjArray& players, ObjArray& enemies) {
    // Models are appended in roster order, then in the order of kOpponentKeys, so a wrestler's
    // place in the array is also its index. This holds as long as both arrays come in empty. The
    // line-up, the entrance panel and the three rigs each call this and get their own set of
    // models.
    for (int i = 0; i < keys::kRosterSize; ++i) {
        GameObject* m = figure(world, parent, fmt::format("{}{}", prefix, i), i, assets, playerController);
        m->setActive(false);
        players.emplace_back(m);
    }
    for (std::size_t k = 0; k < kOpponentKeys.size(); ++k) {
        // Opponents take the bare key as their name, without the prefix, so the same names occur
        // under each parent this function fills. A search by name has to start from the right
        // parent.
        GameObject* m = figure(world, parent, kOpponentKeys[k], kRosterOutfits + static_cast<int>(k), assets,
                               enemyController);
        m->setActive(false);
        enemies.emplace_back(m);
    }
}

// The wrestler the player will most likely be on this level, for the loadout's preview.
int expectedWrestler(World& world) {
    // The sources are tried in order of authority: a wrestler the level's plan forces, then the
    // live character selection, then the saved choice. The saved number is clamped to the roster
    // because it is used as an outfit index and a stored value could lie outside it.
    const int level = read(world.prefs(), keys::ELevelNumber);
    if (const auto plan = LevelSelections::planFor(level); plan.forced) return *plan.forced;
    if (const CharacterSelection* picked = CharacterSelection::instance.get()) return picked->Counter;
    return std::clamp(read(world.prefs(), keys::PlayerID), 0, keys::kRosterSize - 1);
}

// Levels count from 0 while the text counts from 1, so level 4 reads "Level 5". Level 0 has its
// own tutorial words and returns before its number of players is looked at; a plan with neither 2
// nor 3 players gets the one-on-one text.
std::string objectiveFor(int level) {
    const LevelSelections::LevelPlan plan = LevelSelections::planFor(level);
    const std::string n = std::to_string(level + 1);
    if (level == 0) return "Level 1: knock your first opponent down. Walk in, punch, kick and land your combos.";
    switch (plan.players) {
        case 2: return "Level " + n + ": a tag-team match. Tag your partner in when you are worn down, and beat both opponents.";
        case 3: return "Level " + n + ": two opponents at once. Keep moving, block their blows and beat them both.";
        default: return "Level " + n + ": beat your opponent one on one before you are worn down.";
    }
}

// ---- the line-up panel

struct Card {
    // The frame pointer is null unless the card was asked for with a frame.
    engine::Image* portrait;
    engine::Image* frame;
};

Card portraitCard(World& world, GameObject* parent, const std::string& name, vec2 at, const char* caption,
                  const char* sprite, bool framed = false) {
    engine::Image* frameImage = nullptr;
    if (framed) {
        // The frame is made before the face and is 86 across against the face's 72, so it shows as
        // a border 7 wide on each side. It is a sibling of the face, not its child: hiding the
        // portrait leaves the frame on screen, which is why the keeper is given the frame
        // separately.
        GameObject* frame = widget(world, parent, name + "Frame", {0.5f, 0.5f}, at, {86.0f, 86.0f});
        frameImage = picture(frame, "portrait_frame", kWhite, false);
    }
    GameObject* face = widget(world, parent, name, {0.5f, 0.5f}, at, {72.0f, 72.0f});
    engine::Image* portrait = picture(face, sprite, kWhite, false);
    // The caption hangs on the face, so switching a portrait's object off takes its words along.
    label(widget(world, face, "Caption", {0.5f, 0.0f}, {0.0f, -22.0f}, {220.0f, 30.0f}), caption, 22,
          TextAlign::MiddleCenter, kSoftWhite);
    return {portrait, frameImage};
}

// The badge comes back through the return value and its horizontal fill image through the `fill`
// reference, so that the caller can keep both. The badge starts hidden, and its fill amount is not
// set here.
GameObject* badge(World& world, GameObject* parent, const std::string& name, vec2 at, engine::Ref<engine::Image>& fill) {
    GameObject* b = widget(world, parent, name, {0.5f, 0.5f}, at, {180.0f, 16.0f});
    picture(b, "bar_track", kWhite, false);
    GameObject* f = group(world, b, name + "Fill", 2.0f);
    engine::Image* image = picture(f, "health_frame", kWhite, false);
    image->fillMethod = engine::FillMethod::Horizontal;
    fill = image;
    b->setActive(false);
    return b;
}

// The wrestlers of the line-up standing on the opening camera's stage, where the portraits are.
void buildLineUpStage(World& world, GameObject* panel, const MatchAssets& assets) {
    // The stage is a child of the panel's canvas, so hiding the panel also removes the wrestlers,
    // the floor and the backdrop from the opening camera's view.
    GameObject* stage = node(world, panel, "LineUpStage", kLineUpStage);
    block(world, stage, "Floor", {0.0f, -0.05f, 0.0f}, {14.0f, 0.1f, 6.0f}, {0.32f, 0.06f, 0.08f});
    block(world, stage, "Backdrop", {0.0f, 3.0f, 2.4f}, {18.0f, 6.0f, 0.2f}, {0.09f, 0.1f, 0.15f});
    auto* models = stage->addComponent<LineUpModels>();
    // A yaw of 180 looks straight at the camera, which stands on the negative z side. The sign of
    // x picks the 25 degree turn inwards: at x = -2.75 the yaw is 155, towards the middle, and at
    // x = 2.75 it is 205.
    auto spot = [&](const char* name, float x) {
        GameObject* m = node(world, stage, name, {x, 0.0f, 0.0f});
        m->transform().setEulerAngles({0.0f, x < 0.0f ? 155.0f : 205.0f, 0.0f});  // towards the camera and each other
        return m;
    };
    // The spots follow the portraits below them, with the leads outside and the partners inside.
    // Canvas x is roughly 152 times stage x: -2.75 goes with -420 and -1.25 with -190. Move a spot
    // and its card together, or the faces no longer sit under their fighters.
    models->playerSpot = spot("PlayerSpot", -2.75f);
    models->partnerSpot = spot("PartnerSpot", -1.25f);
    models->secondEnemySpot = spot("SecondEnemySpot", 1.25f);
    models->enemySpot = spot("EnemySpot", 2.75f);
    hiddenModels(world, stage, "LineUpPlayer", assets, "Preview", "IdleState", models->Player, models->Enemy);
}

// The objective panel must exist before this call because the CONTINUE button's toggle points at
// it. The rest of the wiring fills the keeper's fields with the images, badges and sprite names it
// needs to present the match.
GameObject* buildLineUpPanel(World& world, LevelSelections& keeper, GameObject* objectivePanel, GameObject* sound,
                             const MatchAssets& assets) {
    GameObject* canvas = menuCanvas(world, "LineUpPanel", false);
    buildLineUpStage(world, canvas, assets);
    label(widget(world, canvas, "Title", {0.5f, 1.0f}, {0.0f, -70.0f}, {1100.0f, 80.0f}), "THE LINE-UP", 60,
          TextAlign::MiddleCenter, kMenuGold);
    keeper.matchKind = label(widget(world, canvas, "MatchKind", {0.5f, 1.0f}, {0.0f, -128.0f}, {1100.0f, 36.0f}), "",
                             26, TextAlign::MiddleCenter, kSoftWhite);
    // The sprite names are pushed in the same order as the models in hiddenModels, so one index
    // picks both a wrestler's portrait and its model. A new wrestler or key has to keep that order
    // in both places.
    for (int i = 0; i < keys::kRosterSize; ++i) keeper.playerImages.push_back(fmt::format("portrait_{}", i));
    for (const char* key : kOpponentKeys) keeper.enemyImages.emplace_back(key);

    const Card p1 = portraitCard(world, canvas, "p1", {-420.0f, kCardsY}, "YOU", "portrait_0");
    const Card p2 = portraitCard(world, canvas, "p2", {-190.0f, kCardsY}, "PARTNER", "portrait_1");
    const Card e1 = portraitCard(world, canvas, "E1Portrait", {420.0f, kCardsY}, "OPPONENT", "E1");
    const Card e2 = portraitCard(world, canvas, "E2Portrait", {190.0f, kCardsY}, "PARTNER", "E2", true);
    // This card takes exactly the place of E2Portrait, with a caption for two opponents at once
    // instead of a partner. Only one of the two can be readable, so this one starts hidden below,
    // its caption with it. The frame belongs to the other card.
    const Card both = portraitCard(world, canvas, "E2Alone", {190.0f, kCardsY}, "AND AT ONCE", "E2");
    keeper.p1 = p1.portrait;
    keeper.p2 = p2.portrait;
    keeper.E1 = e1.portrait;
    keeper.E2 = e2.portrait;
    keeper.E2Frame = e2.frame;
    keeper.twoOnOneE2 = both.portrait;
    both.portrait->gameObject().setActive(false);
    label(widget(world, canvas, "Versus", {0.5f, 0.5f}, {0.0f, 40.0f}, {140.0f, 90.0f}), "VS", 72,
          TextAlign::MiddleCenter, kMenuGold);
    // Each badge shares its card's x. The last argument is an output: badge() stores the new fill
    // image in that keeper field.
    keeper._P1 = badge(world, canvas, "_P1", {-420.0f, -262.0f}, keeper.P1Fill);
    keeper._P2 = badge(world, canvas, "_P2", {-190.0f, -262.0f}, keeper.P2Fill);
    keeper._E1 = badge(world, canvas, "_E1", {420.0f, -262.0f}, keeper.E1Fill);
    keeper._E2 = badge(world, canvas, "_E2", {190.0f, -262.0f}, keeper.E2Fill);

    GameObject* toggles = node(world, canvas, "Toggles");
    GameObject* hide = toggleFor(world, toggles, "HideLineUp", canvas);
    GameObject* show = toggleFor(world, toggles, "ShowObjective", objectivePanel);
    GameObject* next = menuButton(world, canvas, {"LineUpNext", "CONTINUE", {0.5f, 0.0f}, {0.0f, 70.0f}, {300.0f, 70.0f},
                                                  "menu_button_green", 30},
                                  nullptr, nullptr, nullptr, sound);
    // The objective is shown before the line-up is hidden. Both toggles lie under the canvas that
    // is being switched off, so the hide is kept as the last step of the click.
    auto& click = next->getComponent<engine::Button>()->onClick;
    click.add(show, "PanelToggle", "Show");
    click.add(hide, "PanelToggle", "Hide");
    // Unlike the objective, the loadout and the entrance panel, this canvas is not switched off
    // after building: the line-up is where the opening begins.
    return canvas;
}

// ---- the objective

GameObject* buildObjectivePanel(World& world, onstartcutScene& opening, GameObject* sound) {
    // The reference to the opening is stored as a pointer in the script, so that component has to
    // be created first and must live as long as the panel. The panel itself starts hidden and is
    // brought up by the line-up's CONTINUE button.
    GameObject* canvas = menuCanvas(world, "ObjectivePanel");
    GameObject* box = widget(world, canvas, "Box", {0.5f, 0.5f}, {0.0f, 20.0f}, {860.0f, 380.0f});
    picture(box, "menu_panel", kWhite, true);
    label(widget(world, box, "Heading", {0.5f, 1.0f}, {0.0f, -50.0f}, {800.0f, 60.0f}), "OBJECTIVE", 46,
          TextAlign::MiddleCenter, kMenuGold);
    auto* script = canvas->addComponent<ObjectivePanelScript>();
    script->displayText = label(widget(world, box, "ObjectiveText", {0.5f, 0.5f}, {0.0f, -10.0f}, {760.0f, 180.0f}), "",
                                30, TextAlign::UpperLeft, kSoftWhite);
    script->objectives.emplace_back("");  // entry 0 is never shown
    // The loop gives the list kLevelCount entries, so from 2 upwards the index is the level: entry
    // 2 reads "Level 3". Entry 1 is written here and then replaced below by the first level's
    // text, which needs at least two levels to exist.
    for (int level = 1; level < keys::kLevelCount; ++level) script->objectives.push_back(objectiveFor(level));
    // Levels 0 and 1 share entry 1: the first level's words.
    script->objectives[1] = objectiveFor(0);
    script->totalTimeToWrite = 5.0f;
    auto* source = canvas->addComponent<engine::AudioSource>();
    // The source must stay silent when the panel appears. The typing clip goes to the script,
    // which also receives the source to play it on.
    source->playOnAwake = false;
    script->typingSound = engine::AudioClip{"ui_click", 0.08f};
    script->audioSource = source;
    script->onStart = &opening;
    GameObject* okay = menuButton(world, canvas, {"OkayButton", "OKAY", {0.5f, 0.0f}, {0.0f, 120.0f}, {260.0f, 70.0f},
                                                  "menu_button_green", 30},
                                  canvas, "ObjectivePanelScript", "OnClickOkay", sound);
    GameObject* hide = toggleFor(world, canvas, "HideObjective", canvas);
    // This is added after the OnClickOkay handler that menuButton attached, so the script handles
    // the click before its own canvas goes away.
    okay->getComponent<engine::Button>()->onClick.add(hide, "PanelToggle", "Hide");
    // The button starts out of reach while the text has yet to be typed; `btn` is the script's
    // handle for it.
    okay->setActive(false);
    script->btn = okay;
    canvas->setActive(false);
    return canvas;
}

// ---- the crowd

GameObject* buildCrowd(World& world, const MatchAssets& assets) {
    // The two stands and their spectators share one root, so a single switch shows or hides the
    // whole crowd. It starts hidden, and buildOpening hands it to the opening component.
    GameObject* crowd = world.createObject("Crowd");
    crowd->addComponent<CrowdAndRingTexture>();
    int n = 0;
    for (float side : {-1.0f, 1.0f})
        for (int k = 0; k < 5; ++k) {
            // Two sides of five make ten spectators, at z = -6, -3, 0, 3 and 6 on x = -7.6 and x =
            // 7.6. The height of 0.6 is the top of the stands built below, which are 0.6 high and
            // centred at 0.3; change one and the feet sink or float.
            const vec3 at{side * 7.6f, 0.6f, -6.0f + 3.0f * static_cast<float>(k)};
            GameObject* fan = world.createObject(fmt::format("Spectator{}", n), crowd);
            // The outfit is looked up from the spectator's name, so the numbering in the name also
            // decides who wears what.
            engine::Look::addFigure(*fan, outfitFor(fan->name()), assets.poses);
            fan->transform().setPosition(at);
            // The target has the spectator's own height and z, so the figure turns squarely to the
            // centre line without tilting up or down.
            fan->transform().lookAt(vec3{0.0f, at.y, at.z});
            fan->addComponent<engine::Animator>()->setController(engine::AnimatorController::load("Spectator"));
            auto* state = fan->addComponent<CrowdState>();
            // The remainders vary the crowd without random numbers. ID alternates between 0 and 1,
            // Clap is set for spectators 0, 3, 6 and 9, and Celeberate for 1, 5 and 9, so number 9
            // has both flags.
            state->ID = n % 2;
            state->Clap = n % 3 == 0;
            state->Celeberate = n % 4 == 1;
            ++n;
        }
    block(world, crowd, "StandLeft", {-7.6f, 0.3f, 0.0f}, {1.2f, 0.6f, 16.0f}, {0.16f, 0.17f, 0.22f});
    block(world, crowd, "StandRight", {7.6f, 0.3f, 0.0f}, {1.2f, 0.6f, 16.0f}, {0.16f, 0.17f, 0.22f});
    crowd->setActive(false);
    return crowd;
}

// ---- the combo loadout

engine::Prefab chipTemplate(int combo) {
    // The builder runs later, when a chip is created from the prefab, so it captures the combo
    // number by value; a reference to the parameter would be dead by then.
    return {fmt::format("selectedCombo{}", combo), [combo](GameObject& chip) {
                World& world = chip.world();
                // The chip is already counted among its parent's children here, hence the minus
                // one. The first chip lands at -260, the second at 0 and the third at 260, inside
                // the row's 800 width; a fourth would fall at 520, outside it. The place is
                // computed once, at creation, and any other child added to the row would push the
                // chips along.
                const float x = -260.0f + 260.0f * static_cast<float>(chip.transform().parent()
                                                                          ? chip.transform().parent()->childCount() - 1
                                                                          : 0);
                auto* rect = chip.addComponent<engine::RectTransform>();
                rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
                rect->anchoredPosition = {x, 0.0f};
                rect->sizeDelta = {230.0f, 64.0f};
                picture(&chip, "combo_chip", kWhite, false);
                // The remove button sits on the first child of the chip's first child.
                GameObject* holder = widget(world, &chip, "Holder", {1.0f, 1.0f}, {-4.0f, -4.0f}, {40.0f, 40.0f});
                button(world, holder, "RemoveButton", "chip_remove", {0.5f, 0.5f}, {0.0f, 0.0f}, {36.0f, 36.0f}, "");
                // The name is added after the holder so that the holder stays the chip's first
                // child, where the remove button is looked for.
                label(group(world, &chip, "Name", 4.0f), fmt::format("COMBO {}", combo), 26, TextAlign::MiddleCenter,
                      {0.1f, 0.08f, 0.04f, 1.0f});
            }};
}

// One root holds the script, the preview stage with its camera, and the canvas, and it starts
// hidden. The entrance panel has to be built before this call because the NEXT button shows it.
GameObject* buildLoadout(World& world, const MatchAssets& assets, GameObject* fightPanel, GameObject* sound) {
    GameObject* part = world.createObject("ComboSelection");
    auto* loadout = part->addComponent<CombosSelection>();
    GameObject* stage = node(world, part, "LoadoutStage", kLoadoutStage);
    block(world, stage, "Floor", {0.0f, -0.05f, 0.0f}, {10.0f, 0.1f, 8.0f}, {0.32f, 0.06f, 0.08f});
    block(world, stage, "Backdrop", {0.0f, 3.0f, 3.0f}, {14.0f, 6.0f, 0.2f}, {0.1f, 0.11f, 0.16f});
    camera(world, stage, "LoadoutCamera", vec3{0.0f, 1.5f, -4.2f}, kLoadoutStage + vec3{0.0f, 1.0f, 0.0f},
           40.0f);
    // Both figures start with the first combo's pair of controllers, one striking and one
    // receiving. The player's side wears the outfit of the wrestler expected on this level, the
    // other side that of the first opponent.
    GameObject* previewPlayer = figure(world, stage, "PreviewPlayer", expectedWrestler(world), assets, "ComboPreview1");
    // setPosition takes world coordinates, so the stage's own position is added. The fighters
    // stand 1.2 apart, and yaws of 90 and -90 turn them face to face along x.
    previewPlayer->transform().setPosition(kLoadoutStage + vec3{-0.6f, 0.0f, 0.0f});
    previewPlayer->transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    GameObject* previewEnemy = figure(world, stage, "PreviewEnemy", kRosterOutfits, assets, "ComboPreview1Receiver");
    previewEnemy->transform().setPosition(kLoadoutStage + vec3{0.6f, 0.0f, 0.0f});
    previewEnemy->transform().setEulerAngles({0.0f, -90.0f, 0.0f});
    loadout->player = previewPlayer;
    loadout->enemy = previewEnemy;
    loadout->playerPos = node(world, stage, "playerPos");
    loadout->enemyPos = node(world, stage, "enemyPos");
    for (std::size_t i = 0; i < kComboNames.size(); ++i) {
        // Index i holds combo i + 1 in both arrays, so striker and receiver must be taken with the
        // same index to match: index 0 gives ComboPreview1 and ComboPreview1Receiver.
        loadout->playerAnimator[i] = engine::AnimatorController::load(fmt::format("ComboPreview{}", i + 1));
        loadout->enemiesAnimator[i] = engine::AnimatorController::load(fmt::format("ComboPreview{}Receiver", i + 1));
    }
    loadout->selectedCombo1 = chipTemplate(1);
    loadout->selectedCombo2 = chipTemplate(2);
    loadout->selectedCombo3 = chipTemplate(3);
    loadout->selectedCombo4 = chipTemplate(4);
    loadout->selectedCombo5 = chipTemplate(5);

    GameObject* canvas = world.createObject("LoadoutCanvas", part);
    canvas->addComponent<engine::Canvas>()->renderMode = engine::RenderMode::Overlay;
    label(widget(world, canvas, "Title", {0.5f, 1.0f}, {0.0f, -50.0f}, {1000.0f, 60.0f}), "CHOOSE YOUR COMBOS", 48,
          TextAlign::MiddleCenter, kMenuGold);
    label(widget(world, canvas, "Subtitle", {0.5f, 1.0f}, {0.0f, -96.0f}, {1000.0f, 30.0f}),
          "Pick up to three: each one plays on the fighters. Tap a chip's cross to take it out.", 20,
          TextAlign::MiddleCenter, kSoftWhite);
    // These are method names on CombosSelection, called by string. Their order gives the button
    // its number, so entry 0 must be the handler for combo 1.
    static constexpr std::array<const char*, 5> kPick{"ClickComboOne", "ClickComboTwo", "ClickComboThree",
                                                      "ClickComboFour", "ClickComboFive"};
    std::vector<GameObject*> buttons;
    for (std::size_t i = 0; i < kPick.size(); ++i) {
        const std::string name = fmt::format("ComboButton{}", i + 1);
        const std::string caption = fmt::format("COMBO {}", i + 1);
        // The buttons run down the left side from y = 190 in steps of 88, ending at -162; at 70
        // high this leaves gaps of 18. They are collected because the first three later carry
        // pointing hands.
        buttons.push_back(menuButton(world, canvas,
                                     {name.c_str(), caption.c_str(), {0.0f, 0.5f}, {150.0f, 190.0f - 88.0f * static_cast<float>(i)},
                                      {230.0f, 70.0f}, "menu_button_blue", 26},
                                     part, "CombosSelection", kPick[i], sound));
    }
    GameObject* row = widget(world, canvas, "LoadoutRow", {0.5f, 0.0f}, {0.0f, 140.0f}, {800.0f, 80.0f});
    picture(row, "menu_frame", {1.0f, 1.0f, 1.0f, 0.85f}, false);
    // The chips are created under this row, and its child count sets their places. Decorations
    // belong on the row's own object, as its picture is, and not on extra children.
    loadout->parentObj = row;
    loadout->text = label(widget(world, canvas, "Picked", {0.5f, 0.0f}, {0.0f, 200.0f}, {400.0f, 30.0f}), "0/3", 24,
                          TextAlign::MiddleCenter, kSoftWhite);
    GameObject* play = menuButton(world, canvas, {"PlayBtn", "NEXT", {1.0f, 0.0f}, {-150.0f, 70.0f}, {220.0f, 70.0f},
                                                  "menu_button_green", 30},
                                  part, "CombosSelection", "Play", sound);
    GameObject* hide = toggleFor(world, canvas, "HideLoadout", canvas);
    GameObject* show = toggleFor(world, canvas, "ShowEntrance", fightPanel);
    // CombosSelection's Play is already attached by menuButton, so these two follow it. The hide
    // covers the canvas alone: the root, with the script and the preview stage, is left active by
    // this toggle.
    play->getComponent<engine::Button>()->onClick.add(hide, "PanelToggle", "Hide");
    play->getComponent<engine::Button>()->onClick.add(show, "PanelToggle", "Show");
    loadout->PlayBtn = play;
    backButton(world, canvas, part, "CombosSelection", "Back", sound);

    // The pointing hand: at the first three combo buttons, then at NEXT, then at a chip's cross.
    auto hand = [&](const std::string& name, GameObject* parent, vec2 anchor, vec2 at) {
        // The hand becomes a child of what it points at, so it moves and disappears with that
        // button. It swells from 0.85 to 1.1 and back, half a second each way, and starts hidden.
        GameObject* h = widget(world, parent, name, anchor, at, {54.0f, 54.0f});
        picture(h, "hand_hint", kWhite, false);
        auto* pulse = h->addComponent<engine::TweenScale>();
        pulse->from = vec3(0.85f);
        pulse->to = vec3(1.1f);
        pulse->duration = 0.5f;
        pulse->loop = engine::TweenLoop::PingPong;
        h->setActive(false);
        return h;
    };
    for (int i = 0; i < 3; ++i)
        loadout->Add_HandAnim.emplace_back(hand(fmt::format("AddHand{}", i), buttons[static_cast<std::size_t>(i)],
                                                {1.0f, 0.5f}, {34.0f, 0.0f}));
    // The position in Add_HandAnim carries meaning: 0 to 2 sit at the right edge of the first
    // three combo buttons, and 3 at the left edge of NEXT. Keep this one last.
    loadout->Add_HandAnim.emplace_back(hand("AddHand3", play, {0.0f, 0.5f}, {-34.0f, 0.0f}));
    // The hand is placed for the first chip's cross. That chip is centred at x = -260 and 230
    // wide, and its holder is 4 in from the right edge, so the cross is at -260 + 115 - 4 = -149.
    loadout->Remove_HandAnim = hand("RemoveHand", canvas, {0.5f, 0.0f}, {-150.0f, 215.0f});
    loadout->Add_HandAnim.front()->setActive(true);
    part->setActive(false);
    return part;
}

// ---- the entrance panel

struct EntranceParts {
    // The panel is what other screens show. The Fight component is returned as well because its
    // links to the loadout and the director can be set only once those have been built.
    GameObject* panel;
    Fight* fight;
};

EntranceParts buildEntrancePanel(World& world, const MatchAssets& assets, GameObject* sound) {
    GameObject* panel = world.createObject("FightPanel");
    auto* fight = panel->addComponent<Fight>();
    // The panel's camera and the stage it looks at are shown and hidden together: once the entrance
    // starts, the stage and its wrestlers are neither seen nor drawn.
    GameObject* view = node(world, panel, "EntranceView", vec3{0.0f});
    // The stage hangs under the view and carries the camera, so switching the view covers
    // everything that is drawn in 3D here. The canvas is built beside it, under the panel, and
    // stays independent.
    GameObject* stage = node(world, view, "EntranceStage", kEntranceStage);
    block(world, stage, "Floor", {0.0f, -0.05f, 0.0f}, {12.0f, 0.1f, 8.0f}, {0.32f, 0.06f, 0.08f});
    block(world, stage, "Backdrop", {0.0f, 3.0f, 3.0f}, {16.0f, 6.0f, 0.2f}, {0.1f, 0.11f, 0.16f});
    camera(world, stage, "FightCamera", vec3{0.0f, 1.7f, -6.0f}, kEntranceStage + vec3{0.0f, 1.0f, 0.0f}, 40.0f);
    // Despite its name, the field gets the view object, not the one holding the Camera component.
    // Pointing it at the camera alone would leave the stage and its wrestlers active.
    fight->camera = view;
    auto mark = [&](const char* name, float x, float yaw) {
        GameObject* m = node(world, stage, name, {x, 0.0f, 0.0f});
        m->transform().setEulerAngles({0.0f, yaw, 0.0f});
        return m;
    };
    // The two sides mirror each other about 180, the yaw that faces the camera: 150 against 210
    // for the inner pair, 160 against 200 for the outer one. The inner fighters are turned further
    // towards the middle.
    fight->PP2 = mark("PP2", -1.2f, 150.0f);
    fight->PP1 = mark("PP1", -2.4f, 160.0f);
    fight->EP2 = mark("EP2", 1.2f, 210.0f);
    fight->EP1 = mark("EP1", 2.4f, 200.0f);
    hiddenModels(world, stage, "FightPlayer", assets, "Preview", "Preview", fight->Player, fight->Enemy);

    GameObject* canvas = world.createObject("FightCanvas", panel);
    canvas->addComponent<engine::Canvas>()->renderMode = engine::RenderMode::Overlay;
    label(widget(world, canvas, "Title", {0.5f, 1.0f}, {0.0f, -50.0f}, {1000.0f, 60.0f}), "YOUR ENTRANCE", 48,
          TextAlign::MiddleCenter, kMenuGold);
    fight->coin = coinBadge(world, canvas, "Coins");
    backButton(world, canvas, panel, "Fight", "Back", sound);

    // These two buttons are grouped under one object so that Fight can swap them for the single
    // centred button of LetsFightScreen, which takes up the same strip at the bottom.
    GameObject* start = group(world, canvas, "LetsFightObj");
    menuButton(world, start, {"EntranceButton", "CHOOSE ENTRANCE", {0.5f, 0.0f}, {-170.0f, 70.0f}, {300.0f, 70.0f},
                              "menu_button_blue", 26},
               panel, "Fight", "BackToDoneFight", sound);
    GameObject* fightNow = menuButton(world, start, {"FightButton", "LET'S FIGHT", {0.5f, 0.0f}, {170.0f, 70.0f},
                                                     {300.0f, 70.0f}, "menu_button", 30},
                                      panel, "Fight", "LetsFight", sound);
    fight->letsFightObj = start;

    GameObject* chooser = widget(world, canvas, "EntranceChooser", {0.5f, 0.0f}, {0.0f, 262.0f}, {980.0f, 250.0f});
    picture(chooser, "menu_panel", {1.0f, 1.0f, 1.0f, 0.92f}, true);
    fight->cutSelection = chooser;
    struct Entrance {
        const char* button;
        const char* caption;
        const char* op;
        const char* sprite;
        const char* words;
    };
    // The order here is the index used for the buttons, previews and captions below, and for the
    // lock covers. Moving a row means changing those assignments as well.
    const std::array<Entrance, 3> entrances{{
        {"DanceButton", "DANCE", "CutSceneManager_Dance", "entrance_dance", "A dance by the ring while the opponents walk in"},
        {"CarButton", "CAR", "CutSceneManager_CarDance", "entrance_car", "Arrive by car, driven round the ring"},
        {"VictoryButton", "RUN-IN", "CutSceneManager_Victory", "entrance_run", "Walk down the entrance way and up the steps"},
    }};
    std::array<GameObject*, 3> choice{}, preview{}, caption{};
    for (std::size_t k = 0; k < entrances.size(); ++k) {
        const float x = -320.0f + 320.0f * static_cast<float>(k);
        // The choice buttons hang on the canvas and not on the chooser, so hiding the chooser does
        // not hide them. They sit just above it: the chooser's top edge is at 262 + 125 = 387 and
        // the buttons' lower edge at 425 - 30 = 395.
        choice[k] = menuButton(world, canvas, {entrances[k].button, entrances[k].caption, {0.5f, 0.0f}, {x, 425.0f},
                                               {220.0f, 60.0f}, "menu_button_blue", 26},
                               panel, "Fight", entrances[k].op, sound);
        // The three previews share one place, and so do the three captions, so one pair can be
        // seen clearly at a time. Fight is given all six objects to switch between.
        preview[k] = widget(world, chooser, fmt::format("Preview{}", k), {0.5f, 0.5f}, {-300.0f, 10.0f}, {240.0f, 130.0f});
        picture(preview[k], entrances[k].sprite, kWhite, false);
        caption[k] = widget(world, chooser, fmt::format("PreviewCaption{}", k), {0.5f, 0.5f}, {120.0f, 10.0f},
                            {540.0f, 80.0f});
        label(caption[k], entrances[k].words, 26, TextAlign::MiddleLeft, kSoftWhite);
    }
    fight->player_Dance = choice[0];
    fight->car_Dance = choice[1];
    fight->victory_Dance = choice[2];
    fight->playerDance = preview[0];
    fight->carDance = preview[1];
    fight->victoryDance = preview[2];
    fight->playerDanceUI = caption[0];
    fight->carDanceUI = caption[1];
    fight->victoryDanceUI = caption[2];
    // SELECT covers x from -110 to 110 and so overlaps both BUY and WATCH AD at the same height.
    // It is an alternative to that pair and cannot usefully be shown beside it.
    fight->SelectButton = menuButton(world, chooser, {"SelectButton", "SELECT", {0.5f, 0.0f}, {0.0f, 40.0f},
                                                      {220.0f, 56.0f}, "menu_button_green", 26},
                                     panel, "Fight", "DoneFight", sound);
    fight->BuyButton = menuButton(world, chooser, {"BuyButton", "BUY", {0.5f, 0.0f}, {-130.0f, 40.0f}, {200.0f, 56.0f},
                                                   "menu_button", 26},
                                  panel, "Fight", "BuyClick", sound);
    // The price is a child of the BUY button and goes wherever the button goes.
    fight->buyCoin = label(widget(world, fight->BuyButton.get(), "Price", {0.5f, 0.0f}, {0.0f, -16.0f}, {200.0f, 24.0f}),
                           "", 18, TextAlign::MiddleCenter, kMenuGold);
    fight->unlockReward = menuButton(world, chooser, {"UnlockReward", "WATCH AD", {0.5f, 0.0f}, {130.0f, 40.0f},
                                                      {200.0f, 56.0f}, "reward_marker", 24},
                                     panel, "Fight", "OnRewardedCompleted", sound);
    // The number is the preview each cover lies on, not the order of the locks. lockForCar covers
    // preview 1, the car, while lockForDance covers preview 2, the run-in; the dance in preview 0
    // gets no cover. As children of the pictures, the covers vanish with them.
    for (auto [lock, name, k] : {std::tuple{&fight->lockForCar, "lockForCar", 1}, std::tuple{&fight->lockForDance, "lockForDance", 2}}) {
        GameObject* cover = widget(world, preview[static_cast<std::size_t>(k)], name, {0.5f, 0.5f}, {0.0f, 0.0f}, {240.0f, 130.0f});
        picture(cover, "level_lock", {0.05f, 0.06f, 0.08f, 0.7f}, false);
        GameObject* body = widget(world, cover, "Padlock", {0.5f, 0.5f}, {0.0f, -6.0f}, {40.0f, 34.0f});
        picture(body, "lock_unselected", kWhite, false);
        padlock(world, body, {0.75f, 0.78f, 0.85f, 1.0f});
        *lock = cover;
    }
    GameObject* ready = group(world, canvas, "LetsFightScreen");
    GameObject* fightReady = menuButton(world, ready, {"LetsFightButton", "LET'S FIGHT", {0.5f, 0.0f}, {0.0f, 70.0f},
                                                       {320.0f, 76.0f}, "menu_button", 32},
                                        panel, "Fight", "LetsFight", sound);
    // The panel's own words and buttons go when the entrance starts.
    GameObject* hidePanel = toggleFor(world, panel, "HideEntrancePanel", canvas);
    // Both buttons call LetsFight first and then hide the canvas. The toggle sits on the panel
    // rather than on the canvas, so it is not switched off by its own action.
    for (GameObject* b : {fightNow, fightReady}) b->getComponent<engine::Button>()->onClick.add(hidePanel, "PanelToggle", "Hide");
    fight->letFightUI = ready;
    GameObject* versus = widget(world, canvas, "LetsFightChar", {0.5f, 0.5f}, {0.0f, 150.0f}, {300.0f, 90.0f});
    label(versus, "READY?", 56, TextAlign::MiddleCenter, kMenuGold);
    fight->letsFightChar = versus;
    panel->setActive(false);
    return {panel, fight};
}

// ---- the entrance rigs

// A rig's own arena: the ring and its ropes, the entrance way, a camera with its first shot's
// tweens, the fade, the skip button, the wrestlers' entrance models and its music.
struct RigParts {
    GameObject* rig;
    GameObject* camera;
    GameObject* fade;
};

// The shot is set twice: on the transform and lens for the first picture, and as equal start and
// end values on the three tweens. If a tween runs before a new shot is given, it therefore holds
// the camera still instead of pulling it to default values. A cut to another shot has to set
// position, rotation and field of view alike.
GameObject* rigCamera(World& world, GameObject* parent, const std::string& name, const CameraShot& first) {
    GameObject* cam = node(world, parent, name, first.position);
    cam->transform().setLocalEulerAngles(first.rotation);
    auto* lens = cam->addComponent<engine::Camera>();
    lens->fieldOfView = first.fov;
    lens->backgroundColor = {0.03f, 0.035f, 0.05f, 1.0f};
    auto* p = cam->addComponent<engine::TweenPosition>();
    p->from = p->to = first.position;
    p->duration = 0.1f;
    auto* r = cam->addComponent<engine::TweenRotation>();
    r->from = r->to = first.rotation;
    r->duration = 0.1f;
    auto* f = cam->addComponent<engine::TweenFieldOfView>();
    f->from = f->to = first.fov;
    f->duration = 0.1f;
    return cam;
}

// The arena is built around the origin and returned already hidden, and each caller then adds its
// manager, marks and models to it. The director is needed at this point because the SKIP button is
// wired to it.
RigParts rigArena(World& world, const std::string& name, const MatchAssets& assets, const CameraShot& first,
                  GameObject* director) {
    GameObject* rig = world.createObject(name);
    GameObject* ring = node(world, rig, "EntranceRing");
    engine::Look::addProp(*ring, engine::PropKind::Ring, assets.poses);
    // The collider is 0.2 thick and centred at -0.1, so its top is level with y = 0, where the
    // marks in the ring stand. It reaches 3.5 out from the centre on each side.
    auto* mat = ring->addComponent<engine::BoxCollider>();
    mat->size = {7.0f, 0.2f, 7.0f};
    mat->center = {0.0f, -0.1f, 0.0f};
    engine::Look::addProp(*node(world, rig, "EntranceRopes"), engine::PropKind::Ropes, assets.poses);
    // The way is 12 long and centred at z = 11, so it runs from z = 17 to z = 5, ending shortly
    // before the ring. The opponents' and run-in marks are laid out along this strip.
    block(world, rig, "EntranceWay", {0.0f, 0.02f, 11.0f}, {2.6f, 0.04f, 12.0f}, {0.22f, 0.2f, 0.3f});
    GameObject* cam = rigCamera(world, rig, "_Camera", first);
    auto* music = rig->addComponent<engine::AudioSource>();
    music->clip = engine::AudioClip{"menu_music_2", 15.24f};
    music->loop = true;

    GameObject* canvas = world.createObject(name + "Canvas", rig);
    canvas->addComponent<engine::Canvas>()->renderMode = engine::RenderMode::Overlay;
    GameObject* fade = panel(world, canvas, "Fade", {0.0f, 0.0f, 0.0f, 0.0f});
    // The cover is a full-screen image, and as a raycast target it would catch clicks meant for
    // SKIP even while transparent. It starts with zero alpha and inactive until a manager uses it.
    fade->getComponent<engine::Image>()->raycastTarget = false;
    fade->addComponent<FadeCover>()->seconds = 3.0f;
    fade->setActive(false);
    GameObject* skip = button(world, canvas, "SkipButton", "menu_button_grey", {1.0f, 1.0f}, {-110.0f, -50.0f},
                              {180.0f, 56.0f}, "SKIP", 24);
    skip->getComponent<engine::Button>()->onClick.add(director, "AllCutSceneManager", "OnSkip");
    rig->setActive(false);
    return {rig, cam, fade};
}

// The managers passed in share EntranceRig, whose Player and Enemy arrays are filled here. The
// managers can thus pick the match's wrestlers by the same indexes as the other screens do.
void entranceModels(World& world, GameObject* parent, EntranceRig& rig, const MatchAssets& assets, const char* playerAnim,
                    const char* enemyAnim) {
    hiddenModels(world, parent, "EntrancePlayer", assets, playerAnim, enemyAnim, rig.Player, rig.Enemy);
}

// The yaw is applied in world space while the position is local. The marks on the car rely on the
// car being unturned at that moment: a world yaw of 0 is then also the car's own forward
// direction.
GameObject* mark(World& world, GameObject* parent, const char* name, vec3 at, float yaw) {
    GameObject* m = node(world, parent, name, at);
    m->transform().setEulerAngles({0.0f, yaw, 0.0f});
    return m;
}

// Waypoints are named from 0 in the order given, and eventsAt uses that same order. They belong to
// `parent` and not to the moving object, since otherwise they would travel along and never be
// reached. The follower is returned disabled, so that the entrance does not set off by itself.
engine::PathFollower* path(World& world, GameObject* on, GameObject* parent, const std::string& name,
                           std::initializer_list<vec3> points, float speed) {
    auto* follower = on->addComponent<engine::PathFollower>();
    follower->speed = speed;
    follower->faceMotion = true;
    int n = 0;
    for (const vec3& p : points) follower->waypoints.emplace_back(node(world, parent, fmt::format("{}{}", name, n++), p));
    follower->setEnabled(false);
    return follower;
}

GameObject* buildCarRig(World& world, const MatchAssets& assets, GameObject* director) {
    const RigParts parts = rigArena(world, "CarEntry", assets, CutSceneManager::carShots()[0], director);
    auto* rig = parts.rig->addComponent<CutSceneManager>();
    rig->_Camera = parts.camera;
    rig->fade = parts.fade;
    // The car starts exactly on its first waypoint, so the drive begins without a jump and the
    // event of waypoint 0 comes at once. Its front is towards positive z, where the lamps are.
    GameObject* car = node(world, parts.rig, "Car", {-7.0f, 0.0f, -5.8f});
    // The body is 0.6 high around 0.55, so its top is at 0.85. The cabin's underside, the stripe
    // and the riders' marks are all set to that height, and have to follow if the body changes.
    engine::Look::addShape(*node(world, car, "Body", {0.0f, 0.55f, 0.0f}),
                           {engine::ShapeKind::Box, {1.8f, 0.6f, 4.2f}, {0.75f, 0.1f, 0.12f, 1.0f}, engine::Material::Solid});
    engine::Look::addShape(*node(world, car, "Cabin", {0.0f, 1.1f, 0.5f}),
                           {engine::ShapeKind::Box, {1.6f, 0.5f, 1.6f}, {0.12f, 0.14f, 0.2f, 1.0f}, engine::Material::Solid});
    engine::Look::addShape(*node(world, car, "Stripe", {0.0f, 0.86f, 0.0f}),
                           {engine::ShapeKind::Box, {0.4f, 0.02f, 4.22f}, {0.95f, 0.95f, 0.95f, 1.0f}, engine::Material::Solid});
    for (float x : {-0.6f, 0.6f})
        engine::Look::addShape(*node(world, car, "Lamp", {x, 0.6f, 2.1f}),
                               {engine::ShapeKind::Ball, {0.3f, 0.2f, 0.1f}, {1.0f, 0.95f, 0.7f, 1.0f}, engine::Material::Solid});
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.4f, 1.4f}) {
            GameObject* wheel = node(world, car, "Wheel", {x, 0.35f, z});
            // The turn lays the cylinder on its side with its axle across the car. The diameter is
            // 0.7 and the centre 0.35 up, so the wheels touch the ground at y = 0.
            wheel->transform().setLocalEulerAngles({0.0f, 0.0f, 90.0f});
            engine::Look::addShape(*wheel, {engine::ShapeKind::Cylinder, {0.7f, 0.3f, 0.7f}, {0.05f, 0.05f, 0.06f, 1.0f},
                                            engine::Material::Solid});
        }
    rig->car = car;
    // The player's wrestler and partner ride standing in the back of the car.
    rig->PP2 = mark(world, car, "PP2", {0.35f, 0.85f, -1.0f}, 0.0f);
    // The player's marks are children of the car, behind the cabin's rear edge at z = -0.3, and
    // ride with it. The opponents' marks below belong to the rig and stay in the ring.
    rig->PP1 = mark(world, car, "PP1", {-0.35f, 0.85f, -1.5f}, 0.0f);
    rig->EP2 = mark(world, parts.rig, "EP2", {0.0f, 0.0f, 1.2f}, 180.0f);
    rig->EP1 = mark(world, parts.rig, "EP1", {1.5f, 0.0f, 2.2f}, 200.0f);
    GameObject* riders = node(world, car, "Riders");
    entranceModels(world, riders, *rig, assets, "Preview", "IdleState");
    // The car goes round the far side of the ring from each shot's camera.
    engine::PathFollower* drive = path(world, car, parts.rig, "CarWaypoint",
                                       {{-7.0f, 0.0f, -5.8f}, {6.0f, 0.0f, -5.8f}, {6.2f, 0.0f, 5.5f}, {-2.0f, 0.0f, 6.2f},
                                        {-6.5f, 0.0f, 4.0f}, {-6.5f, 0.0f, -4.0f}, {0.0f, 0.0f, -6.5f}, {6.0f, 0.0f, -4.0f},
                                        {6.5f, 0.0f, 4.0f}},
                                       3.5f);
    GameObject* me = parts.rig;
    // The events, not a clock, direct this entrance, so a change to the route or the speed also
    // retimes the shots. CameraMovementManager is called six times, at waypoints 0, 1, 2, 4, 5 and
    // 6, with nothing to say which shot is due; adding or dropping a call alters the sequence.
    drive->eventsAt(0).add(me, "CutSceneManager", "CameraMovementManager");
    drive->eventsAt(1).add(me, "CutSceneManager", "CameraMovementManager");
    drive->eventsAt(2).add(me, "CutSceneManager", "CameraMovementManager");
    drive->eventsAt(3).add(me, "CutSceneManager", "Fade");
    // The opponents enter one waypoint after the first fade starts: about 5 units at 3.5 per
    // second, or 1.4 seconds later. EnemyEntry is listed before the camera move on the same
    // waypoint.
    drive->eventsAt(4).add(me, "CutSceneManager", "EnemyEntry");
    drive->eventsAt(4).add(me, "CutSceneManager", "CameraMovementManager");
    drive->eventsAt(5).add(me, "CutSceneManager", "CameraMovementManager");
    drive->eventsAt(6).add(me, "CutSceneManager", "CameraMovementManager");
    // The second fade comes at waypoint 7, and one more waypoint follows without an event, so the
    // car still has road ahead while the picture fades.
    drive->eventsAt(7).add(me, "CutSceneManager", "Fade");
    return parts.rig;
}

GameObject* buildDanceRig(World& world, const MatchAssets& assets, GameObject* director) {
    const RigParts parts = rigArena(world, "DanceEntry", assets, SecondCutManager::danceShots()[0], director);
    auto* rig = parts.rig->addComponent<SecondCutManager>();
    rig->_Camera = parts.camera;
    rig->fade = parts.fade;
    rig->PP2 = mark(world, parts.rig, "PP2", {0.0f, 0.0f, -1.0f}, 0.0f);
    rig->PP1 = mark(world, parts.rig, "PP1", {-1.4f, 0.0f, -1.8f}, 20.0f);
    rig->EP2 = mark(world, parts.rig, "EP2", {0.0f, 0.0f, 12.0f}, 180.0f);
    rig->EP1 = mark(world, parts.rig, "EP1", {1.4f, 0.0f, 16.5f}, 180.0f);
    // The controller name matters to the next step: the loop fetches an Animator from each player
    // model without a null check, and hiddenModels adds one because a name is given. All roster
    // models are prepared, since the match's wrestler is not chosen here.
    entranceModels(world, parts.rig, *rig, assets, "Preview", "IdleState");
    // The player's wrestler (and partner) dance their taunts in turn while the opponents walk in.
    for (const ObjRef& m : rig->Player) m->getComponent<engine::Animator>()->setBool("Combo", true);
    GameObject* me = parts.rig;
    // The lead opponent's mark walks the first half of the show, the second one's the rest.
    engine::PathFollower* lead = path(world, rig->EP2.get(), parts.rig, "LeadWay",
                                      {{0.0f, 0.0f, 12.0f}, {0.0f, 0.0f, 9.0f}, {0.0f, 0.0f, 6.5f}, {0.0f, 0.0f, 4.0f},
                                       {0.0f, 0.0f, 1.2f}},
                                      2.5f);
    // The lead's mark starts on its first waypoint and covers 10.8 units at 2.5 per second, about
    // 4.3 seconds, with a camera move at each point but the last. There, at the mark's place in
    // the ring, the fade begins.
    lead->eventsAt(0).add(me, "SecondCutManager", "CameraMovementManager");
    lead->eventsAt(1).add(me, "SecondCutManager", "CameraMovementManager");
    lead->eventsAt(2).add(me, "SecondCutManager", "CameraMovementManager");
    lead->eventsAt(3).add(me, "SecondCutManager", "CameraMovementManager");
    lead->eventsAt(4).add(me, "SecondCutManager", "Fade");
    engine::PathFollower* second = path(world, rig->EP1.get(), parts.rig, "SecondWay",
                                        {{1.4f, 0.0f, 16.5f}, {1.4f, 0.0f, 2.4f}, {1.4f, 0.0f, -2.6f}, {1.4f, 0.0f, -7.6f},
                                         {1.4f, 0.0f, -2.6f}, {1.4f, 0.0f, 2.4f}},
                                        2.5f);
    // The first leg is 14.1 units, about 5.6 seconds, and brings the second opponent's entry. The
    // later legs are 5 units each, so their events come 2 seconds apart. The turn back at z = -7.6
    // stretches the walk to fit three further shots before the closing fade.
    second->eventsAt(1).add(me, "SecondCutManager", "EnemyEntry");
    second->eventsAt(1).add(me, "SecondCutManager", "CameraMovementManager");
    second->eventsAt(2).add(me, "SecondCutManager", "CameraMovementManager");
    second->eventsAt(3).add(me, "SecondCutManager", "CameraMovementManager");
    second->eventsAt(4).add(me, "SecondCutManager", "CameraMovementManager");
    second->eventsAt(5).add(me, "SecondCutManager", "Fade");
    return parts.rig;
}

// The tag tells the triggers apart; the name is for the hierarchy only. As a trigger the box
// reports contact without blocking the walker.
GameObject* trigger(World& world, GameObject* parent, const char* name, const char* tag, vec3 at, vec3 size) {
    GameObject* t = node(world, parent, name, at);
    t->setTag(tag);
    auto* box = t->addComponent<engine::BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    return t;
}

// Both sides use the same way, so the players' and opponents' starting marks have equal positions,
// with the lead at z = 15 and the partner 2 behind. Each side has its own camera, set up with its
// own first shot. The wrestlers get the RunIn controller here, unlike in the other two rigs.
GameObject* buildRunRig(World& world, const MatchAssets& assets, GameObject* director) {
    const RigParts parts = rigArena(world, "RunEntry", assets, ThirdCutManager::playerShots()[0], director);
    parts.rig->addComponent<ThirdrdCutScene>();
    auto* rig = parts.rig->addComponent<ThirdCutManager>();
    rig->_Camera = parts.camera;
    rig->_camera2 = rigCamera(world, parts.rig, "_camera2", ThirdCutManager::enemyShots()[0]);
    rig->fade = parts.fade;
    rig->PP2 = mark(world, parts.rig, "PP2", {0.0f, 0.0f, 15.0f}, 180.0f);
    rig->PP1 = mark(world, parts.rig, "PP1", {0.6f, 0.0f, 17.0f}, 180.0f);
    rig->EP2 = mark(world, parts.rig, "EP2", {0.0f, 0.0f, 15.0f}, 180.0f);
    rig->EP1 = mark(world, parts.rig, "EP1", {0.6f, 0.0f, 17.0f}, 180.0f);
    GameObject* playerLanding = mark(world, parts.rig, "PlayerLanding", {0.0f, 0.0f, -1.2f}, 0.0f);
    GameObject* partnerLanding = mark(world, parts.rig, "PartnerLanding", {-3.3f, 0.0f, -2.0f}, 0.0f);
    GameObject* enemyLanding = mark(world, parts.rig, "EnemyLanding", {0.0f, 0.0f, 1.2f}, 0.0f);
    GameObject* enemyPartnerLanding = mark(world, parts.rig, "EnemyPartnerLanding", {3.3f, 0.0f, 2.0f}, 0.0f);
    entranceModels(world, parts.rig, *rig, assets, "RunIn", "RunIn");
    auto walker = [&](const ObjRef& model, GameObject* lead, GameObject* partner) {
        GameObject* m = model.get();
        m->transform().setEulerAngles({0.0f, 180.0f, 0.0f});  // facing down the way to the ring
        // Each model gets both landing places, because here it is not yet known whether it will be
        // the lead or the partner. The lead's landing is in the middle of the ring and the
        // partner's near its side.
        auto* v = m->addComponent<Victory>();
        v->entryPoint = lead;
        v->entrSecond = partner;
        // The kinematic body with a collider lets the walker touch the triggers along the way,
        // while gravity and collisions do not move it. The sphere at chest height fits the trigger
        // boxes, which reach from y = 0 to y = 2.
        auto* body = m->addComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* reach = m->addComponent<engine::SphereCollider>();
        reach->radius = 0.3f;
        reach->center = {0.0f, 0.9f, 0.0f};
    };
    for (const ObjRef& m : rig->Player) walker(m, playerLanding, partnerLanding);
    for (const ObjRef& m : rig->Enemy) walker(m, enemyLanding, enemyPartnerLanding);
    // The triggers lie in walking order from the start at z = 15: two camera turns at 12 and 8,
    // then Stop at 5, where the entrance way ends. With a box 0.4 deep and a reach of 0.3, the
    // first contact comes at z = 12.5. The width of 3 also takes in the partner, who walks at x =
    // 0.6.
    trigger(world, parts.rig, "CameraRot1", "CameraRot", {0.0f, 1.0f, 12.0f}, {3.0f, 2.0f, 0.4f});
    trigger(world, parts.rig, "CameraRot2", "CameraRot", {0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 0.4f});
    trigger(world, parts.rig, "Stop", "Stop", {0.0f, 1.0f, 5.0f}, {3.0f, 2.0f, 0.4f});
    // These boxes surround the lead landings at z = -1.2 and z = 1.2. Each is 1 deep, which leaves
    // 1.4 between them, so a wrestler standing on one landing does not touch the other side's box.
    // Move box and landing together.
    trigger(world, parts.rig, "VictoryPlayer", "Victory", {0.0f, 1.0f, -1.2f}, {1.0f, 2.0f, 1.0f});
    trigger(world, parts.rig, "VictoryEnemy", "Victory", {0.0f, 1.0f, 1.2f}, {1.0f, 2.0f, 1.0f});
    return parts.rig;
}

}  // namespace

// The order of building follows the links: the entrance panel before the loadout that shows it,
// the opening component before the objective, the objective before the line-up, and the director
// before its rigs. The assets, selections and fightRoot links must be set; the HUD canvas may be
// null.
void buildOpening(World& world, const OpeningLinks& links) {
    const MatchAssets& assets = *links.assets;
    LevelSelections& keeper = *links.selections;
    GameObject* sound = menuClickSound(world);

    // With no parent, the camera's position is already in world space, 7.6 in front of the
    // line-up. The opening component gets this object to manage.
    GameObject* openingCamera =
        camera(world, nullptr, "OpeningCamera", kLineUpStage + vec3{0.0f, 1.5f, -7.6f}, kLineUpStage + vec3{0.0f, 1.0f, 0.0f}, 40.0f);
    const EntranceParts entrance = buildEntrancePanel(world, assets, sound);
    GameObject* loadout = buildLoadout(world, assets, entrance.panel, sound);

    GameObject* switcher = world.createObject("OnStartCutScene");
    auto* opening = switcher->addComponent<onstartcutScene>();
    opening->camera = openingCamera;
    // Here `gameplay` means the loadout, the next thing to come, and so the same object as
    // `comboSelection`. The director's field of the same name, further down, holds the fight
    // itself.
    opening->gameplay = loadout;
    opening->comboSelection = loadout;
    opening->crowd = buildCrowd(world, assets);
    opening->sound = sound;

    GameObject* objective = buildObjectivePanel(world, *opening, sound);
    buildLineUpPanel(world, keeper, objective, sound, assets);

    // The object is created before the rigs because their SKIP buttons call it, and its links are
    // filled in before it is switched off. Fight receives it as the step that follows the entrance
    // panel.
    GameObject* directorObject = world.createObject("AllCutSceneManager");
    auto* director = directorObject->addComponent<AllCutSceneManager>();
    director->gameplay = links.fightRoot;
    director->sound = sound;
    director->dance_Entry = buildDanceRig(world, assets, directorObject);
    director->car_PlayerEntry = buildCarRig(world, assets, directorObject);
    director->run_Entry = buildRunRig(world, assets, directorObject);
    directorObject->setActive(false);
    // These links close the circle left open when the panel was built: forward to the director and
    // back to the loadout. They have to be set before the player can reach the panel.
    entrance.fight->allCutSceneManager = directorObject;
    entrance.fight->comboSelection = loadout;

    // The fight waits, with its HUD, until the entrance hands over.
    if (links.hudCanvas) links.hudCanvas->transform().setParent(&links.fightRoot->transform(), false);
    // The HUD is moved under the fight root first, so this one call hides both, and the director's
    // switching on of `gameplay` brings both back. Without a HUD canvas, the fight root alone is
    // hidden.
    links.fightRoot->setActive(false);
}

}  // namespace game::scenes
