/*
 * Checks the service settings that arrive as text and installs the running services into a world.
 * The two check functions stand apart from the world: each returns an empty string when the input
 * is usable, else a message for the user. A parsed ad tuning travels in ServiceOptions to
 * installServices, which lays it over the ad network's defaults. The services there share one wall
 * clock and one main-thread poster, both made from the world, so a run's timing follows that
 * world.
 */
#include "app/services.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/device.h"
#include "engine/platform/outside.h"
#include "engine/services/http_remote_config.h"
#include "engine/services/json_lines_analytics.h"
#include "engine/services/local_ad_network.h"
#include "engine/services/system_application.h"
#include "engine/services/system_device.h"

namespace app {

std::string checkRemoteConfigServer(const std::string& server) {
    if (server.empty()) return "an empty server";
    const auto scheme = server.find("://");
    if (scheme == std::string::npos) return {};
    const std::string name = engine::withLowerCaseScheme(server).substr(0, scheme);
    if (name != "http" && name != "https") return "\"" + server + "\" is neither a file nor an http or https address";
    if (server.size() == scheme + 3) return "\"" + server + "\" names no host";
    return {};
}

std::string parseAdNetworkTuning(std::string_view text, AdNetworkTuning& out) {
    // The last argument turns exceptions off: malformed text gives a discarded value, tested next.
    const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return "it is not valid JSON";
    if (!doc.is_object()) return "it is not a JSON object of ad format and settings";
    static constexpr std::string_view kFormats[] = {"banner", "interstitial", "rewarded", "rewardedInterstitial",
                                                    "appOpen"};
    // Filled on the side and moved to `out` only at the end, so a document with an error halfway
    // leaves the caller's tuning as it was.
    AdNetworkTuning tuning;
    for (const auto& [format, settings] : doc.items()) {
        if (std::find(std::begin(kFormats), std::end(kFormats), format) == std::end(kFormats))
            return fmt::format("\"{}\" is not an ad format (banner, interstitial, rewarded, rewardedInterstitial, "
                               "appOpen)",
                               engine::loggable(format));
        if (!settings.is_object()) return fmt::format("\"{}\" must be an object of loadSeconds and fill", format);
        AdFormatTuning t;
        for (const auto& item : settings.items()) {
            const std::string& name = item.key();
            const nlohmann::json& value = item.value();
            // Integers count as numbers too, so a fill of 1 is as good as 1.0. No value means
            // wrong type or out of range, and the caller words the message.
            const auto within = [&value](double lowest, double highest) -> std::optional<double> {
                if (!value.is_number()) return std::nullopt;
                const double v = value.get<double>();
                if (!(v >= lowest && v <= highest)) return std::nullopt;
                return v;
            };
            if (name == "loadSeconds") {
                t.loadSeconds = within(0.0, 3600.0);
                if (!t.loadSeconds) return fmt::format("{}.loadSeconds must be a number of seconds from 0 to 3600", format);
            } else if (name == "fill") {
                t.fill = within(0.0, 1.0);
                if (!t.fill) return fmt::format("{}.fill must be a number from 0 to 1", format);
            } else {
                return fmt::format("{}: \"{}\" is not a setting (loadSeconds, fill)", format, engine::loggable(name));
            }
        }
        // An empty settings object is stored as well; with both values unset it changes nothing
        // when the services are installed.
        tuning[format] = t;
    }
    out = std::move(tuning);
    return {};
}

void installServices(engine::World& world, const ServiceOptions& o) {
    const engine::Poster post = engine::mainThreadPoster(world);
    // Every age a service measures (the throttle, the last fetch, an app-open ad's) runs on the
    // world's clock.
    const engine::WallClockFn now = engine::worldWallClock(world);

    engine::RemoteConfigSettings remote;
    remote.server = engine::withLowerCaseScheme(o.remoteConfig.value_or(""));
    // On a virtual clock a fetch lands at its simulated latency, so a run repeats exactly.
    remote.lockstep = o.lockstep.value_or(o.headless);
    remote.http = engine::httpDownload;
    world.system<engine::RemoteConfigSystem>().install(std::make_shared<engine::LocalRemoteConfig>(remote, post, now));

    world.system<engine::AnalyticsSystem>().install(
        std::make_shared<engine::JsonLinesAnalytics>(engine::analyticsFileIn(o.dataDir), now));

    engine::LocalAdNetworkSettings ads;
    // An explicit option wins over the headless default, as for lockstep above: headless with
    // adsCloseThemselves set to false leaves autoClose off.
    ads.autoClose = o.adsCloseThemselves.value_or(o.headless);
    ads.seed = o.seed;
    // These names must match kFormats in parseAdNetworkTuning: a name missing here would pass the
    // parser and then have no effect.
    const std::pair<const char*, engine::AdFormat> formats[] = {
        {"banner", engine::AdFormat::Banner},
        {"interstitial", engine::AdFormat::Interstitial},
        {"rewarded", engine::AdFormat::Rewarded},
        {"rewardedInterstitial", engine::AdFormat::RewardedInterstitial},
        {"appOpen", engine::AdFormat::AppOpen},
    };
    for (const auto& [name, format] : formats) {
        const auto tuned = o.adFormats.find(name);
        if (tuned == o.adFormats.end()) continue;
        // Each value is laid over the default by itself, so {"banner": {"fill": 0.5}} keeps the
        // banner's default latency.
        if (tuned->second.loadSeconds) ads.of(format).loadSeconds = *tuned->second.loadSeconds;
        if (tuned->second.fill) ads.of(format).fill = *tuned->second.fill;
    }
    world.system<engine::AdsSystem>().install(std::make_shared<engine::LocalAdNetwork>(ads, post));

    // A headless run keeps the world's own application: links are logged, not opened.
    if (!o.headless) {
        engine::SystemApplicationOptions application;
        // Holds the world by reference, so the callback must not outlive it; the service is
        // installed in that same world.
        application.onQuit = [&world] { world.quit(); };
        application.now = now;
        world.system<engine::ApplicationSystem>().install(std::make_shared<engine::SystemApplication>(application));
    }

    world.system<engine::DeviceSystem>().install(std::make_shared<engine::SystemDevice>());
}

}  // namespace app
