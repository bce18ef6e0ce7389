/*
 * Keeps one icon and its link in step: showEntry sets both together, first for entry 0 on enabling
 * and then for random entries from the coroutine. A press uses whatever link was set last.
 */
#include "game/services/IconPromotions.h"

#include <fmt/format.h>

#include "engine/platform/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"

namespace game {

const engine::OpTable& IconPromotions::operations() const {
    static const engine::OpTable table{engine::op("urls_btn_clicked", &IconPromotions::urls_btn_clicked)};
    return table;
}

void IconPromotions::onEnable() {
    stopCoroutine(routine_);
    if (icons.empty()) {
        engine::Debug::logWarning(fmt::format("IconPromotions on \"{}\" has no icons to show", name()));
        return;
    }
    showEntry(0);
    routine_ = startCoroutine(change_urls());
}

void IconPromotions::onDisable() { stopCoroutine(routine_); }

// The index must be below icons.size(); both callers check for an empty list first.
void IconPromotions::showEntry(std::size_t index) {
    currentIcon_ = icons[index];
    if (icon_sprite) icon_sprite->sprite = currentIcon_;
    if (index < urls.size()) {
        current_url = urls[index];
    } else {
        // Every icon needs its link; one without a link opens nothing.
        engine::Debug::logError(fmt::format("IconPromotions on \"{}\": icon {} has no link", name(), index));
        current_url.clear();
    }
}

engine::Routine IconPromotions::change_urls() {
    for (;;) {
        // The wait comes first because onEnable has already shown an entry.
        co_await engine::realtimeSeconds(time_to_change);
        // The list may have been emptied during the wait, leaving nothing to draw from.
        if (icons.empty()) co_return;
        // The draw does not exclude the current entry, so an icon can stay for several intervals.
        showEntry(static_cast<std::size_t>(random().range(0, static_cast<int>(icons.size()))));
    }
}

void IconPromotions::urls_btn_clicked() {
    if (current_url.empty()) return;
    engine::application(world()).openUrl(current_url);
}

}  // namespace game
