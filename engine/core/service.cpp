/*
 * Makes a poster for a world's main-thread queue, reads the system clock, and writes wall-clock
 * times as UTC text whatever the device's time zone.
 */
#include "engine/core/service.h"

#include <ctime>

#include <fmt/format.h>

#include "engine/core/world.h"

namespace engine {

Poster mainThreadPoster(World& world) {
    return [&world](std::function<void()> work) { world.mainThread().post(std::move(work)); };
}

WallTime systemNow() { return std::chrono::system_clock::now(); }

namespace {
std::tm utcParts(WallTime t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm parts{};
    // Fills the caller's own struct, where plain gmtime() would share one static result between
    // threads.
    gmtime_r(&secs, &parts);
    return parts;
}
}  // namespace

std::string formatWallTime(WallTime t) {
    const std::tm p = utcParts(t);
    // tm counts years from 1900 and months from 0, so 124 and 4 print as 2024-05.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", p.tm_year + 1900, p.tm_mon + 1, p.tm_mday, p.tm_hour,
                       p.tm_min, p.tm_sec);
}

std::string isoWallTime(WallTime t) {
    const std::tm p = utcParts(t);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", p.tm_year + 1900, p.tm_mon + 1, p.tm_mday,
                       p.tm_hour, p.tm_min, p.tm_sec, ms < 0 ? ms + 1000 : ms);
}

}  // namespace engine
