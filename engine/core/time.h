#pragma once
// Game time. The clock is injected: the window reads the wall clock, headless runs and tests step a
// virtual clock by a fixed amount per frame, so a run is a pure function of its seed and input.
#include <chrono>

namespace engine {

// Times within this of each other count as equal: a wait or a length that ends after exactly N
// frames ends on that frame, whatever the rounding of the frame steps.
inline constexpr double kTimeSlack = 1e-6;

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed moment; never goes backwards.
    virtual double now() = 0;
};

class SystemClock final : public Clock {
public:
    double now() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

class VirtualClock final : public Clock {
public:
    double now() override { return now_; }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0.0;
};

struct Time {
    float deltaTime = 0.0f;          // scaled; the fixed step inside fixedUpdate
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;          // 0 pauses scaled time, 0.5 is slow motion
    double time = 0.0;               // scaled seconds since the world began
    double unscaledTime = 0.0;
    double realtimeSinceStartup = 0.0;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0.0;
    long frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace engine
