#pragma once
// The device the game runs on: memory, name, network reachability and vibration. The world reaches
// it through device(world); a run installs the real one, a test a RecordingDevice.
#include <memory>
#include <string>

#include "engine/core/service.h"
#include "engine/core/world.h"

namespace engine {

class Device {
public:
    virtual ~Device() = default;
    virtual void vibrate() = 0;
    // Total system memory in megabytes (MiB); 0 when it cannot be told.
    virtual int systemMemoryMB() const = 0;
    virtual std::string deviceName() const = 0;
    // Whether some network is up; says nothing of whether a server answers.
    virtual bool networkReachable() const = 0;
};

// A device whose answers a test sets, and which counts the vibrations it is asked for.
class RecordingDevice final : public Device {
public:
    int memoryMB = 4096;
    std::string name = "Test Device";
    bool reachable = true;
    int vibrations = 0;

    void vibrate() override { ++vibrations; }
    int systemMemoryMB() const override { return memoryMB; }
    std::string deviceName() const override { return name; }
    bool networkReachable() const override { return reachable; }
};

// Holds the world's device.
using DeviceSystem = ServiceSlot<Device>;

// The world's device. Until one is installed it is a device that cannot tell anything: memory 0,
// the name "unknown", no network; a vibration is logged.
Device& device(World& world);

}  // namespace engine
