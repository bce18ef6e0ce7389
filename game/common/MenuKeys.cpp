#include "game/common/MenuKeys.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace game {

void MouseLock::update() { world().input().setCursorVisible(false); }

void ExitOut::update() {
    if (world().input().getKeyDown("escape")) world().loadScene(0);
}

void BackKey::update() {
    if (world().input().getKeyDown("escape")) onBack.invoke();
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
