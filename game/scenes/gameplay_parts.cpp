/*
 * Builds the parts of the match scene as trees of objects with components and hands back structs
 * of pointers to them, so that later set-up code can wire the parts together without searching the
 * scene. The sounds and poses come first, because the ring's props take the pose library from
 * them. The HUD is built and bound in two steps, since its buttons call into a combo manager that
 * is passed in separately. Apart from the constants here, no state is kept between calls.
 */
#include "game/scenes/gameplay_parts.h"

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/camera.h"
#include "engine/sim/look.h"
#include "engine/sim/particles.h"
#include "engine/sim/physics.h"
#include "engine/sim/tween.h"
#include "engine/ui/ui.h"
#include "game/fight/CameraRig.h"
#include "game/scenes/kit.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec3;
using engine::World;

namespace {

constexpr float kRingHalf = 3.0f;  // the mat is 6 m square

// The length is typed in by hand next to the name, so swapping a sound means updating its number
// too.
engine::AudioClip clip(const char* name, float length) { return engine::AudioClip{name, length}; }

GameObject* wall(World& world, GameObject* parent, const char* name, vec3 at, vec3 size) {
    GameObject* w = node(world, parent, name, at);
    w->addComponent<engine::BoxCollider>()->size = size;
    return w;
}

}  // namespace

// The pose library is held by a shared pointer, so copies of the result share one loaded library.
MatchAssets matchAssets() {
    MatchAssets a;
    a.hitSounds = {clip("hit_low_1", 0.25f), clip("hit_low_2", 0.3f), clip("hit_low_3", 0.28f)};
    a.blockSounds = {clip("block_1", 0.2f), clip("block_2", 0.22f)};
    a.hardHit = clip("hard_hit_boom", 0.6f);
    a.throwSound = clip("throw", 0.8f);
    a.groundSound = clip("ground_thud", 0.5f);
    a.youWin = clip("you_win", 1.2f);
    a.youLose = clip("you_lose", 1.2f);
    a.poses = engine::PoseLibrary::load("Match");
    return a;
}

// Needs assets whose poses are already loaded, since both the mat and the ropes take their look
// from them.
RingParts buildRing(World& world, GameObject* root, const MatchAssets& assets) {
    RingParts parts;
    parts.ring = world.createObject("Ring", root);
    engine::Look::addProp(*parts.ring, engine::PropKind::Ring, assets.poses);
    auto* floor = parts.ring->addComponent<engine::BoxCollider>();
    // This gives 7 m a side, half a metre past the mat all round, so the floor also runs under the
    // rope walls, whose outer faces stand at 3.2 m. With a thickness of 0.2 and the centre at
    // -0.1, its top lies at height 0.
    floor->size = {2.0f * kRingHalf + 1.0f, 0.2f, 2.0f * kRingHalf + 1.0f};
    floor->center = {0.0f, -0.1f, 0.0f};
    parts.ring->addComponent<engine::Animator>()->setController(engine::AnimatorController::load("RingShake"));

    parts.rope = world.createObject("Rope", root);
    engine::Look::addProp(*parts.rope, engine::PropKind::Ropes, assets.poses);
    parts.rope->addComponent<engine::Animator>()->setController(engine::AnimatorController::load("RingShake"));
    const float t = 0.2f;
    // Each wall's centre is pushed out by half its thickness, so the inner face lands exactly on
    // the mat's edge: 3.1 - 0.1 = 3.0. North and south are 6.4 m long to close the corners, while
    // east and west are 6 m and fit between them.
    wall(world, parts.rope, "RopeNorth", {0.0f, 1.0f, kRingHalf + t / 2}, {2 * kRingHalf + 2 * t, 2.0f, t});
    wall(world, parts.rope, "RopeSouth", {0.0f, 1.0f, -kRingHalf - t / 2}, {2 * kRingHalf + 2 * t, 2.0f, t});
    wall(world, parts.rope, "RopeEast", {kRingHalf + t / 2, 1.0f, 0.0f}, {t, 2.0f, 2 * kRingHalf});
    wall(world, parts.rope, "RopeWest", {-kRingHalf - t / 2, 1.0f, 0.0f}, {t, 2.0f, 2 * kRingHalf});

    // End marks: the loser lies on child 0, the winner stands on child 1.
    const vec3 marks[] = {{0.0f, 0.0f, -1.2f}, {1.8f, 0.0f, 0.0f}, {-1.8f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.8f}};
    int n = 0;
    for (const vec3& at : marks) {
        GameObject* p = world.createObject("RoundEndPoint" + std::to_string(n++), root);
        p->transform().setPosition(at);
        // Keep the loser's mark created before the winner's, as they are told apart by child
        // index. The two stand 1.2 m apart along z.
        node(world, p, "LoserMark", {0.0f, 0.0f, 0.7f});
        node(world, p, "WinnerMark", {0.0f, 0.0f, -0.5f});
        parts.roundEndPoints.emplace_back(p);
    }
    return parts;
}

