/*
 * Steps a preview camera through a table of views, replacing both of its tweens on a click. The
 * last target is remembered as the next starting point, so start() has to read the scene's own
 * tweens before the first click.
 */
#include "game/menus/CameraManager.h"

#include "engine/core/world.h"

namespace game {

const engine::OpTable& CameraManager::operations() const {
    static const engine::OpTable table{
        engine::op("OnCameraClick", &CameraManager::OnCameraClick),
    };
    return table;
}

void CameraManager::start() {
    // With no tween in the scene the remembered target stays at zero, and the first move sets out
    // from there.
    if (auto* p = getComponent<engine::TweenPosition>()) {
        pos = p;
        lastToPos = p->to;
    }
    if (auto* r = getComponent<engine::TweenRotation>()) {
        rot = r;
        lastToRot = r->to;
    }
}

void CameraManager::OnCameraClick() {
    // From view 0 the first click goes to 1, the next to 2, then (2 + 1) % 3 = 0.
    counter = (counter + 1) % static_cast<int>(kPresets.size());
    const Preset& next = kPresets[static_cast<std::size_t>(counter)];
    // A new tween each move, so a move cut short by the next click starts that one from its target.
    for (auto* old : gameObject().getComponents<engine::TweenPosition>()) world().destroy(old);
    for (auto* old : gameObject().getComponents<engine::TweenRotation>()) world().destroy(old);
    auto* p = gameObject().addComponent<engine::TweenPosition>();
    p->from = lastToPos;
    p->to = next.position;
    p->duration = 1.0f;
    auto* r = gameObject().addComponent<engine::TweenRotation>();
    r->from = lastToRot;
    r->to = next.rotation;
    r->duration = 1.0f;
    pos = p;
    rot = r;
    lastToPos = next.position;
    lastToRot = next.rotation;
}

}  // namespace game
