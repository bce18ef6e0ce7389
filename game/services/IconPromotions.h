#pragma once
// One promotional icon that changes to a random entry of its list every `time_to_change` seconds
// of real time, and opens the current entry's link when pressed.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"

namespace game {

class IconPromotions : public engine::Component {
public:
    float time_to_change = 3.0f;
    engine::Ref<engine::Image> icon_sprite;       // the image showing the icon
    std::vector<std::string> icons;               // pictures, parallel to `urls`
    std::vector<std::string> urls;
    std::string current_url;

    void onEnable() override;
    void onDisable() override;
    const engine::OpTable& operations() const override;

    void urls_btn_clicked();

    // The picture on show ("" before the first).
    const std::string& currentIcon() const { return currentIcon_; }

private:
    engine::Routine change_urls();
    void showEntry(std::size_t index);

    engine::RoutineId routine_ = 0;
    std::string currentIcon_;
};

}  // namespace game
