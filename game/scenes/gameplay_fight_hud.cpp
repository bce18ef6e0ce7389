// The round keeper and the fight HUD of the match: the bars, the clock and the names along the top,
// the joystick bottom left, the punch, kick, block and dodge buttons bottom right around the combo
// button, and the round-over panel in the middle.
#include <string>

#include "engine/sim/tween.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "game/fight/CameraRig.h"
#include "game/fight/LeftAndroidController.h"
#include "game/match/FKManager.h"
#include "game/scenes/gameplay_parts.h"
#include "game/scenes/kit.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::vec3;
using engine::vec4;
using engine::World;

namespace {

constexpr vec4 kBarBack{0.08f, 0.08f, 0.1f, 0.85f};
constexpr vec4 kHealth{0.98f, 0.82f, 0.16f, 1.0f};
constexpr vec4 kHealthTrail{0.86f, 0.16f, 0.12f, 1.0f};
constexpr vec4 kStamina{0.2f, 0.62f, 1.0f, 1.0f};

// The camera framings: where the camera store (the pivot the camera hangs on) stands before the
// round, in play and in the two combo shots. In play the camera looks at the ring from the side,
// the player on the left and the opponent on the right, so pushing the stick right walks the
// player at the opponent.
struct Framing {
    const char* rotationNode;
    vec3 position;
    vec3 euler;
};
constexpr Framing kStartUp{"StartUpRot", {0.0f, 0.35f, -0.6f}, {0.0f, -40.0f, 0.0f}};
constexpr Framing kInPlay{"GameRot", {0.0f, 0.0f, 0.0f}, {0.0f, -90.0f, 0.0f}};
constexpr Framing kCombo1{"Combo1Rot", {0.0f, -0.2f, 0.4f}, {0.0f, -115.0f, 0.0f}};
constexpr Framing kCombo2{"Combo2Rot", {0.0f, -0.1f, -0.4f}, {0.0f, -65.0f, 0.0f}};

// A bar's fill image stretched inside its frame; the opponent's bars empty towards the middle.
engine::Image* fill(World& world, GameObject* frame, const char* name, vec4 colour, bool fromRight) {
    engine::Image* image = picture(group(world, frame, name, 3.0f), "bar_fill", colour, false);
    image->fillMethod = engine::FillMethod::Horizontal;
    image->fillReversed = fromRight;
    return image;
}

// A slider the fight drives and the player cannot drag.
engine::Slider* bar(GameObject* o, const char* sprite, bool fromRight) {
    picture(o, sprite, kBarBack, false);
    auto* slider = o->addComponent<engine::Slider>();
    slider->interactable = false;
    slider->disabledColor = vec4(1.0f);  // locked, and still drawn in its own colours
    slider->direction = fromRight ? engine::SliderDirection::RightToLeft : engine::SliderDirection::LeftToRight;
    slider->setMaxValue(100.0f);
    slider->setValue(100.0f);
    return slider;
}

struct SideBars {
    engine::Slider* health = nullptr;
    engine::Slider* stamina = nullptr;
    engine::Image* healthFill = nullptr;
    engine::Image* trailFill = nullptr;
    engine::Text* name = nullptr;
};

// One side's health bar (with its trailing bar behind it), stamina bar and name, along the top
// edge; the opponent's side mirrors the player's.
SideBars sideBars(World& world, GameObject* parent, bool opponent, const char* healthName, const char* staminaName,
                  const char* healthFillName, const char* trailName, const char* nameLabel) {
    SideBars s;
    const vec2 anchor = opponent ? vec2(1.0f, 1.0f) : vec2(0.0f, 1.0f);
    const float x = opponent ? -180.0f : 180.0f;
    GameObject* health = widget(world, parent, healthName, anchor, {x, -24.0f}, {395.0f, 34.0f}, anchor);
    s.health = bar(health, "health_frame", opponent);
    s.trailFill = fill(world, health, trailName, kHealthTrail, opponent);
    s.healthFill = fill(world, health, healthFillName, kHealth, opponent);

    GameObject* stamina = widget(world, parent, staminaName, anchor, {x, -64.0f}, {300.0f, 12.0f}, anchor);
    s.stamina = bar(stamina, "stamina_frame", opponent);
    // The slider moves the fill's side anchors.
    GameObject* staminaFill = group(world, stamina, opponent ? "EnemyStaminaFill" : "StaminaFill");
    picture(staminaFill, "bar_fill", kStamina, false);
    s.stamina->fillRect = staminaFill->getComponent<engine::RectTransform>();
    s.stamina->setValue(100.0f);

    GameObject* name = widget(world, parent, nameLabel, anchor, {x, -80.0f}, {395.0f, 26.0f}, anchor);
    s.name = label(name, "", 18, opponent ? engine::TextAlign::MiddleRight : engine::TextAlign::MiddleLeft);
    return s;
}

// The joystick's touch area bottom left, with its pad and knob resting near the corner.
GameObject* joystick(World& world, GameObject* parent) {
    constexpr vec2 rest{190.0f, 170.0f};
    GameObject* area = widget(world, parent, "LeftController", {0.0f, 0.0f}, {0.0f, 0.0f}, {520.0f, 400.0f}, vec2(0.0f));
    picture(area, "joystick_area", vec4(1.0f, 1.0f, 1.0f, 0.0f));
    auto* stick = area->addComponent<LeftAndroidController>();
    stick->JoyStickB = widget(world, area, "JoyStickB", vec2(0.0f), rest, vec2(10.0f));
    stick->joys = widget(world, area, "joys", vec2(0.0f), rest, vec2(10.0f));
    GameObject* pad = widget(world, area, "JoyStickBackground", vec2(0.0f), rest, vec2(220.0f));
    picture(pad, "joystick_pad", vec4(1.0f, 1.0f, 1.0f, 0.55f));
    GameObject* knob = widget(world, area, "JoyStick", vec2(0.0f), rest, vec2(100.0f));
    picture(knob, "joystick_knob", vec4(1.0f, 1.0f, 1.0f, 0.9f));
    stick->JoyStickBackground = pad;
    stick->JoyStick = knob;
    stick->MaxStickDistance = 90.0f;
    stick->JoyStickBackgroundScaleFactor = 1.0f;
    stick->JoyStickScaleFactor = 1.0f;
    return area;
}

// The round-over panel: the knock-out call over both names, along the top of the screen so that the
// winner's close-up and the end poses below it stay in sight.
GameObject* endScreen(World& world, GameObject* canvas, FKManager& keeper) {
    GameObject* panel = widget(world, canvas, "EndScreenUI", {0.5f, 1.0f}, {0.0f, -150.0f}, {640.0f, 240.0f});
    picture(panel, "round_over_panel", vec4(0.05f, 0.05f, 0.08f, 0.8f), false);
    label(widget(world, panel, "RoundOverText", {0.5f, 1.0f}, {0.0f, -60.0f}, {600.0f, 90.0f}), "K.O.", 72,
          engine::TextAlign::MiddleCenter, kHealth);
    keeper.Player1NameUI2 = label(widget(world, panel, "Player1NameUI2", {0.0f, 0.0f}, {150.0f, 60.0f}, {260.0f, 40.0f}),
                                  "", 26, engine::TextAlign::MiddleCenter);
    label(widget(world, panel, "VersusText", {0.5f, 0.0f}, {0.0f, 60.0f}, {60.0f, 40.0f}), "VS", 22,
          engine::TextAlign::MiddleCenter, kHealthTrail);
    keeper.Player2NameUI2 = label(widget(world, panel, "Player2NameUI2", {1.0f, 0.0f}, {-150.0f, 60.0f}, {260.0f, 40.0f}),
                                  "", 26, engine::TextAlign::MiddleCenter);
    panel->setActive(false);
    return panel;
}

void framings(World& world, GameObject* root, FKManager& keeper) {
    GameObject* holder = world.createObject("CameraFramings", root);
    auto rotation = [&](const Framing& f) {
        GameObject* o = world.createObject(f.rotationNode, holder);
        o->transform().setLocalEulerAngles(f.euler);
        return o;
    };
    keeper.StartUp = kStartUp.position;
    keeper.StartUpRot = rotation(kStartUp);
    keeper.GamePos = kInPlay.position;
    keeper.GameRot = rotation(kInPlay);
    keeper.Combo1Pos = kCombo1.position;
    keeper.Combo1Rot = rotation(kCombo1);
    keeper.Combo2Pos = kCombo2.position;
    keeper.Combo2Rot = rotation(kCombo2);
}

}  // namespace

