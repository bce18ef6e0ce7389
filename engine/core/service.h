#pragma once
// What the platform services (remote configuration, analytics, ads, the application) share: how
// their completions reach the main thread, and the device's date and time.
//
// A service is reached from the world through the ServiceSlot that holds it. The slot calls the
// service's pump (when it has one) at the end of every frame, on the main thread; a service hands
// its callbacks to the world's main-thread queue (from the main thread only), so the game hears
// them at the start of the next frame.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/world.h"

namespace engine {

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

// Holds one service of a world; the world makes the slot on first use (world.system<ServiceSlot<S>>())
// and it lives until the world is gone, after its last object. A service with `pump(double)` is
// pumped at the end of every frame with the world's real time.
template <class Service>
class ServiceSlot final : public WorldSystem {
public:
    void install(std::shared_ptr<Service> service) {
        service_ = std::move(service);
        ++installs_;
    }
    // Null until one is installed.
    Service* installed() const { return service_.get(); }
    // Moves at every install, the same service again included: what was installed() before is
    // the current one only while this has not moved.
    std::uint64_t installs() const { return installs_; }
    void endFrame(World& world) override {
        if constexpr (requires(Service& s) { s.pump(0.0); })
            if (service_) service_->pump(world.time().realtimeSinceStartup);
    }

private:
    std::shared_ptr<Service> service_;
    std::uint64_t installs_ = 0;
};

// The world's service of kind S: the installed one, else the one `makeDefault()` makes, installed
// then and kept.
template <class Service, class MakeDefault>
Service& serviceOf(World& world, MakeDefault&& makeDefault) {
    auto& slot = world.system<ServiceSlot<Service>>();
    if (!slot.installed()) slot.install(makeDefault());
    return *slot.installed();
}

// A world's service kept by a component between frames: `lookUp` (say engine::device) is asked
// again only when the world is another one or its slot has had an install since, so the answer
// is always the one a fresh look-up would give.
template <class Service>
class KeptService {
public:
    Service& get(World& world, Service& (*lookUp)(World&)) {
        if (!slot_ || world_ != &world || slot_->installs() != installs_) {
            Service& found = lookUp(world);
            world_ = &world;
            slot_ = &world.system<ServiceSlot<Service>>();
            installs_ = slot_->installs();
            kept_ = &found;
        }
        return *kept_;
    }

private:
    World* world_ = nullptr;
    ServiceSlot<Service>* slot_ = nullptr;  // lives as long as its world
    std::uint64_t installs_ = 0;
    Service* kept_ = nullptr;
};

}  // namespace engine
