/*
 * Runs the rotation as a coroutine tied to the component being enabled, and handles presses
 * separately by entry index. A press therefore acts on the index it is given, not on the entry the
 * rotation is showing.
 */
#include "game/services/CrossPromotion.h"

#include <fmt/format.h>

#include "engine/platform/application.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/services/GameAnalytics.h"

namespace game {

const engine::OpTable& CrossPromotion::operations() const {
    static const engine::OpTable table{
        engine::op("CrossPromotionButton", &CrossPromotion::CrossPromotionButton),
        engine::op("LogCrossPromoClick", &CrossPromotion::LogCrossPromoClick),
    };
    return table;
}

void CrossPromotion::onEnable() {
    for (const CP_Data& entry : CrossPromo)
        if (entry.Button)
            if (auto* image = dynamic_cast<engine::Image*>(entry.Button->target())) image->sprite = entry.GameIcon;
    // Any earlier rotation is stopped first, so two coroutines never switch the same buttons
    // against each other.
    stopCoroutine(rotation_);
    shown_ = -1;
    rotation_ = startCoroutine(CP_ButtonsAnimation(0));
}

void CrossPromotion::onDisable() { stopCoroutine(rotation_); }

engine::Routine CrossPromotion::CP_ButtonsAnimation(int position) {
    while (!CrossPromo.empty()) {
        // The list is measured again on every turn, so it may change size between steps. With 3
        // entries, position 3 exceeds 2 and wraps to 0.
        if (position > static_cast<int>(CrossPromo.size()) - 1) position = 0;
        for (const CP_Data& entry : CrossPromo)
            if (entry.Button) entry.Button->gameObject().setActive(false);
        // An entry without a button still takes its turn, during which no button is visible.
        if (auto& button = CrossPromo[static_cast<std::size_t>(position)].Button) button->gameObject().setActive(true);
        shown_ = position;
        ++position;
        co_await engine::realtimeSeconds(TimeInterval);
    }
}

void CrossPromotion::CrossPromotionButton(int buttonNum) {
    // The check must precede the indexing below; a rejected index is neither opened nor reported.
    if (buttonNum < 0 || buttonNum >= static_cast<int>(CrossPromo.size())) {
        engine::Debug::logError(fmt::format("Cross promotion: there is no entry {} (it has {})", buttonNum, CrossPromo.size()));
        return;
    }
    engine::application(world()).openUrl(CrossPromo[static_cast<std::size_t>(buttonNum)].GameLink);
    LogCrossPromoClick(buttonNum);
}

void CrossPromotion::LogCrossPromoClick(int value) {
    const std::string_view sent = analytics::CrossPromoClick(world(), value);
    // An empty name means the index has no event assigned, which can happen for a valid entry past
    // the third.
    engine::Debug::log(fmt::format("Cross promotion slot {} pressed: {}", value, sent.empty() ? "no event" : sent));
}

}  // namespace game
