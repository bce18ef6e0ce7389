#pragma once
// Digests of a world's state, for checking that two runs of the same input went the same way: a
// replay compares them with those its recording holds.
#include <cstdint>
#include <string>

namespace engine {

class World;
class PrefStore;

// A digest of what a frame leaves behind that the next frames depend on: every object not yet
// destroyed (its name, tag, whether it is active, its parent and its local position, rotation and
// scale, bit for bit), the clock (scaled and unscaled time, the frame count, the time scale), the
// random numbers' state and every saved key and value. The same world after the same frames gives
// the same digest on any run; a move of one object by the last bit of a float changes it.
std::uint64_t worldStateHash(World& world);

// A digest of every saved key and value (the key's kind of value included).
std::uint64_t prefsHash(const PrefStore& prefs);

// A digest as 16 lower-case hexadecimal digits.
std::string hashText(std::uint64_t hash);

}  // namespace engine
