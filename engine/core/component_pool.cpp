#include "engine/core/component_pool.h"

#include <array>
#include <atomic>
#include <mutex>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define WRESTLE_COMPONENT_REGIONS 1
#endif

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
// A size of walked components takes its first blocks from the heap like the others; one that has
// many (a world of tens of thousands of them) takes the rest from regions of a large page each,
// side by side, so a walk over them goes through a few pages' translations instead of one per
// 4 kB. A scene of the game's size never gets that far, so it costs it no memory.
constexpr std::size_t kHeapBlocksPerClass = 4;
constexpr std::size_t kRegionBytes = std::size_t{2} << 20;
static_assert(kRegionBytes % kBlockBytes == 0);

struct FreePlace {
    FreePlace* next;
};

struct SizeClass {
    FreePlace* free = nullptr;
    char* fresh = nullptr;  // the uncarved rest of the newest block
    char* end = nullptr;
    std::size_t blocks = 0;  // taken so far
};

// The uncarved rest of the newest region that walked components' blocks come from.
struct Region {
    char* fresh = nullptr;
    char* end = nullptr;
};

struct Pool {
    std::mutex mutex;
    Region region;
    std::array<SizeClass, kLargest / kGrain> classes{};  // by size: components the frame never visits
    std::array<SizeClass, kLargest / kGrain> walked{};   // by size: components with a frame hook
};

std::size_t placeSize(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain * kGrain; }

// Blocks start on a cache line, so a place's fields fall on as few lines as they can.
char* heapBlock() {
    const auto raw = reinterpret_cast<std::uintptr_t>(::operator new(kBlockBytes + kLine));
    return reinterpret_cast<char*>((raw + kLine - 1) / kLine * kLine);
}

// A block from the newest region, a fresh one when it is used up; from the heap where the system
// gives no such regions or refuses one.
char* regionBlock([[maybe_unused]] Region& r) {
#ifdef WRESTLE_COMPONENT_REGIONS
    if (r.fresh == r.end) {
        // Twice the size asked for, so that a whole large page lies inside it; the rest goes back.
        void* raw = ::mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) return heapBlock();
        const auto at = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t start = (at + kRegionBytes - 1) / kRegionBytes * kRegionBytes;
        if (start > at) ::munmap(raw, start - at);
        const std::uintptr_t after = start + kRegionBytes, mapEnd = at + 2 * kRegionBytes;
        if (after < mapEnd) ::munmap(reinterpret_cast<void*>(after), mapEnd - after);
        r.fresh = reinterpret_cast<char*>(start);
        r.end = r.fresh + kRegionBytes;
        ::madvise(r.fresh, kRegionBytes, MADV_HUGEPAGE);  // a hint: without large pages it is plain memory
    }
    char* block = r.fresh;
    r.fresh += kBlockBytes;
    return block;
#else
    return heapBlock();
#endif
}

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
            sc.fresh = walked && sc.blocks >= kHeapBlocksPerClass ? regionBlock(p.region) : heapBlock();
            ++sc.blocks;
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
