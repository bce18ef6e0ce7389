/*
 * Boils a world down to one 64-bit number by feeding its objects, clocks, random state and
 * preferences to a running digest. The order of feeding is part of the result, so adding, dropping
 * or moving a field changes the hashes. Values go in as raw memory, which ties a hash to the byte
 * order and type sizes of the platform. prefsHash() feeds the same preference walk to a fresh
 * digest.
 */
#include "engine/core/state_hash.h"

#include <cstring>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// 64-bit FNV-1a over the bytes fed to it; texts carry their length so "ab"+"c" differs from "a"+"bc".
class StateDigest {
public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;
    }
    template <class T>
    void value(const T& v) {
        // This check does not rule out padding, whose bytes are unspecified; vectors and rotations
        // are therefore fed one component at a time.
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void text(std::string_view s) {
        value(static_cast<std::uint64_t>(s.size()));
        bytes(s.data(), s.size());
    }
    void vector(const vec3& v) {
        value(v.x);
        value(v.y);
        value(v.z);
    }
    std::uint64_t result() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

void digestPrefs(StateDigest& d, const PrefStore& prefs) {
    d.value(static_cast<std::uint64_t>(prefs.all().size()));
    for (const auto& [key, stored] : prefs.all()) {
        d.text(key);
        if (const int* i = std::get_if<int>(&stored)) {
            // The letter keeps an integer apart from a string whose bytes happen to look the same.
            d.value('i');
            d.value(*i);
        } else {
            d.value('s');
            d.text(std::get<std::string>(stored));
        }
    }
}

}  // namespace

std::uint64_t worldStateHash(World& world) {
    StateDigest d;
    std::uint64_t objects = 0;
    world.forEachObject([&](const GameObject& o) {
        // An object on its way out adds neither fields nor to the count.
        if (o.destroying()) return;
        ++objects;
        d.text(o.name());
        d.text(o.tag());
        // Bit 0 is the object's own switch and bit 1 the effective state: 1 means switched on
        // under an inactive parent, 3 means active.
        d.value(static_cast<std::uint8_t>((o.activeSelf() ? 1 : 0) | (o.activeInHierarchy() ? 2 : 0)));
        const Transform& t = o.transform();
        d.text(t.parent() ? std::string_view(t.parent()->gameObject().name()) : std::string_view("-"));
        d.vector(t.localPosition());
        const quat r = t.localRotation();
        d.value(r.w);
        d.value(r.x);
        d.value(r.y);
        d.value(r.z);
        d.vector(t.localScale());
    });
    // The total is known only after the walk, so it follows the objects.
    d.value(objects);
    const Time& time = world.time();
    d.value(time.time);
    d.value(time.unscaledTime);
    d.value(time.frameCount);
    d.value(time.timeScale);
    d.value(world.random().stateDigest());
    digestPrefs(d, world.prefs());
    return d.result();
}

std::uint64_t prefsHash(const PrefStore& prefs) {
    StateDigest d;
    digestPrefs(d, prefs);
    return d.result();
}

// Padded to a fixed 16 digits: 255 gives 00000000000000ff.
std::string hashText(std::uint64_t hash) { return fmt::format("{:016x}", hash); }

}  // namespace engine
