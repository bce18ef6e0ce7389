#pragma once
// The computer a run of the game is on, as its device.
#include <chrono>

#include "engine/platform/device.h"

namespace engine {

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

}  // namespace engine
