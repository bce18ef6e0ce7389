#pragma once
// The platform services a run of the game uses: remote configuration, analytics, the ad network
// and the application.
#include <filesystem>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace app {

// How the local ad network answers one format.
struct AdFormatTuning {
    std::optional<double> loadSeconds;  // from a request to its answer, in real time
    std::optional<double> fill;         // the share of requests that get an ad, 0 to 1
};
using AdNetworkTuning = std::map<std::string, AdFormatTuning, std::less<>>;  // by format name

// Reads an --ad-network document: a JSON object of format name ("banner", "interstitial",
// "rewarded", "rewardedInterstitial", "appOpen") to {"loadSeconds": 0..3600, "fill": 0..1}.
// Empty when fine, else what is wrong.
std::string parseAdNetworkTuning(std::string_view json, AdNetworkTuning& out);

struct ServiceOptions {
    std::filesystem::path dataDir;           // analytics events go to a file here
    std::optional<std::string> remoteConfig;  // a file path or an http(s) address; none: no server
    bool headless = true;  // fetches land at their latency, ads close by themselves, links are not opened
    std::uint64_t seed = 1;
    AdNetworkTuning adFormats;  // the local ad network's latency and fill, format by format
    std::optional<bool> lockstep;            // fetches land at their latency; default: headless
    std::optional<bool> adsCloseThemselves;  // full-screen ads close by themselves; default: headless
};

// Empty when `server` can be used as a remote-configuration server, else what is wrong with it.
std::string checkRemoteConfigServer(const std::string& server);

// Installs the real services in `world`; they live as long as the world does.
void installServices(engine::World& world, const ServiceOptions& options);

}  // namespace app