GameObject* buildFightHud(World& world, GameObject* root, const HudParts& hud, const CameraParts& camera) {
    GameObject* settings = world.createObject("GameSettings", root);
    settings->setTag("GameSettings");
    auto* keeper = settings->addComponent<FKManager>();
    keeper->ControlScheme = ControlSetUp::Mobile;
    keeper->NumberOfRounds = 1;
    keeper->PerRoundTime = 3;
    keeper->FriendlyStart = true;
    keeper->IntroAct = false;
    keeper->CinemeticStart = false;
    keeper->MatchStarted = true;
    keeper->Player1Name = "Player";
    keeper->Player2Name = "Opponent";
    keeper->RandomPlayerName = {"Kai Storm", "Rex Talon", "Vic Hammer", "Duke Brawn", "Max Fury", "Leo Crush"};
    keeper->StartingBell = engine::AudioClip{"bell", 2.0f};
    keeper->fightSound = engine::AudioClip{"fight", 1.0f};
    keeper->fistTarget1 = node(world, root, "fistTarget1", {0.0f, 1.2f, -0.12f});
    keeper->fistTarget2 = node(world, root, "fistTarget2", {0.0f, 1.2f, 0.12f});

    // The camera hangs under its pivot, the store the framings move; the rig's camera is what the
    // knock-out and introduction shots place, and its holder is where the last shot hands it back.
    keeper->CamStore = camera.pivot;
    keeper->CameraScript = camera.rig->getComponent<CameraRig>();
    framings(world, root, *keeper);
    camera.pivot->transform().setLocalPosition(kStartUp.position);
    camera.pivot->transform().setLocalEulerAngles(kStartUp.euler);

    GameObject* screen = group(world, hud.canvas, "GameScreenUI");
    keeper->GameScreenUI = screen;

    const SideBars mine = sideBars(world, screen, false, "HealthBar", "StaminaBar", "playerHealth", "playerHealth_R",
                                   "Player1NameUI");
    keeper->HealthBar = mine.health;
    keeper->StaminaBar = mine.stamina;
    keeper->playerHealth = mine.healthFill;
    keeper->playerHealth_R = mine.trailFill;
    keeper->Player1NameUI = mine.name;
    const SideBars theirs = sideBars(world, screen, true, "EnemyHBar", "EnemySBar", "enemyHealth", "enemyHealth_R",
                                     "Player2NameUI");
    keeper->EnemyHBar = theirs.health;
    keeper->EnemySBar = theirs.stamina;
    keeper->enemyHealth = theirs.healthFill;
    keeper->enemyHealth_R = theirs.trailFill;
    keeper->Player2NameUI = theirs.name;

    GameObject* clock = widget(world, screen, "TimerPanel", {0.5f, 1.0f}, {0.0f, -16.0f}, {110.0f, 54.0f}, {0.5f, 1.0f});
    picture(clock, "timer_panel", kBarBack, false);
    keeper->Timer = label(group(world, clock, "Timer"), "", 34, engine::TextAlign::MiddleCenter);

    GameObject* mobile = group(world, screen, "MobileControlOBJ");
    keeper->MobileControlOBJ = mobile;
    joystick(world, mobile);
    // Around the combo button: punch below it, kick to the left of punch, block left of the combo
    // button and dodge above it.
    // The fight buttons are held rather than clicked: a press calls the round keeper's operation with
    // 1 (and the button's press animation, when it has one), the release with 0.
    auto fightButton = [&](const char* name, const char* icon, const char* sprite, const char* caption,
                           vec2 fromCorner, float size, const char* operation, const char* pressAnimation) {
        return heldButton(world, mobile,
                          {name, icon, sprite, caption, {1.0f, 0.0f}, fromCorner, size, settings, "FKManager",
                           operation, pressAnimation})
            .icon;
    };
    keeper->_Punch =
        fightButton("PunchButton", "_Punch", "punch_icon", "PUNCH", {-100.0f, 95.0f}, 130.0f, "PunchFunc", "PunchAnimTrue");
    keeper->_Kick =
        fightButton("KickButton", "_Kick", "kick_icon", "KICK", {-250.0f, 95.0f}, 130.0f, "KickFunc", "KickAnimTrue");
    fightButton("BlockButton", "BlockIcon", "block_icon", "BLOCK", {-320.0f, 250.0f}, 110.0f, "BlockFunc", nullptr);
    fightButton("DodgeButton", "DodgeIcon", "dodge_icon", "DODGE", {-130.0f, 410.0f}, 100.0f, "DodgeFunc", nullptr);

    GameObject* keys = widget(world, screen, "ControlSchemeOBJ", {0.5f, 0.0f}, {0.0f, 24.0f}, {900.0f, 30.0f},
                              {0.5f, 0.0f});
    label(keys, "MOVE  W A S D      PUNCH  J      KICK  K      BLOCK  L      DODGE  SPACE", 18,
          engine::TextAlign::MiddleCenter);
    keeper->ControlSchemeOBJ = keys;

    keeper->EndScreenUI = endScreen(world, hud.canvas, *keeper);
    return settings;
}

}  // namespace game::scenes
