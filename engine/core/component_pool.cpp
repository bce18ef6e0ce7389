#include "engine/core/component_pool.h"

#include <array>
#include <atomic>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define WRESTLE_COMPONENTS_ON_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WRESTLE_COMPONENTS_ON_THE_HEAP 1
#endif
#endif

namespace engine::detail {
namespace {

constexpr std::size_t kGrain = 16;              // every place is a multiple of this, and aligned to it
constexpr std::size_t kLargest = 2048;          // larger ones come from the heap
constexpr std::size_t kBlockBytes = 64 * 1024;  // carved into places of one size
constexpr std::size_t kLine = 64;
static_assert(kGrain >= alignof(std::max_align_t));

std::atomic<std::uint64_t> handedOut{0};

#ifndef WRESTLE_COMPONENTS_ON_THE_HEAP
struct FreePlace {
    FreePlace* next;
};

struct SizeClass {
    FreePlace* free = nullptr;
    char* fresh = nullptr;  // the uncarved rest of the newest block
    char* end = nullptr;
};

struct Pool {
    std::mutex mutex;
    std::array<SizeClass, kLargest / kGrain> classes{};  // by size: components the frame never visits
    std::array<SizeClass, kLargest / kGrain> walked{};   // by size: components with a frame hook
};

std::size_t placeSize(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain * kGrain; }

Pool& pool() {
    // Never destroyed: a weak reference may let go of a component after the program's statics.
    static Pool* const p = new Pool();
    return *p;
}
#endif

}  // namespace

void* allocateComponent(std::size_t bytes, [[maybe_unused]] bool walked) {
#ifndef WRESTLE_COMPONENTS_ON_THE_HEAP
    const std::size_t size = placeSize(bytes);
    if (size != 0 && size <= kLargest) {
        handedOut.fetch_add(1, std::memory_order_relaxed);
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        SizeClass& sc = (walked ? p.walked : p.classes)[size / kGrain - 1];
        if (FreePlace* place = sc.free) {
            sc.free = place->next;
            return place;
        }
        if (static_cast<std::size_t>(sc.end - sc.fresh) < size) {
            // Blocks start on a cache line, so a place's fields fall on as few lines as they can.
            const auto raw = reinterpret_cast<std::uintptr_t>(::operator new(kBlockBytes + kLine));
            sc.fresh = reinterpret_cast<char*>((raw + kLine - 1) / kLine * kLine);
            sc.end = sc.fresh + kBlockBytes / size * size;
        }
        void* place = sc.fresh;
        sc.fresh += size;
        return place;
    }
#endif
    return ::operator new(bytes);
}

void freeComponent(void* memory, [[maybe_unused]] std::size_t bytes, [[maybe_unused]] bool walked) noexcept {
    if (!memory) return;
#ifndef WRESTLE_COMPONENTS_ON_THE_HEAP
    const std::size_t size = placeSize(bytes);
    if (size != 0 && size <= kLargest) {
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        SizeClass& sc = (walked ? p.walked : p.classes)[size / kGrain - 1];
        auto* place = static_cast<FreePlace*>(memory);
        place->next = sc.free;
        sc.free = place;
        return;
    }
#endif
    ::operator delete(memory);
}

std::uint64_t componentAllocations() { return handedOut.load(std::memory_order_relaxed); }

}  // namespace engine::detail
