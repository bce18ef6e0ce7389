/*
 * Supplies the device a world has until one is installed: it keeps no state, answers with fixed
 * values meaning "not known", and logs a vibration request.
 */
#include "engine/platform/device.h"

#include "engine/core/log.h"

namespace engine {

namespace {
class UnknownDevice final : public Device {
public:
    void vibrate() override { Debug::log("Device: vibrate"); }
    int systemMemoryMB() const override { return 0; }
    std::string deviceName() const override { return "unknown"; }
    bool networkReachable() const override { return false; }
};
}  // namespace

Device& device(World& world) {
    return serviceOf<Device>(world, [] { return std::make_shared<UnknownDevice>(); });
}

}  // namespace engine
