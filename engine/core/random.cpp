#include "engine/core/random.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace engine {

int Random::range(int minInclusive, int maxExclusive) {
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        const int i = static_cast<int>(v);
        if (i != v || (maxExclusive > minInclusive && (i < minInclusive || i >= maxExclusive)))
            throw std::logic_error(fmt::format("scripted draw {} does not fit the range [{}, {})", v,
                                               minInclusive, maxExclusive));
        return i;
    }
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(engine_);
}

float Random::range(float minInclusive, float maxInclusive) {
    if (!scripted_.empty()) {
        const auto v = static_cast<float>(scripted_.front());
        scripted_.pop_front();
        const float lo = std::fmin(minInclusive, maxInclusive), hi = std::fmax(minInclusive, maxInclusive);
        if (v < lo || v > hi)
            throw std::logic_error(fmt::format("scripted draw {} does not fit the range [{}, {}]", v, lo, hi));
        return v;
    }
    if (maxInclusive <= minInclusive) return minInclusive;
    // Draw on the closed interval: a 24-bit fraction that can reach exactly 1.
    std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
    const float t = static_cast<float>(d(engine_)) / static_cast<float>(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * t;
}

}  // namespace engine
