/*
 * Shows and hides panels, either as a toggle changes or through operations called by name.
 * SwitchPanels subscribes to its toggle in awake and unsubscribes in onDestroy; its two panels get
 * opposite states.
 */
#include "game/common/SwitchPanels.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/common/objects.h"

namespace game {

const engine::OpTable& SwitchPanels::operations() const {
    static const engine::OpTable table{engine::op("OnToggleClick", &SwitchPanels::OnToggleClick)};
    return table;
}

void SwitchPanels::awake() {
    auto* toggle = getComponent<engine::Toggle>();
    if (!toggle) {
        engine::Debug::logWarning(fmt::format("SwitchPanels on \"{}\" has no toggle to follow", name()));
        return;
    }
    subscription_ = toggle->valueChanged.add([this](bool on) { OnToggleClick(on); });
}

void SwitchPanels::onDestroy() {
    // The handler captures `this`, so it must not outlive the component; a subscription_ of 0
    // means awake found no toggle and there is nothing to remove.
    if (auto* toggle = getComponent<engine::Toggle>(); toggle && subscription_) toggle->valueChanged.remove(subscription_);
}

void SwitchPanels::OnToggleClick(bool isActive) {
    setActive(Menu.get(), isActive);
    setActive(Panel.get(), !isActive);
}

const engine::OpTable& PanelToggle::operations() const {
    static const engine::OpTable table{engine::op("Show", &PanelToggle::Show), engine::op("Hide", &PanelToggle::Hide)};
    return table;
}

void PanelToggle::Show() { setActive(panel.get(), true); }
void PanelToggle::Hide() { setActive(panel.get(), false); }

}  // namespace game
