#pragma once
// The combo loadout before a match: up to three of the five combos, each pick played on two
// preview fighters and added as a chip to the loadout row (the chip's own remove button takes it
// out again), a pointing hand walking a first-time player through, and the confirm button writing
// the loadout in the row's order.
#include <array>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "game/common/scene_types.h"

namespace game {

class CombosSelection : public engine::Component {
public:
    static constexpr int kCombos = 5;
    static constexpr int kSlots = 3;

    ObjRef player, enemy;          // the preview fighters
    ObjRef playerPos, enemyPos;    // hold their starting poses
    engine::Ref<engine::Text> text;  // how many combos are picked
    engine::Prefab selectedCombo1, selectedCombo2, selectedCombo3, selectedCombo4, selectedCombo5;
    ObjRef parentObj;  // the loadout row
    ObjRef PlayBtn;
    std::array<Controller, kCombos> playerAnimator{};
    std::array<Controller, kCombos> enemiesAnimator{};
    ObjArray Add_HandAnim;
    ObjRef Remove_HandAnim;
    int counter = 0;
    int counterHand = 0;

    void start() override;
    void update() override;

    void ClickComboOne() { pick(1); }
    void ClickComboTwo() { pick(2); }
    void ClickComboThree() { pick(3); }
    void ClickComboFour() { pick(4); }
    void ClickComboFive() { pick(5); }
    void RemoveOne() { remove(1); }
    void RemoveTwo() { remove(2); }
    void RemoveThree() { remove(3); }
    void RemoveFour() { remove(4); }
    void RemoveFive() { remove(5); }
    void Play();
    void Back();
    void EnableRemoveHand();
    void OnDisableCombo();
    void OrignalState();
    void HandTutorialBehavior();

    // The chips in the row, in pick order (those on their way out included).
    std::vector<engine::GameObject*> chips() const;

    const engine::OpTable& operations() const override;

private:
    void pick(int combo);
    void remove(int combo);
    engine::GameObject* chipTagged(const std::string& tag) const;
    const engine::Prefab& templateOf(int combo) const;
};

}  // namespace game
