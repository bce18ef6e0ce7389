#pragma once
// Counts every allocation made through operator new in the benchmark program (alloc_count.cpp
// replaces the global operator new), and every place handed to a component from the engine's
// blocks, so a benchmark can report how many its timed part made.
#include <atomic>
#include <cstdint>

namespace bench_support {

std::uint64_t allocationsSoFar();

}  // namespace bench_support
