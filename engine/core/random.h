#pragma once
// The world's random numbers. Integer ranges exclude the upper bound (1..4 gives 1, 2 or 3); float
// ranges include both ends. Tests can script the next draws: a scripted value is returned as is by
// the next draw of any kind (and must lie in that draw's range).
#include <cstdint>
#include <deque>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

    void seed(std::uint64_t s) { engine_.seed(s); }
    // min when max <= min.
    int range(int minInclusive, int maxExclusive);
    float range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

    // The next draws return these values, in order, before the generator is used again.
    void script(std::initializer_list<double> values) { scripted_.insert(scripted_.end(), values); }
    bool hasScripted() const { return !scripted_.empty(); }
    // A digest of the generator's state and of the scripted draws still waiting: two worlds with
    // equal digests draw the same numbers from here on. Leaves the generator as it was.
    std::uint64_t stateDigest() const;

private:
    std::mt19937_64 engine_;
    std::deque<double> scripted_;
};

}  // namespace engine
