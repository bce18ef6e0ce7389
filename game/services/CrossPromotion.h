#pragma once
// A rotating cross-promotion button: one entry's button is visible at a time and the visible one
// changes every `TimeInterval` seconds of real time. A press opens the entry's store link and
// reports the press.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"

namespace game {

struct CP_Data {
    engine::Ref<engine::Button> Button;      // the entry's button; its image shows the icon
    std::string GameLink;                    // opened on press
    std::string GameIcon;                    // picture shown on the button
};

class CrossPromotion : public engine::Component {
public:
    std::vector<CP_Data> CrossPromo;  // in rotation order
    float TimeInterval = 2.0f;

    void onEnable() override;
    void onDisable() override;
    const engine::OpTable& operations() const override;

    // Opens entry `buttonNum`'s link and reports the press; an index off the list does nothing
    // (logged).
    void CrossPromotionButton(int buttonNum);
    void LogCrossPromoClick(int value);

    // The entry whose button the rotation showed last; -1 before the first step.
    int shownEntry() const { return shown_; }

private:
    engine::Routine CP_ButtonsAnimation(int position);

    engine::RoutineId rotation_ = 0;
    int shown_ = -1;
};

}  // namespace game
