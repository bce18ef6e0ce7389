/*
 * Turns touches on the joystick area into a direction vector and moves the pad and knob to match.
 * A press fixes the origin, drags measure the pull from it, and a release sends both pieces back
 * to rest marks that start() placed, so start() must run before the first touch. All placing goes
 * through two canvas helpers, which work on rect centres and not on anchored positions. The output
 * is zeroed on press, release and disable, so no push outlives its touch.
 */
#include "game/fight/LeftAndroidController.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/common/objects.h"
#include "game/match/LevelManager.h"

namespace game {

namespace {

// Closer than this, the two free fighters are in a clinch and the stick does not steer them apart.
constexpr float kClinchDistance = 0.4f;

// A missing fighter counts as no clinch, so the stick keeps working while either side is absent.
bool fightersInClinch() {
    const engine::GameObject* player = LevelManager::activePlayer();
    const engine::GameObject* enemy = LevelManager::activeEnemy();
    if (!player || !enemy) return false;
    return glm::distance(player->transform().position(), enemy->transform().position()) <= kClinchDistance;
}

void setScale(engine::GameObject* o, float factor) {
    if (o) o->transform().setLocalScale(engine::vec3(factor));
}

void moveTo(engine::GameObject* o, engine::vec3 point) {
    if (o) moveCanvasPositionTo(*o, point);
}

void moveOnto(engine::GameObject* o, const engine::GameObject* mark) {
    if (o && mark) moveCanvasPositionTo(*o, canvasPositionOf(*mark));
}

engine::vec3 canvasPoint(engine::vec2 p) { return {p.x, p.y, 0.0f}; }

}  // namespace

engine::vec3 canvasPositionOf(const engine::GameObject& o) {
    if (const auto* rt = o.getComponent<engine::RectTransform>()) return canvasPoint(rt->center());
    return o.transform().position();
}

void moveCanvasPositionTo(engine::GameObject& o, engine::vec3 point) {
    auto* rt = o.getComponent<engine::RectTransform>();
    if (!rt) {
        o.transform().setPosition({point.x, point.y, o.transform().position().z});
        return;
    }
    // The centre moves with the anchored position by the scales above the object: measure that
    // rate on each axis, then solve for the anchored position that puts the centre on the point.
    const engine::vec2 start = rt->anchoredPosition;
    const engine::vec2 before = rt->center();
    // A trial step of one unit on both axes; the final assignment below overwrites it, even on an
    // axis that is not solved.
    rt->anchoredPosition = start + engine::vec2(1.0f);
    const engine::vec2 rate = rt->center() - before;
    engine::vec2 next = start;
    // For example, anchored x 10 with its centre at 300 under a scale of 2 gives a rate of 2; to
    // reach 400 the anchored x becomes 10 + 100 / 2 = 60. An axis with a rate near zero, such as
    // one scaled flat, keeps its start value instead of dividing by zero.
    for (int axis = 0; axis < 2; ++axis)
        if (std::abs(rate[axis]) > 1e-6f) next[axis] = start[axis] + (point[axis] - before[axis]) / rate[axis];
    rt->anchoredPosition = next;
}

const engine::OpTable& LeftAndroidController::operations() const {
    static const engine::OpTable table{{engine::op("JoyStickEnabler", &LeftAndroidController::JoyStickEnabler)},
                                       &Component::operations()};
    return table;
}

void LeftAndroidController::awake() { LeftController = this; }

// Clears the shared reference only if it still points here, since a joystick that woke later may
// have taken it over.
void LeftAndroidController::onDestroy() {
    if (LeftController.get() == this) LeftController.reset();
}

bool LeftAndroidController::hasTouchArea() const {
    if (!getComponent<engine::RectTransform>()) return false;
    for (const auto* g : gameObject().getComponents<engine::Graphic>())
        if (g->raycastTarget) return true;
    return false;
}

void LeftAndroidController::start() {
    if (!hasTouchArea()) {
        engine::Debug::logWarning(fmt::format(
            "The joystick on \"{}\" has no touch area (a RectTransform and a raycast-target graphic); it is switched off",
            name()));
        setEnabled(false);
        return;
    }
    // The marks must copy the places of the pad and knob now, because the first press moves both
    // away.
    moveOnto(JoyStickB.get(), JoyStickBackground.get());
    moveOnto(joys.get(), JoyStick.get());
    setScale(JoyStickBackground.get(), JoyStickBackgroundScaleFactor);
    setScale(JoyStick.get(), JoyStickScaleFactor);
}

void LeftAndroidController::onDisable() { FinalDirection = engine::vec3(0.0f); }

void LeftAndroidController::JoyStickEnabler(bool enable) {
    setActive(JoyStickBackground.get(), enable);
    setActive(JoyStick.get(), enable);
}

engine::vec2 LeftAndroidController::pointerCenter() const {
    const auto* rt = getComponent<engine::RectTransform>();
    return rt ? rt->center() : engine::vec2(-1.0f);
}

void LeftAndroidController::uiPointerDown(const engine::PointerEvent& e) {
    setScale(JoyStickBackground.get(), JoyStickBackgroundScaleFactor);
    setScale(JoyStick.get(), JoyStickScaleFactor);
    JoyStickEnabler(true);
    PointerDownPosition = canvasPoint(e.position);
    moveTo(JoyStick.get(), PointerDownPosition);
    moveTo(JoyStickBackground.get(), PointerDownPosition);
    FinalDirection = engine::vec3(0.0f);
}

// In a clinch the event is dropped whole: the knob and FinalDirection stay as the last accepted
// event left them.
void LeftAndroidController::uiDrag(const engine::PointerEvent& e) {
    if (fightersInClinch()) return;
    PointerDragPosition = canvasPoint(e.position);
    const engine::vec3 pulled = PointerDragPosition - PointerDownPosition;
    const float length = glm::length(pulled);
    // A negative limit counts as zero; the knob then stays on the press point and the output is
    // zero, with no division by the limit.
    const float reach = std::max(MaxStickDistance, 0.0f);
    const engine::vec3 knob =
        length < reach || length == 0.0f ? PointerDragPosition : PointerDownPosition + pulled / length * reach;
    moveTo(JoyStick.get(), knob);
    // With a limit of 100, a pull of (30, 40) gives (0.3, 0.4), while (300, 400) is cut to a knob
    // offset of (60, 80) and gives (0.6, 0.8).
    FinalDirection = reach > 0.0f ? (knob - PointerDownPosition) / reach : engine::vec3(0.0f);
}

void LeftAndroidController::uiPointerUp(const engine::PointerEvent&) {
    moveOnto(JoyStickBackground.get(), JoyStickB.get());
    moveOnto(JoyStick.get(), joys.get());
    FinalDirection = engine::vec3(0.0f);
}

}  // namespace game
