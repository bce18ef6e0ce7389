#pragma once
// The device the game runs on: memory, name, network reachability and vibration. The world reaches
// it through its DeviceSystem, which holds the real device unless a test or the window installs
// another.
#include <chrono>
#include <memory>
#include <string>

#include "engine/world.h"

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

// This computer: memory from the OS, the host name, and reachability when a network interface other
// than loopback is up and has an address (looked up at most once a second; nothing is contacted).
// There is no motor to run: a vibration is counted and logged.
class SystemDevice final : public Device {
public:
    void vibrate() override;
    int systemMemoryMB() const override;
    std::string deviceName() const override;
    bool networkReachable() const override;
    int vibrations() const { return vibrations_; }

private:
    int vibrations_ = 0;
    mutable std::chrono::steady_clock::time_point checkedAt_{};
    mutable bool reachable_ = false;
    mutable bool checked_ = false;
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

class DeviceSystem : public WorldSystem {
public:
    Device& device() { return *device_; }
    // A null device puts the real one back.
    void setDevice(std::shared_ptr<Device> device);

private:
    std::shared_ptr<Device> device_ = std::make_shared<SystemDevice>();
};

}  // namespace engine
