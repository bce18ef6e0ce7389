#pragma once
// What the platform services (remote configuration, analytics, ads, the application) share: how
// their completions reach the main thread, and the device's date and time.
//
// A service is reached from the world through a WorldSystem that holds it. The holder calls the
// service's pump at the end of every frame, on the main thread; a service hands its callbacks to
// the world's main-thread queue (from the main thread only), so the game hears them at the start
// of the next frame.
#include <chrono>
#include <functional>
#include <string>

namespace engine {

class World;

// Hands a piece of work to the world's main-thread queue.
using Poster = std::function<void(std::function<void()>)>;
// A poster into `world`'s main-thread queue; the world must outlive every call.
Poster mainThreadPoster(World& world);

// The device's date and time (wall clock), as the services and the game's date-times use it.
using WallTime = std::chrono::system_clock::time_point;
using WallClockFn = std::function<WallTime()>;
WallTime systemNow();
// "2024-05-01 12:30:05 UTC" (seconds, UTC).
std::string formatWallTime(WallTime t);
// "2024-05-01T12:30:05.123Z", for machine-read files.
std::string isoWallTime(WallTime t);

}  // namespace engine
