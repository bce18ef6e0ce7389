#pragma once
// The match scene's builder, split by area: the ring, the camera rig, the HUD and the shared
// sounds and effects.
#include <array>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/sim/audio.h"
#include "engine/sim/pose_asset.h"

namespace engine {
class World;
}
namespace game {
class LevelSelections;
}

namespace game::scenes {

inline constexpr std::array<const char*, 5> kOpponentKeys{"E1", "E2", "E3", "E4", "E5"};
inline constexpr std::array<const char*, 5> kComboNames{"Combo1", "Combo2", "Combo3", "Combo4", "Combo5"};

struct MatchAssets {
    std::vector<engine::AudioClip> hitSounds;
    std::vector<engine::AudioClip> blockSounds;
    engine::AudioClip hardHit;
    engine::AudioClip throwSound;
    engine::AudioClip groundSound;
    engine::AudioClip youWin;
    engine::AudioClip youLose;
    // What the bodies' and the ring's clips show.
    std::shared_ptr<const engine::PoseLibrary> poses;
};
MatchAssets matchAssets();

struct RingParts {
    engine::GameObject* ring = nullptr;
    engine::GameObject* rope = nullptr;
    std::vector<engine::Ref<engine::GameObject>> roundEndPoints;
};
// The mat, the posts and the ropes (which keep the fighters in), and the end marks of the bout.
RingParts buildRing(engine::World& world, engine::GameObject* root, const MatchAssets& assets);

struct CameraParts {
    engine::GameObject* rig = nullptr;     // follows the fighters (CameraRig)
    engine::GameObject* pivot = nullptr;   // the framings and the "Zoom" machine
    engine::GameObject* holder = nullptr;  // the camera's normal mount, which the shake jitters
    engine::GameObject* camera = nullptr;
};
// The follow rig, the camera pivot with its "Zoom" machine under it, the mount the zoom moves, the
// holder and the fight camera with its tweens.
CameraParts buildCameraRig(engine::World& world, engine::GameObject* root);

struct WeaponParts {
    engine::GameObject* chair = nullptr;
    engine::GameObject* table = nullptr;
    engine::GameObject* stairs = nullptr;
    engine::GameObject* hammerButton = nullptr;
    engine::GameObject* weaponButton = nullptr;
    engine::GameObject* partnerButton = nullptr;
    engine::GameObject* partnerHint = nullptr;
};
// The ring-side chair, table and stairs, and the hammer, weapon and partner-call buttons on the
// HUD canvas.
WeaponParts buildRingSide(engine::World& world, engine::GameObject* root, engine::GameObject* hudCanvas,
                          const MatchAssets& assets);
// A combo fighter's hammer, weapon targets and throw relay.
void armComboFighter(engine::World& world, engine::GameObject* combo, const MatchAssets& assets,
                     const WeaponParts& weapons);
// The combo controller's hammer, weapon, tag and entry fields, the buttons' bindings, the tag
// spots, the ring edge, the inside zone and the weapons' manager.
void wireFightExtras(engine::World& world, engine::GameObject* root, engine::GameObject* comboManager,
                     const WeaponParts& weapons, const MatchAssets& assets);

struct HudParts {
    engine::GameObject* canvas = nullptr;
    engine::GameObject* comboButton = nullptr;
    engine::GameObject* zoomIn = nullptr;
    engine::GameObject* zoomOut = nullptr;
};
HudParts buildHud(engine::World& world);
// Wires the HUD's buttons to the combo controller's operations.
void bindHud(const HudParts& hud, engine::GameObject* comboManager);

// The defend mini-game: its component with its sounds, and its bars, hint and button on the HUD
// canvas, all hidden until the defend comes up.
void buildDefend(engine::World& world, engine::GameObject* root, engine::GameObject* hudCanvas,
                 const engine::AudioClip& throwSound);

// The round keeper (the object tagged "GameSettings", returned) wired to the camera rig, and the
// fight HUD it drives on the HUD canvas: bars, clock, names, the joystick, the held punch, kick,
// block and dodge buttons, and the round-over panel. Build it after the level set-up and the
// combo controller.
engine::GameObject* buildFightHud(engine::World& world, engine::GameObject* root, const HudParts& hud,
                                  const CameraParts& camera);

// The HUD controller on its own object "UI", with the match music, the pause button and panel, the
// level banner, the end counter, the result panels, the rating prompt, the revive offer and its
// panel, the pop-ups and the reward dispatcher, over the HUD canvas. `settings` is the round
// keeper's object (the revive button goes with its fight HUD). Build it after the fight HUD.
void buildResults(engine::World& world, engine::GameObject* hudCanvas, engine::GameObject* settings);

// A particle effect, inactive until the fight plays it.
engine::GameObject* makeEffect(engine::World& world, engine::GameObject* parent, const char* name, engine::vec4 colour,
                               float duration);

struct OpeningLinks {
    engine::GameObject* fightRoot = nullptr;  // switched off until the entrance hands over
    engine::GameObject* hudCanvas = nullptr;  // goes with the fight root
    game::LevelSelections* selections = nullptr;  // the line-up keeper, outside the fight root
    const MatchAssets* assets = nullptr;
};
// The match's opening before the fight: the line-up, the objective, the combo loadout, the
// entrance panel and the entrance rigs, with the crowd. Build it last; it switches the fight off.
void buildOpening(engine::World& world, const OpeningLinks& links);

}  // namespace game::scenes
