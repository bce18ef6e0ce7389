#include "game/fight/HammerManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/sim/look.h"
#include "engine/sim/animator.h"
#include "engine/sim/audio.h"
#include "game/common/objects.h"
#include "game/common/sound.h"
#include "game/fight/ComboManager.h"
#include "game/fight/Defends.h"
#include "game/fight/HitReaction.h"
#include "game/fight/VFXManagerScript.h"
#include "game/match/HealthManagerAccordingLevels.h"

namespace game {

namespace {

void damage(engine::GameObject* freeFighter, float amount) {
    if (auto* hr = componentOf<HitReaction>(freeFighter)) hr->TakeDamage(amount);
}

using engine::vec3;

// The swing in the wielder's own frame (+z towards the receiver, +x its right, y up): where the
// right arm points from the shoulder, and where the handle points from the hand, at moments of a
// clip. An empty direction is "at the receiver's head" (the moment of the strike).
struct SwingKey {
    float time;
    vec3 arm, handle;
};
constexpr vec3 kAtHead{0.0f};
constexpr vec3 kRestArm{0.25f, -0.75f, 0.6f}, kRestHandle{0.05f, 0.9f, 0.45f};
// A light swing round from behind the right shoulder, a heavy one brought down from overhead; the
// strike keys are at the clips' effect events (0.45 s of the light swing's 0.8, 0.55 s of the
// heavy one's 1).
constexpr SwingKey kLightSwing[] = {{0.0f, kRestArm, kRestHandle},
                                    {0.3f, {0.75f, 0.35f, -0.2f}, {0.3f, 0.9f, -0.4f}},
                                    {0.5625f, kAtHead, kAtHead},
                                    {0.72f, {-0.25f, 0.1f, 0.9f}, {-0.9f, 0.1f, 0.4f}},
                                    {1.0f, kRestArm, kRestHandle}};
constexpr SwingKey kHeavySwing[] = {{0.0f, kRestArm, kRestHandle},
                                    {0.3f, {0.1f, 1.0f, -0.1f}, {0.0f, 0.6f, -0.8f}},
                                    {0.55f, {0.0f, 0.5f, 1.0f}, kAtHead},
                                    {0.7f, {0.0f, 0.5f, 1.0f}, kAtHead},
                                    {1.0f, kRestArm, kRestHandle}};
// The gloat: the hammer pumped up over the shoulder and held there, and down again as the clip
// loops.
constexpr vec3 kRaisedArm{0.35f, 0.85f, 0.25f}, kRaisedHandle{0.05f, 0.95f, -0.2f};
constexpr SwingKey kGloat[] = {{0.0f, kRestArm, kRestHandle},
                               {0.12f, kRaisedArm, kRaisedHandle},
                               {0.88f, kRaisedArm, kRaisedHandle},
                               {1.0f, kRestArm, kRestHandle}};
// The right shoulder of a standing wrestler, and the one the figure reaches from; an arm's length
// from shoulder to fist; where the hand grips the handle, up from its end.
constexpr vec3 kShoulder{0.27f, 1.55f, 0.06f}, kReachFrom{0.27f, 1.45f, 0.0f};
// The figure stands leaning forward this much at the chest, and its arm turns with the chest.
constexpr float kChestLean = 8.0f;
constexpr float kArm = 0.58f, kGrip = 0.1f;
// The middle of the hammer's head, up its handle from the end; the middle of a standing
// wrestler's head above its feet, and how far the skull reaches round it.
constexpr float kHammerHead = 0.82f, kHeadHeight = 1.72f, kHeadRadius = 0.12f;

vec3 unit(vec3 v) {
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : vec3(0.0f, 1.0f, 0.0f);
}

// The arm's and the handle's directions `t` of the way through a swing, eased between its keys.
std::pair<vec3, vec3> swingAt(const SwingKey* keys, std::size_t count, float t, vec3 head) {
    const vec3 strikeArm = unit(head - kShoulder);
    auto armOf = [&](const SwingKey& k) { return k.arm == kAtHead ? strikeArm : unit(k.arm); };
    auto handleOf = [&](const SwingKey& k) {
        return k.handle == kAtHead ? unit(head - (kShoulder + kArm * armOf(k))) : unit(k.handle);
    };
    t = std::clamp(t, 0.0f, 1.0f);
    std::size_t i = 0;
    while (i + 2 < count && t > keys[i + 1].time) ++i;
    const SwingKey &a = keys[i], &b = keys[i + 1];
    float u = std::clamp((t - a.time) / std::max(b.time - a.time, 1e-4f), 0.0f, 1.0f);
    u = u * u * (3.0f - 2.0f * u);
    return {unit(glm::mix(armOf(a), armOf(b), u)), unit(glm::mix(handleOf(a), handleOf(b), u))};
}

// The turn that stands +y along `to`.
engine::quat upAlong(vec3 to) {
    const vec3 up{0.0f, 1.0f, 0.0f};
    const float d = std::clamp(glm::dot(up, to), -1.0f, 1.0f);
    const vec3 axis = glm::cross(up, to);
    if (glm::length(axis) < 1e-5f) return d > 0.0f ? engine::quat(1.0f, 0.0f, 0.0f, 0.0f) : engine::quat(0.0f, 1.0f, 0.0f, 0.0f);
    return glm::angleAxis(std::acos(d), glm::normalize(axis));
}

}  // namespace

const engine::OpTable& HammerManager::operations() const {
    using H = HammerManager;
    static const engine::OpTable table{{
                                           engine::op("HammerPicking", &H::HammerPicking),
                                           engine::op("ReactionOnHammerHit", &H::ReactionOnHammerHit),
                                           engine::op("HammerPicked", &H::HammerPicked),
                                           engine::op("SmallHitVFX", &H::SmallHitVFX),
                                           engine::op("LargeHitVFX", &H::LargeHitVFX),
                                           engine::op("WaitForHeavyAttack", &H::WaitForHeavyAttack),
                                           engine::op("IdleStateAfterReaction", &H::IdleStateAfterReaction),
                                           engine::op("GettingDownOnHammer", &H::GettingDownOnHammer),
                                           engine::op("OnHammerAttackHappend", &H::OnHammerAttackHappend),
                                           engine::op("DelayForHammerRegain", &H::DelayForHammerRegain),
                                           engine::op("ShowHammer", &H::ShowHammer),
                                       },
                                       &Component::operations()};
    return table;
}

void HammerManager::start() {
    isLowerReaction = false;
    setActive(hammer.get(), false);
}

void HammerManager::lateUpdate() {
    engine::GameObject* h = hammer.get();
    auto* look = getComponent<engine::Look>();
    if (!h || !look) return;
    if (!h->activeSelf()) {
        if (reaching_) look->reach.rightHandWeight = 0.0f;
        reaching_ = false;
        return;
    }
    hold();
}

engine::GameObject* HammerManager::receiver() const {
    const ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm) return nullptr;
    return &gameObject() == cm->comboPlayer() ? cm->comboEnemyFighter() : cm->comboPlayer();
}

