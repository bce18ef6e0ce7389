#pragma once
// The application as the platform sees it: opening a link with the system's handler, quitting,
// sharing a text, and the device's date and time. (Network reachability is the device's.)
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/service.h"
#include "engine/core/world.h"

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

// "%"-encodes everything but unreserved characters, for a link's query.
std::string percentEncode(std::string_view text);
// isOpenableLink, with the refusal logged as an error.
bool acceptLink(std::string_view url);
// The mailto: link a share hands to the link handler: the subject and the text, encoded.
std::string mailtoLink(std::string_view subject, std::string_view text);

// The date and time as `world` sees them: the system's when this is called, moved on from there by
// the world's own real time (a virtual clock in headless runs and tests), so every age the game and
// its services measure is a pure function of the run.
WallClockFn worldWallClock(World& world);

// Holds the world's application service.
using ApplicationSystem = ServiceSlot<ApplicationService>;

// The world's application service. Until one is installed: links are logged and not opened, quit
// ends the world's run, and the time is the world's (worldWallClock).
ApplicationService& application(World& world);

}  // namespace engine
