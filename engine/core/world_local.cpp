/*
 * Gives each world-local value its key and per-world slot, and keeps the thread's chain of scopes
 * valid when a scope or world ends early.
 */
#include "engine/core/world_local.h"

#include <atomic>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Starts at 1, since key 0 marks a plain copy.
constinit std::atomic<std::size_t> nextKey{1};
}  // namespace

void WorldScope::unlink() {
    for (WorldScope* s = innermost; s; s = s->below_)
        if (s->below_ == this) {
            s->below_ = below_;
            return;
        }
}

void World::forgetScopes() {
    // Reaches this thread's scopes only; they stay linked, as their destructors still walk the
    // chain.
    for (WorldScope* s = WorldScope::innermost; s; s = s->below_)
        if (s->world_ == this) {
            s->world_ = nullptr;
            s->slots_ = nullptr;
        }
}

namespace detail {

WorldLocalSlots::~WorldLocalSlots() = default;

void WorldLocalSlots::put(std::size_t key, std::unique_ptr<Slot> slot) {
    // Key 3 on an empty table makes three slots; the first two stay null, which reads as
    // unwritten.
    if (slots_.size() < key) slots_.resize(key);
    slots_[key - 1] = std::move(slot);
}

std::size_t newWorldLocalKey() { return nextKey.fetch_add(1, std::memory_order_relaxed); }

void reportWriteWithoutWorld(const std::type_info& type) {
    Debug::logError(fmt::format("A world-local {} was written with no current world; the value is dropped",
                                typeNameOf(type)));
}

}  // namespace detail

}  // namespace engine
