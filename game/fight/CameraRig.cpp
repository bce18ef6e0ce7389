#include "game/fight/CameraRig.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "game/common/objects.h"
#include "game/fight/ChairTarget.h"
#include "game/fight/ComboManager.h"
#include "game/fight/User_Stats.h"
#include "game/match/FKManager.h"
#include "game/match/LevelManager.h"

namespace game {

namespace {

// The same bits: the same float operations on them give the same result.
template <class V>
bool rigSameBits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

engine::vec3 positionOf(const engine::GameObject* o) { return o ? o->transform().position() : engine::vec3(0.0f); }

engine::vec3 halfway(const engine::GameObject* a, const engine::GameObject* b) {
    return (positionOf(a) + positionOf(b)) * 0.5f;
}

// Faces along the line from `from` to `to` on the floor; the pivot turns the camera to its side.
engine::quat alongLine(const engine::GameObject* from, const engine::GameObject* to, engine::quat otherwise) {
    engine::vec3 d = positionOf(to) - positionOf(from);
    d.y = 0.0f;
    if (glm::dot(d, d) < 1e-6f) return otherwise;
    return engine::lookRotation(glm::normalize(d));
}

}  // namespace

void CameraRig::start() {
    if (engine::GameObject* settings = world().findWithTag("GameSettings"))
        GameSets = settings->getComponent<FKManager>();
    isRotate = false;
}

void CameraRig::ShakeCamera(float ShakePwr, float ShakeDur) {
    ShakeTimer = ShakeDur;
    ShakeAmount = ShakePwr;
}

void CameraRig::easePosition(engine::vec3 target) {
    engine::Transform& t = transform();
    const engine::vec3 at = t.position();
    t.setPosition(at + (target - at) * std::clamp(MoveSpeed, 0.0f, 1.0f));
}

void CameraRig::easeRotation(engine::quat target, float t) {
    const engine::quat now = transform().rotation();
    transform().setRotation(glm::normalize(glm::lerp(now, glm::dot(now, target) < 0.0f ? -target : target, t)));
}

engine::Routine CameraRig::WaitForWhile() {
    holdRunning_ = true;
    co_await engine::seconds(1.0f);
    isRotate = true;
    co_await engine::seconds(3.0f);
    isRotate = false;
    holdRunning_ = false;
}

void CameraRig::update() {
    FKManager* sets = GameSets.get();
    if (!sets || !sets->enabled()) return;
    follow();
    zoom();
    shake();
}

void CameraRig::follow() {
    FKManager* sets = GameSets.get();
    if (!Player || !Enemy) {
        if (!Player) Player = sets->LocalPlayer;
        if (!Enemy) Enemy = sets->Enemy;
        return;
    }
    // Taken again only when the round keeper's wrestler is another one: the same target needs no
    // new reference.
    if (Player.get() != sets->LocalPlayer.get()) Player = sets->LocalPlayer;
    if (Enemy.get() != sets->Enemy.get()) Enemy = sets->Enemy;
    const ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm || !Player || !Enemy) return;
    // The combo fighters are looked up only in the branches that follow them.
    engine::GameObject* cp = nullptr;
    engine::GameObject* ce = nullptr;
    auto comboPair = [&] {
        cp = LevelManager::activeComboPlayer();
        ce = LevelManager::activeComboEnemy();
    };

    // The end of the bout: the winner and the beaten wrestler side by side, the player's side on
    // the left as in the fight.
    if (!cm->winnerPerson.empty()) {
        comboPair();
        easeRotation(alongLine(cp, ce, transform().rotation()), 0.05f);
        easePosition(halfway(cp, ce));
        return;
    }
    if (cm->isHammerAttackHappend) {
        comboPair();
        easePosition(halfway(cp, ce));
    } else if (!cm->tauntDelay) {
        if (Player->activeInHierarchy()) {
            const auto* stats = stats_.of(Player.get());
            if (stats && stats->CameraTracker) easeRotation(stats->CameraTracker->transform().rotation(), 0.03f);
            easePosition(halfway(Player.get(), Enemy.get()));
        } else {
            comboPair();
            if (cm->comboPerson == std::string_view("Enemy")) {
                easeRotation(cp ? cp->transform().rotation() : transform().rotation(), 0.015f);
                easePosition(halfway(cp, ce));
            } else if (cm->chairAttackPressed) {
                if (!isRotate) {
                    if (!holdRunning_) startCoroutine(WaitForWhile());
                    const engine::GameObject* receiver = cm->chairTablePerson == std::string_view("Player") ? ce : cp;
                    const auto* aim = componentOf<ChairTarget>(receiver);
                    if (aim && aim->cameraTarget) easeRotation(aim->cameraTarget->transform().rotation(), 0.015f);
                }
                // Measured from the opponent's walking body, which stays where the exchange began.
                easePosition(positionOf(Enemy.get()) + (positionOf(cp) - positionOf(ce)) * 0.5f);
            } else {
                easeRotation(ce ? ce->transform().rotation() : transform().rotation(), 0.015f);
                easePosition(halfway(cp, ce));
            }
        }
    }
    easePosition(positionOf(Player.get()));
}

void CameraRig::zoom() {
    engine::GameObject* mount = Mount.get();
    if (!mount) return;
    const auto* pivot = pivots_.of(PivotPoint.get());
    const ComboManager* cm = ComboManager::cm_Instance.get();
    const bool close = (pivot && pivot->getInt(zoom_) == 2) || (cm && !cm->winnerPerson.empty());
    engine::Transform& t = mount->transform();
    // Once the ease has settled the mount stays where it is to the bit: placing it there again
    // would only have the camera's world values worked out anew.
    const engine::vec3 at = glm::mix(t.localPosition(), close ? closeMount : normalMount, mountEase);
    if (!rigSameBits(at, t.localPosition())) t.setLocalPosition(at);
    const engine::vec3 ahead = mountAim - t.localPosition();
    if (glm::dot(ahead, ahead) > 1e-6f) {
        // The same aim from the same place gives the turn set last time; while the mount still
        // holds that turn, there is nothing to set.
        if (!mountTurnKept_ || !rigSameBits(ahead, mountTurnAhead_) || !rigSameBits(t.localRotation(), mountTurn_)) {
            t.setLocalRotation(engine::lookRotation(glm::normalize(ahead)));
            mountTurnKept_ = true;
            mountTurnAhead_ = ahead;
            mountTurn_ = t.localRotation();
        }
    }
}

void CameraRig::shake() {
    engine::GameObject* holder = MainCamHolder.get();
    if (!holder) return;
    engine::Transform& t = holder->transform();
    if (ShakeTimer >= 0.0f) {
        ShakeTimer -= time().deltaTime;
        // A quick tremble of its own, so a shake draws nothing from the fight's random numbers.
        const auto phase = static_cast<float>(time().time) * 70.0f;
        t.setLocalPosition({ShakeAmount * std::sin(phase), ShakeAmount * std::sin(1.7f * phase + 1.3f), 0.0f});
        return;
    }
    t.setLocalPosition(t.localPosition() * (1.0f - std::clamp(MoveSpeed, 0.0f, 1.0f)));
}

}  // namespace game