void HammerManager::hold() {
    engine::GameObject* h = hammer.get();
    auto* look = getComponent<engine::Look>();
    if (!h || !look) return;
    // The receiver is the other combo fighter; its head, in the wielder's frame.
    engine::GameObject* other = receiver();
    const glm::mat4 toWorld = transform().localToWorldMatrix();
    const glm::mat4 toLocal = glm::inverse(toWorld);
    vec3 head{0.0f, kHeadHeight, 1.6f};
    if (other) head = vec3(toLocal * engine::vec4(other->transform().position() + vec3(0.0f, kHeadHeight, 0.0f), 1.0f));
    const auto* animator = getComponent<engine::Animator>();
    const engine::AnimState* state = animator ? animator->currentState(0) : nullptr;
    const engine::AnimatorStateInfo info = animator ? animator->getCurrentAnimatorStateInfo() : engine::AnimatorStateInfo{};
    const float t = info.normalizedTime;
    // The pick-up and the gloat hold it at rest or raised, in the clips' upright stance; the
    // swings carry it round to the head.
    std::pair<vec3, vec3> swing{unit(kRestArm), unit(kRestHandle)};
    if (state && state->name == "LightSwing") swing = swingAt(kLightSwing, std::size(kLightSwing), t, head);
    else if (state && state->name == "HeavySwing") swing = swingAt(kHeavySwing, std::size(kHeavySwing), t, head);
    else if (state && state->name == "Gloat") swing = swingAt(kGloat, std::size(kGloat), t - std::floor(t), head);
    const auto [arm, handle] = swing;
    const vec3 hand = kShoulder + kArm * arm;
    h->transform().setLocalPosition(hand - kGrip * handle);
    h->transform().setLocalRotation(upAlong(handle));
    const vec3 aim = glm::angleAxis(glm::radians(-kChestLean), vec3(1.0f, 0.0f, 0.0f)) * arm;
    look->reach.rightHand = vec3(toWorld * engine::vec4(kReachFrom + aim, 1.0f));
    look->reach.rightHandWeight = 1.0f;
    reaching_ = true;
}

void HammerManager::HammerPicking() {}
void HammerManager::ReactionOnHammerHit() {}

void HammerManager::ShowHammer(bool shown) { setActive(hammer.get(), shown); }

void HammerManager::HammerPicked() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm) return;
    lookAt(cm->comboPlayer(), cm->comboEnemyFighter());
    lookAt(cm->comboEnemyFighter(), cm->comboPlayer());
}

