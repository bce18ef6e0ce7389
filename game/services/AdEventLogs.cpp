/*
 * Subscribes log lines to the events of an ad. The handlers shared by banners and full-screen ads
 * are attached by one template; the two public functions add what differs, such as the closed,
 * failed and loaded lines. Handlers are only added, so attaching twice to one ad would log each
 * event twice.
 */
#include "game/services/AdEventLogs.h"

#include <fmt/format.h>

#include "engine/platform/ads.h"
#include "engine/core/log.h"

namespace game {

namespace {
// A template, because the two ad classes need only have events of the same names. Each handler
// copies the prefix, since it runs long after the caller's string may be gone.
template <class Ad>
void attachCommon(Ad& ad, const std::string& prefix) {
    ad.onPaid.add([prefix](const engine::AdValue& v) {
        engine::Debug::log(fmt::format("{} paid {} {}.", prefix, v.valueMicros, v.currencyCode));
    });
    ad.onImpression.add([prefix] { engine::Debug::log(prefix + " recorded an impression."); });
    ad.onClicked.add([prefix] { engine::Debug::log(prefix + " was clicked."); });
    ad.onFullScreenOpened.add([prefix] { engine::Debug::log(prefix + " full screen content opened."); });
}
}  // namespace

void attachFullScreenLogs(engine::FullScreenAd& ad, const std::string& prefix, bool logClosed) {
    attachCommon(ad, prefix);
    if (logClosed) ad.onFullScreenClosed.add([prefix] { engine::Debug::log(prefix + " full screen content closed."); });
    ad.onFullScreenFailed.add([prefix](const engine::AdError& e) {
        engine::Debug::logError(prefix + " failed to open full screen content with error : " + e.describe());
    });
}

void attachBannerLogs(engine::BannerView& banner) {
    const std::string prefix = "Banner view";
    attachCommon(banner, prefix);
    banner.onFullScreenClosed.add([prefix] { engine::Debug::log(prefix + " full screen content closed."); });
    // The banner owns its events, so it outlives every call of these handlers.
    engine::BannerView* self = &banner;
    // The response is asked for when the event fires, not when the handler is attached, as there
    // is no loaded ad to describe before that.
    banner.onLoaded.add([self] {
        engine::Debug::log("Banner view loaded an ad with response : " + self->responseInfo().describe());
    });
    banner.onLoadFailed.add([](const engine::AdError& e) {
        engine::Debug::logError("Banner view failed to load an ad with error : " + e.describe());
    });
}

}  // namespace game
