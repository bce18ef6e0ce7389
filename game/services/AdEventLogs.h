#pragma once
// The debug-log lines of an ad's network events, each with its kind's prefix ("Interstitial ad",
// "Rewarded ad", "App open ad", "Rewarded interstitial ad", "Banner view").
#include <string>

namespace engine {
class FullScreenAd;
class BannerView;
}  // namespace engine

namespace game {

// Paid, impression, clicked, opened, failed to open and, when `logClosed`, closed.
void attachFullScreenLogs(engine::FullScreenAd& ad, const std::string& prefix, bool logClosed = true);
// Loaded, load failed, paid, impression, clicked, opened and closed, with the prefix "Banner view".
void attachBannerLogs(engine::BannerView& banner);

}  // namespace game
