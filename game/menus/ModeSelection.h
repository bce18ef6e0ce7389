#pragma once
// The difficulty choice: Easy, Medium, Hard and Hell. Medium and Hard carry locks driven by
// "M_Unlock" and "H_Unlock" (5 = locked); a locked mode is refused. A chosen mode is stored in
// "Mode" and the level ladder opens.
#include <array>

#include "engine/core/object.h"

namespace game {

class ModeSelection : public engine::Component {
public:
    std::array<engine::Ref<engine::GameObject>, 4> selector;  // highlights: Easy, Medium, Hard, Hell
    engine::Ref<engine::GameObject> m_Lock, h_Lock;
    engine::Prefab _Music;                  // the menu-music template
    engine::Ref<engine::GameObject> mainSound;  // the music object found at start
    engine::Ref<engine::GameObject> sound;

    const engine::OpTable& operations() const override;
    void awake() override;
    void start() override;
    void update() override;

    void Easy();
    void Medium();
    void Hard();
    void Hell();
    void Play();
    void Back();
    void selectorClick(int number);

private:
    void showLocks();
    void light(int index);
};

}  // namespace game
