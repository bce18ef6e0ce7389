#pragma once
// What getComponent<T>() answers for a few objects asked about every frame, kept while the world's
// hierarchy stays as it was: its version goes up whenever an object gains or loses a component,
// changes parent or goes, so a kept answer is the one getComponent would give.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

template <class T, std::size_t N = 2>
class KeptComponents {
public:
    // Null for a null object, as getComponent would be for an object without one.
    T* of(const engine::GameObject* o) {
        if (!o) return nullptr;
        const std::uint64_t version = o->world().hierarchyVersion();
        if (version != version_ || world_ != &o->world()) {
            entries_ = {};
            version_ = version;
            world_ = &o->world();
        }
        for (const Entry& e : entries_)
            if (e.object == o) return e.component;
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % N;
        e = {o, o->getComponent<T>()};
        return e.component;
    }

private:
    struct Entry {
        const engine::GameObject* object = nullptr;
        T* component = nullptr;
    };
    std::array<Entry, N> entries_{};
    const engine::World* world_ = nullptr;
    std::uint64_t version_ = 0;
    std::size_t next_ = 0;
};

}  // namespace game
