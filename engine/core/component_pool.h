#pragma once
// Where components live. The frame walks the components of a world one after the other, so they
// are carved, class size by class size, out of large blocks in the order they are made instead of
// being scattered through the heap between their objects, transforms and names: a walk over the
// components of a scene reads memory nearly in order. Components the frame walks (those with a
// frame hook) get blocks apart from those it never visits (colliders, looks, settings), so a walk
// does not step over the idle ones between them. A freed place is used again by the next
// component of that size and sort. The blocks are kept for the life of the program. A size of
// walked components that has many blocks (tens of thousands of components) takes its later ones
// from regions of a large page each, so that a walk over them needs few pages' translations.
//
// In a build with the address sanitizer every component is a heap allocation of its own, so that a
// use after free is still caught.
#include <cstddef>
#include <cstdint>
#include <new>

namespace engine::detail {

// `walked`: the component has a frame hook, so it goes with the others the frame walks.
void* allocateComponent(std::size_t bytes, bool walked);
void freeComponent(void* memory, std::size_t bytes, bool walked) noexcept;
// Places handed out from the blocks so far, for the benchmarks' allocation counts (which count the
// blocks themselves, and every component too large for a place, as the heap allocations they are).
std::uint64_t componentAllocations();

template <class T, bool Walked = false>
struct ComponentAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = ComponentAllocator<U, Walked>;
    };
    ComponentAllocator() = default;
    template <class U>
    ComponentAllocator(const ComponentAllocator<U, Walked>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= 16, "a component place is aligned to 16 bytes");
        return static_cast<T*>(allocateComponent(n * sizeof(T), Walked));
    }
    void deallocate(T* p, std::size_t n) noexcept { freeComponent(p, n * sizeof(T), Walked); }
    template <class U>
    bool operator==(const ComponentAllocator<U, Walked>&) const noexcept {
        return true;
    }
};

}  // namespace engine::detail
