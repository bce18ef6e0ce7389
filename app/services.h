#pragma once
// The platform services a run of the game uses: remote configuration, analytics, the ad network
// and the application.
#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace app {

struct ServiceOptions {
    std::filesystem::path dataDir;           // analytics events go to a file here
    std::optional<std::string> remoteConfig;  // a file path or an http(s) address; none: no server
    bool headless = true;  // fetches land at their latency, ads close by themselves, links are not opened
    std::uint64_t seed = 1;
};

// Empty when `server` can be used as a remote-configuration server, else what is wrong with it.
std::string checkRemoteConfigServer(const std::string& server);

// Installs the real services in `world`; they live as long as the world does.
void installServices(engine::World& world, const ServiceOptions& options);

}  // namespace app
