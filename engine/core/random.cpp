/*
 * Draws random numbers from a scripted queue while it holds values, and from the Mersenne Twister
 * engine after that. A scripted draw leaves the engine where it was. The scripted value is taken
 * off the queue before it is checked, so a draw that throws has still used it up.
 */
#include "engine/core/random.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

namespace engine {

int Random::range(int minInclusive, int maxExclusive) {
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        const int i = static_cast<int>(v);
        // Comparing with the double refuses fractions: 2.5 is cut to 2, and 2 != 2.5 throws. For
        // an empty range the bounds are not checked, so a script may return any whole number
        // there.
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
    // Every whole number up to 2^24 is exact in a float, so the ends are exact too: a draw of
    // 8388608 gives 0.5, and range(2, 4) then returns 3.
    const float t = static_cast<float>(d(engine_)) / static_cast<float>(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * t;
}

std::uint64_t Random::stateDigest() const {
    // The four outputs below are drawn from a copy, which keeps the real sequence unmoved.
    std::mt19937_64 copy = engine_;
    std::uint64_t digest = 0x9e3779b97f4a7c15ull ^ scripted_.size();
    for (int i = 0; i < 4; ++i) digest = (digest ^ copy()) * 0x100000001b3ull;
    for (const double v : scripted_) {
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        digest = (digest ^ bits) * 0x100000001b3ull;
    }
    return digest;
}

}  // namespace engine
