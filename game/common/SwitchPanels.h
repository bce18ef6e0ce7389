#pragma once
// A toggle on its object switches between two panels: `Menu` while it is on, `Panel` while off.
#include "engine/core/object.h"

namespace game {

class SwitchPanels : public engine::Component {
public:
    engine::Ref<engine::GameObject> Menu;
    engine::Ref<engine::GameObject> Panel;

    void awake() override;
    void onDestroy() override;
    const engine::OpTable& operations() const override;

    void OnToggleClick(bool isActive);

private:
    int subscription_ = 0;
};

// Shows or hides one panel, for a button that opens it or closes it.
class PanelToggle : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;

    const engine::OpTable& operations() const override;
    void Show();
    void Hide();
};

}  // namespace game
