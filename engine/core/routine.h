#pragma once
// Step-wise routines as C++20 coroutines. A component member function returning `Routine` runs a few
// steps and `co_await`s a wait:
//
//     Routine Fighter::GetUp(float delay) {       // take parameters by value
//         co_await seconds(delay);                // scaled time: stops while the time scale is 0
//         co_await realtimeSeconds(0.2f);         // real time: runs while paused
//         co_await nextFrame();
//         co_await waitUntil([this] { return ready; });
//         co_await Other();                       // runs Other to its end first
//     }
//
// Started with Component::startCoroutine; the first step runs at once. Waits are checked once a
// frame, after the timed calls. A routine whose component is destroyed or whose object is
// deactivated is stopped and never resumed.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

namespace engine {

class Component;
struct Time;
class RoutineScheduler;
using RoutineId = std::uint64_t;

// Routine frames come from a store the engine keeps: a frame of up to kRoutineFrameLargest bytes
// takes a freed one of its size class when there is one, so a routine started again and again
// (a fighter's delay at every combo) makes no allocation after its first frames. Each class keeps
// at most kRoutineFramesKept freed frames; the rest, and every larger frame, go back to the heap.
namespace detail {
inline constexpr std::size_t kRoutineFrameClass = 64;
inline constexpr std::size_t kRoutineFrameLargest = 1024;
inline constexpr std::size_t kRoutineFramesKept = 32;
void* takeRoutineFrame(std::size_t size);
void giveBackRoutineFrame(void* frame, std::size_t size) noexcept;
// How many frames of the size classes the store has taken from the heap so far.
std::uint64_t routineFramesMade();
}  // namespace detail

struct Wait {
    enum class Kind { NextFrame, Scaled, Realtime, Until, Child };
    Kind kind = Kind::NextFrame;
    double duration = 0.0;
    double due = 0.0;
    std::function<bool()> predicate;
    RoutineId child = 0;
};

class Routine {
public:
    struct promise_type {
        Wait wait;
        std::exception_ptr error;
        RoutineScheduler* scheduler = nullptr;
        Component* owner = nullptr;
        std::weak_ptr<Component> alive;

        static void* operator new(std::size_t size) { return detail::takeRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::giveBackRoutineFrame(frame, size);
        }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

    // `co_await Other()` inside a routine: start Other for the same component, wait for its end.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.valid(); }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

// Resume once at least `s` seconds of scaled time have passed (never in the same frame).
inline WaitAwaiter seconds(float s) { return {Wait{Wait::Kind::Scaled, s, 0.0, {}, 0}}; }
// Resume once at least `s` seconds of unscaled time have passed; runs while the time scale is 0.
inline WaitAwaiter realtimeSeconds(float s) { return {Wait{Wait::Kind::Realtime, s, 0.0, {}, 0}}; }
inline WaitAwaiter nextFrame() { return {Wait{Wait::Kind::NextFrame, 0.0, 0.0, {}, 0}}; }
// Resume in the first frame (from the next one on) in which `condition` holds.
inline WaitAwaiter waitUntil(std::function<bool()> condition) {
    return {Wait{Wait::Kind::Until, 0.0, 0.0, std::move(condition), 0}};
}

class RoutineScheduler {
public:
    using ErrorReport = std::function<void(const Component* owner, const std::string& what)>;
    RoutineScheduler(const Time& time, ErrorReport report);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the first step at once. `alive` tells whether the owner still exists.
    RoutineId start(Routine routine, Component* owner, std::weak_ptr<Component> alive);
    // Does nothing for a routine that has ended.
    void stop(RoutineId id);
    void stopAll(const Component* owner);
    void stopAll(const std::unordered_set<const Component*>& owners);
    bool running(RoutineId id) const;
    int runningCount(const Component* owner) const;
    std::size_t size() const;
    // The frame's resumption phase.
    void resumeDue();

private:
    struct Entry {
        RoutineId id = 0;
        Routine::Handle handle;
        Component* owner = nullptr;
        std::weak_ptr<Component> alive;
        bool ended = false;
        bool resuming = false;
        long startedFrame = 0;
    };
    void step(std::size_t index);
    bool ready(const Entry& e) const;
    void finish(Entry& e);
    void compact();

    const Time& time_;
    ErrorReport report_;
    std::deque<Entry> entries_;
    RoutineId nextId_ = 1;
    int depth_ = 0;
    bool anyEnded_ = false;
};

}  // namespace engine
