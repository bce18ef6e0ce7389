#include "app/services.h"

#include <memory>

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

void installServices(engine::World& world, const ServiceOptions& o) {
    const engine::Poster post = engine::mainThreadPoster(world);
    // Every age a service measures (the throttle, the last fetch, an app-open ad's) runs on the
    // world's clock.
    const engine::WallClockFn now = engine::worldWallClock(world);

    engine::RemoteConfigSettings remote;
    remote.server = engine::withLowerCaseScheme(o.remoteConfig.value_or(""));
    // On a virtual clock a fetch lands at its simulated latency, so a run repeats exactly.
    remote.lockstep = o.headless;
    remote.http = engine::httpDownload;
    world.system<engine::RemoteConfigSystem>().install(std::make_shared<engine::LocalRemoteConfig>(remote, post, now));

    world.system<engine::AnalyticsSystem>().install(
        std::make_shared<engine::JsonLinesAnalytics>(engine::analyticsFileIn(o.dataDir), now));

    engine::LocalAdNetworkSettings ads;
    ads.autoClose = o.headless;
    ads.seed = o.seed;
    world.system<engine::AdsSystem>().install(std::make_shared<engine::LocalAdNetwork>(ads, post));

    // A headless run keeps the world's own application: links are logged, not opened.
    if (!o.headless) {
        engine::SystemApplicationOptions application;
        application.onQuit = [&world] { world.quit(); };
        application.now = now;
        world.system<engine::ApplicationSystem>().install(std::make_shared<engine::SystemApplication>(application));
    }

    world.system<engine::DeviceSystem>().install(std::make_shared<engine::SystemDevice>());
}

}  // namespace app
