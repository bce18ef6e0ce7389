#pragma once
// A panel a button opens or closes: Show and Hide switch the panel's own object.
#include "engine/core/object.h"

namespace game {

class MenuPanel : public engine::Component {
public:
    const engine::OpTable& operations() const override;
    void Show();
    void Hide();
};

}  // namespace game