void HammerManager::placeStrikeEffect() {
    engine::GameObject* point = vfxPoint.get();
    engine::GameObject* h = hammer.get();
    engine::GameObject* other = receiver();
    if (!point || !h || !h->activeInHierarchy() || !other) return;
    // The hammer as the swing has it at this very moment, and the point where its head meets the
    // receiver's head: on the head's near side, towards the hammer's.
    hold();
    const vec3 at = vec3(h->transform().localToWorldMatrix() * engine::vec4(0.0f, kHammerHead, 0.0f, 1.0f));
    const vec3 struck = other->transform().position() + vec3(0.0f, kHeadHeight, 0.0f);
    const vec3 d = at - struck;
    const float l = glm::length(d);
    point->transform().setPosition(l > 1e-4f ? struck + d * (std::min(l, kHeadRadius) / l) : struck);
}

void HammerManager::SmallHitVFX() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    placeStrikeEffect();
    if (vfx && vfxPoint)
        playEffectAt(vfx->combo3_VFX.get(), vfxPoint->transform().position(), vfxPoint->transform().rotation());
    if (!cm) return;
    cm->PainByHammer();
    world().transcriptf("hammer: light strike by {}", gameObject().tag());
    damage(gameObject().compareTag("Player") ? cm->freeEnemy() : cm->freePlayer(), 2.0f);
}

void HammerManager::LargeHitVFX() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    placeStrikeEffect();
    if (vfx && vfxPoint)
        playEffectAt(vfx->kick_VFX.get(), vfxPoint->transform().position(), vfxPoint->transform().rotation());
    if (!cm) return;
    cm->PainByHammer();
    const auto* levels = HealthManagerAccordingLevels::h_Instance.get();
    const float hammerPower = levels ? levels->hammerPowerLess : 0.0f;
    const float comboPower = levels ? levels->comboPowerLess : 0.0f;
    const bool byPlayer = gameObject().compareTag("Player");
    world().transcriptf("hammer: heavy strike by {}", gameObject().tag());
    damage(byPlayer ? cm->freeEnemy() : cm->freePlayer(), hammerPower);
    if (byPlayer)
        damage(cm->freePlayer(), comboPower - 3.0f);
    else
        damage(cm->freeEnemy(), comboPower);
}

void HammerManager::WaitForHeavyAttack() {
    if (ComboManager* cm = ComboManager::cm_Instance.get()) cm->WaitForHammerAttack();
    invoke("OnHammerAttackHappend", 3.0f);
    invoke("IdleStateAfterReaction", 0.1f);
}

void HammerManager::IdleStateAfterReaction() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm || cm->hammerPerson.empty()) return;
    engine::GameObject* receiver = cm->hammerPerson == "Player" ? cm->comboEnemyFighter() : cm->comboPlayer();
    if (auto* a = animatorOf(receiver)) a->setInt("HammerReaction", 0);
    if (auto* pivot = animatorOf(cm->cameraPivot.get())) pivot->setInt("Zoom", 1);
}

void HammerManager::GettingDownOnHammer() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm) return;
    engine::GameObject* receiver = cm->hammerPerson == "Player" ? cm->comboEnemyFighter() : cm->comboPlayer();
    if (cm->hammerPerson.empty()) receiver = nullptr;
    if (auto* a = animatorOf(receiver)) a->setBool("LowReactionDown", true);
    isLowerReaction = true;
    // The thud of the fall plays whatever the sound setting says.
    if (cm->_throwSound) engine::AudioSystem::playClipAtPoint(world(), cm->_throwSound, transform().position(), 1.0f);
    invoke("OnHammerAttackHappend", 6.0f);
}

void HammerManager::OnHammerAttackHappend() {
    ComboManager* cm = ComboManager::cm_Instance.get();
    // Several clip paths end the exchange; once it has ended, a late one must not pull the
    // fighters out of whatever they are doing by then.
    if (!cm || !cm->isHammerAttackHappend) return;
    cm->releaseFighters();
    engine::GameObject* wielder = cm->hammerPerson == "Player"  ? cm->comboPlayer()
                                  : cm->hammerPerson == "Enemy" ? cm->comboEnemyFighter()
                                                                : nullptr;
    if (auto* hm = componentOf<HammerManager>(wielder)) setActive(hm->hammer.get(), false);
    cm->hammerButtonClickByPlayer = false;
    cm->isHammerAttackHappend = false;
    cm->hammerPerson = "";
    isLowerReaction = false;
    Defends::isDefend = false;
    invoke("DelayForHammerRegain", 4.0f);
    world().transcript("hammer attack over: free fighters back");
}

void HammerManager::DelayForHammerRegain() {
    if (ComboManager* cm = ComboManager::cm_Instance.get()) cm->hammerAttackHappening = false;
}

}  // namespace game
