// The headless program's operator delete: once the run is only being taken down (programEnding),
// a block is left where it is instead of being handed back to the heap, since the process's exit
// returns all of its memory at once a moment later. Until then, and for everything the teardown
// does besides handing blocks back, nothing changes. Not built under the sanitizers, which bring
// their own operator delete and must see every block returned.
//
// The array forms of the C++ runtime linked in come here too; the aligned ones free their blocks
// themselves, as ever.
#include <cstdlib>
#include <new>

#include "app/headless.h"

void operator delete(void* block) noexcept {
    if (app::programEnding) return;
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    if (app::programEnding) return;
    std::free(block);
}