CameraParts buildCameraRig(World& world, GameObject* root) {
    CameraParts parts;
    parts.rig = world.createObject("CameraRig", root);
    auto* rig = parts.rig->addComponent<CameraRig>();
    parts.pivot = world.createObject("cameraPivot", parts.rig);
    parts.pivot->addComponent<engine::Animator>()->setController(engine::AnimatorController::load("CameraPivot"));
    GameObject* mount = world.createObject("CameraMount", parts.pivot);
    // The start pose comes from the rig component's own fields, so that component must exist by
    // now. Position goes before aim, because the direction to the target depends on where the
    // mount stands.
    mount->transform().setLocalPosition(rig->normalMount);
    mount->transform().lookAt(rig->mountAim);
    parts.holder = world.createObject("MainCamHolder", mount);
    parts.camera = world.createObject("Main Camera", parts.holder);
    parts.camera->setTag("MainCamera");
    parts.camera->addComponent<engine::Camera>()->fieldOfView = 47.0f;
    auto* move = parts.camera->addComponent<engine::TweenPosition>();
    move->duration = 2.0f;
    // Both tweens start disabled, so the camera stays with its holder until something switches
    // them on.
    move->setEnabled(false);
    auto* turn = parts.camera->addComponent<engine::TweenRotation>();
    turn->duration = 2.0f;
    turn->setEnabled(false);
    rig->PivotPoint = parts.pivot;
    rig->Mount = mount;
    rig->GameCamera = parts.camera;
    rig->MainCamHolder = parts.holder;
    return parts;
}

HudParts buildHud(World& world) {
    HudParts hud;
    // The canvas has no parent, so switching the fight root off does not hide it; it has to be
    // switched separately.
    hud.canvas = world.createObject("HUD");
    hud.canvas->addComponent<engine::Canvas>();
    hud.canvas->addComponent<engine::RectTransform>();
    hud.comboButton =
        iconButton(world, hud.canvas, "playerComboButton", "combo_button", "combo_icon", {1.0f, 0.0f}, {-130.0f, 260.0f}, 150.0f,
                   "COMBO");
    // The zoom buttons' plus and minus are their icons; a caption over them would only blot them.
    // They sit in the top left corner, over the partner's button, and the pause button in the top
    // right: a column of two on the right would reach down into the fight buttons once a banner
    // along the top pushes the HUD down.
    hud.zoomOut = button(world, hud.canvas, "zoomOutButton", "zoom_out", {0.0f, 1.0f}, {60.0f, -60.0f}, {70, 70}, "");
    // The centres are 80 apart and the buttons 70 wide, which leaves a gap of 10 between them.
    hud.zoomIn = button(world, hud.canvas, "zoomInButton", "zoom_in", {0.0f, 1.0f}, {140.0f, -60.0f}, {70, 70}, "");
    return hud;
}

// Expects the struct filled by buildHud, as the buttons are used without a null check. Targets are
// given as text, so renaming the component or one of these methods must be matched here; the
// compiler will not notice.
void bindHud(const HudParts& hud, GameObject* comboManager) {
    hud.comboButton->getComponent<engine::Button>()->onClick.add(comboManager, "ComboManager", "OnComboClick",
                                                                  std::string("Player"));
    hud.zoomIn->getComponent<engine::Button>()->onClick.add(comboManager, "ComboManager", "CameraZoomIn");
    hud.zoomOut->getComponent<engine::Button>()->onClick.add(comboManager, "ComboManager", "CameraZoomOut");
}

GameObject* makeEffect(World& world, GameObject* parent, const char* name, engine::vec4 colour, float duration) {
    GameObject* fx = world.createObject(name, parent);
    auto* particles = fx->addComponent<engine::ParticleSystem>();
    particles->color = colour;
    particles->duration = duration;
    particles->playOnAwake = false;
    fx->setActive(false);
    return fx;
}

}  // namespace game::scenes
