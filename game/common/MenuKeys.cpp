#include "game/common/MenuKeys.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/common/keyboard.h"

namespace game {

void MouseLock::update() { world().input().setCursorVisible(false); }

namespace {

// The back key, unless a settings screen is waiting for a key to bind (Escape gives up there).
bool backKeyDown(engine::World& world) {
    const auto* controls = world.findSystem<DesktopControls>();
    return world.input().getKeyDown("escape") && !(controls && controls->capturing());
}

}  // namespace

void ExitOut::update() {
    if (backKeyDown(world())) world().loadScene(0);
}

void BackKey::update() {
    if (backKeyDown(world())) onBack.invoke();
}

void ControllerRefocus::update() {
    if (!Menu || !Menu->activeSelf()) return;
    auto& ui = world().system<engine::UiSystem>();
    if (ui.selected()) return;
    // With no first input to give back there is nothing to do (and nothing to say every frame).
    engine::Component* first = ui.firstSelected();
    if (!first) return;
    engine::Debug::log("Reselecting first input");
    ui.select(first);
}

}  // namespace game
