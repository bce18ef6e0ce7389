#pragma once
// The application as the platform sees it: opening a link with the system's handler, quitting,
// sharing a text, and the device's date and time. (Network reachability is the device's.)
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "engine/services.h"
#include "engine/world.h"

namespace engine {

// A link the handler may be given: an http, https or market address of at most 2048 characters,
// with something after the scheme and no spaces or control characters.
bool isOpenableLink(std::string_view url);

class ApplicationService {
public:
    virtual ~ApplicationService() = default;
    // Opens `url` with the system's link handler; false (logged) when the link is refused.
    virtual bool openUrl(std::string_view url) = 0;
    virtual void quit() = 0;
    // Offers the text to the system's share target.
    virtual void shareText(std::string_view subject, std::string_view text) = 0;
    virtual WallTime now() const = 0;
};

struct SystemApplicationOptions {
    // The program links are handed to, as the only argument after its name; no shell is involved.
    std::string handler = "xdg-open";
    // False: links are logged but no program is started (headless runs).
    bool launch = true;
    std::function<void()> onQuit;
};

class SystemApplication final : public ApplicationService {
public:
    explicit SystemApplication(SystemApplicationOptions options = {});
    // Collects handler processes that have ended; never waits for one still running.
    ~SystemApplication() override;
    SystemApplication(const SystemApplication&) = delete;
    SystemApplication& operator=(const SystemApplication&) = delete;

    bool openUrl(std::string_view url) override;
    void quit() override;
    // A mailto: link with the subject and the text, handed to the handler.
    void shareText(std::string_view subject, std::string_view text) override;
    WallTime now() const override { return systemNow(); }

private:
    bool launch(const std::string& link);
    void reap();

    SystemApplicationOptions options_;
    std::vector<pid_t> children_;
};

// "%"-encodes everything but unreserved characters, for a link's query.
std::string percentEncode(std::string_view text);

// Holds the world's application service.
class ApplicationSystem final : public WorldSystem {
public:
    void install(std::shared_ptr<ApplicationService> service) { service_ = std::move(service); }
    ApplicationService* installed() const { return service_.get(); }

private:
    std::shared_ptr<ApplicationService> service_;
};

// The world's application service. Until one is installed: links are logged and not opened, and
// quit ends the world's run.
ApplicationService& application(World& world);

}  // namespace engine
