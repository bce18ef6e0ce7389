/*
 * Runs coroutines one step at a time and recycles the memory of their frames. start() files an
 * entry and runs the first step; resumeDue() then goes through the entries once a frame and
 * resumes those whose wait ready() finds met. Stopping a routine only marks its entry as ended,
 * and its frame is destroyed at once unless it is the one being resumed, in which case step() does
 * it afterwards. Entries are erased in compact() alone, when no step is on the stack, so indices
 * and references held by a running step stay good.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <array>
#include <exception>
#include <mutex>
#include <new>

#include "engine/core/time.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer by a macro and Clang through __has_feature. That test is
// nested because a compiler without __has_feature could not parse the call in a shared condition.
#define WRESTLE_FRAME_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WRESTLE_FRAME_ASAN 1
#endif
#endif

#if defined(WRESTLE_FRAME_ASAN)
#include <sanitizer/asan_interface.h>
#define WRESTLE_FRAME_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define WRESTLE_FRAME_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define WRESTLE_FRAME_POISON(p, n) ((void)(p), (void)(n))
#define WRESTLE_FRAME_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {
namespace {

std::string describe(const std::exception_ptr& e) {
    try {
        // Rethrowing is the way to reach the exception behind an exception_ptr, whose type is not
        // known here.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}
// The freed frames of each size class, linked through their first bytes. Worlds may run on
// several threads, so the store takes a lock; a frame goes back to the class it was taken from,
// since a frame is always given back with the size it was asked for.
struct FreeFrame {
    FreeFrame* next;
};
constexpr std::size_t kFrameClasses = detail::kRoutineFrameLargest / detail::kRoutineFrameClass;
struct FrameStore {
    std::mutex lock;
    std::array<FreeFrame*, kFrameClasses> heads{};
    std::array<std::size_t, kFrameClasses> counts{};
    // Only ever grows: a frame handed back to the heap is not subtracted.
    std::uint64_t made = 0;
};
// Never destroyed: a routine kept by a static may end after every other static is gone.
FrameStore& frameStore() {
    static FrameStore* store = new FrameStore;
    return *store;
}
// Rounds up to a class index: 1 to 64 bytes give 0, 65 gives 1, and 1024 gives 15. A size of 0
// would wrap around, so both callers deal with it first.
std::size_t frameClass(std::size_t size) { return (size + detail::kRoutineFrameClass - 1) / detail::kRoutineFrameClass - 1; }
}  // namespace

void* detail::takeRoutineFrame(std::size_t size) {
    if (size == 0 || size > kRoutineFrameLargest) return ::operator new(size);
    const std::size_t c = frameClass(size);
    FrameStore& store = frameStore();
    {
        std::lock_guard<std::mutex> guard(store.lock);
        if (FreeFrame* f = store.heads[c]) {
            store.heads[c] = f->next;
            --store.counts[c];
            // The link was left unpoisoned, so it could be read above; the rest must be opened
            // before the new routine writes to it.
            WRESTLE_FRAME_UNPOISON(f, (c + 1) * kRoutineFrameClass);
            return f;
        }
        ++store.made;
    }
    // Allocates the full class size, not the size asked for, because the block may later serve any
    // other size of its class. The lock is already released here.
    return ::operator new((c + 1) * kRoutineFrameClass);
}

void detail::giveBackRoutineFrame(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    if (size == 0 || size > kRoutineFrameLargest) {
        ::operator delete(frame);
        return;
    }
    const std::size_t c = frameClass(size);
    FrameStore& store = frameStore();
    {
        std::lock_guard<std::mutex> guard(store.lock);
        if (store.counts[c] < kRoutineFramesKept) {
            // The link is built inside the frame itself, so giving a frame back needs no
            // allocation and can stay noexcept.
            store.heads[c] = ::new (frame) FreeFrame{store.heads[c]};
            ++store.counts[c];
            // A kept frame is no routine's any more: under the address sanitizer a late use of it
            // is still caught, as a use of freed memory would be.
            WRESTLE_FRAME_POISON(static_cast<char*>(frame) + sizeof(FreeFrame),
                                 (c + 1) * kRoutineFrameClass - sizeof(FreeFrame));
            return;
        }
    }
    ::operator delete(frame);
}

std::uint64_t detail::routineFramesMade() {
    FrameStore& store = frameStore();
    std::lock_guard<std::mutex> guard(store.lock);
    return store.made;
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    auto& p = parent.promise();
    // The child becomes an entry of its own with the parent's owner: stopAll() on that owner ends
    // both, while stop() on the parent's id leaves the child running. If the child throws, the
    // scheduler reports it and the parent carries on as after a normal end.
    const RoutineId id = p.scheduler->start(std::move(child), p.owner, p.alive);
    if (!p.scheduler->running(id)) return false;  // ended in its first step: carry straight on
    p.wait = Wait{Wait::Kind::Child, 0.0, 0.0, {}, id};
    return true;
}

RoutineScheduler::RoutineScheduler(const Time& time, ErrorReport report) : time_(time), report_(std::move(report)) {}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

RoutineId RoutineScheduler::start(Routine routine, Component* owner, std::weak_ptr<Component> alive) {
    // Ids start at 1, so 0 matches no entry and running(0) is false.
    if (!routine.valid()) return 0;
    Entry e;
    const RoutineId id = nextId_++;
    e.id = id;
    e.handle = routine.release();
    e.owner = owner;
    e.alive = std::move(alive);
    e.startedFrame = time_.frameCount;
    auto& promise = e.handle.promise();
    promise.scheduler = this;
    promise.owner = owner;
    promise.alive = e.alive;
    // Filed before its first step, so that running() and stop() already find the routine from
    // within that step.
    entries_.push_back(std::move(e));
    step(entries_.size() - 1);
    return id;
}

void RoutineScheduler::step(std::size_t index) {
    // Entries live in a deque that only grows while routines run, so this reference stays valid
    // even when the step starts further routines.
    Entry& e = entries_[index];
    // While this is set, finish() marks the entry but leaves the frame alone; destroying a
    // coroutine that is not suspended is undefined behaviour.
    e.resuming = true;
    ++depth_;
    e.handle.resume();
    --depth_;
    e.resuming = false;
    // Stopped during its own step. With resuming cleared, this second finish() can destroy the
    // frame.
    if (e.ended) {
        finish(e);
        return;
    }
    auto& promise = e.handle.promise();
    if (e.handle.done()) {
        if (promise.error) report_(e.owner, describe(promise.error));
        finish(e);
        return;
    }
    Wait& w = promise.wait;
    // The awaiter knows only the duration, so the due time is fixed here, once the step has
    // suspended: 0.5 seconds awaited at time 10 fall due at 10.5.
    if (w.kind == Wait::Kind::Scaled) w.due = time_.time + w.duration;
    if (w.kind == Wait::Kind::Realtime) w.due = time_.realtimeSinceStartup + w.duration;
}

bool RoutineScheduler::ready(const Entry& e) const {
    const Wait& w = e.handle.promise().wait;
    switch (w.kind) {
        case Wait::Kind::NextFrame: return true;
        case Wait::Kind::Scaled: return time_.time + kTimeSlack >= w.due;
        case Wait::Kind::Realtime: return time_.realtimeSinceStartup + kTimeSlack >= w.due;
        // An empty predicate counts as met, since calling an empty std::function would throw.
        case Wait::Kind::Until: return !w.predicate || w.predicate();
        case Wait::Kind::Child: return !running(w.child);
    }
    return true;
}

void RoutineScheduler::finish(Entry& e) {
    // Marked before the frame is destroyed: destructors of the routine's locals may call back into
    // the scheduler, and must find this routine ended.
    e.ended = true;
    anyEnded_ = true;
    if (e.handle && !e.resuming) {
        e.handle.destroy();
        e.handle = {};
    }
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_)
        if (e.id == id && !e.ended) finish(e);
}

void RoutineScheduler::stopAll(const Component* owner) {
    for (auto& e : entries_)
        if (e.owner == owner && !e.ended) finish(e);
}

void RoutineScheduler::stopAll(const std::unordered_set<const Component*>& owners) {
    if (owners.empty()) return;
    for (auto& e : entries_)
        if (!e.ended && owners.count(e.owner) > 0) finish(e);
}

bool RoutineScheduler::running(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id && !e.ended; });
}

int RoutineScheduler::runningCount(const Component* owner) const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [owner](const Entry& e) { return e.owner == owner && !e.ended; }));
}

std::size_t RoutineScheduler::size() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.ended; }));
}

void RoutineScheduler::resumeDue() {
    const std::size_t n = entries_.size();  // routines started during this phase wait for next frame
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        // A routine started earlier in this frame has had its first step already. The resuming
        // test keeps a nested call from resuming a coroutine that is still on the stack.
        if (e.ended || e.resuming || e.startedFrame == time_.frameCount) continue;
        // Asked before ready(), so a predicate that captured the component is not called once the
        // component is gone.
        if (e.alive.expired()) {
            finish(e);
            continue;
        }
        if (!ready(e)) continue;
        step(i);
    }
    // In a nested call an outer step() still holds a reference to its entry, which erasing could
    // invalidate.
    if (depth_ == 0) compact();
}

void RoutineScheduler::compact() {
    if (!anyEnded_) return;
    // Cleared first, so that a routine finished by a destructor below sets it again for the next
    // pass.
    anyEnded_ = false;
    for (auto& e : entries_)
        if (e.ended && e.handle && !e.resuming) {
            e.handle.destroy();
            e.handle = {};
        }
    std::erase_if(entries_, [](const Entry& e) { return e.ended && !e.handle; });
}

}  // namespace engine
