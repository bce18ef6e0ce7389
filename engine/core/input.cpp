/*
 * Turns events queued from any thread into per-frame key state. The queue functions append under
 * the mutex and raise a flag; beginFrame() drops the last frame's key edges, takes the whole queue
 * as one batch and hands it back, and applyKey() records a key's change in the held, down and up
 * sets. Axes and buttons go by name through the map and are then answered by the same key queries.
 */
#include "engine/core/input.h"

#include <utility>

namespace engine {

bool Input::findHeld(std::string_view key) const {
    return held_.find(key) != held_.end() || (inStep_ && unseenByStep_.find(key) != unseenByStep_.end());
}
bool Input::findDown(std::string_view key) const {
    return downThisFrame_.find(key) != downThisFrame_.end() ||
           (inStep_ && unseenByStep_.find(key) != unseenByStep_.end());
}

// The first button of that name wins. The view points into map_, so it is good only until setMap()
// replaces the map.
std::string_view Input::keyOf(std::string_view button) const {
    for (const auto& b : map_.buttons)
        if (b.name == button) return b.key;
    return {};
}

float Input::getAxisRaw(std::string_view axis) const {
    for (const auto& a : map_.axes) {
        if (a.name != axis) continue;
        // Each direction counts once however many of its keys are held: two negative keys and one
        // positive give -1, then 0.
        float value = 0.0f;
        for (const auto& key : a.negative)
            if (getKey(key)) {
                value -= 1.0f;
                break;
            }
        for (const auto& key : a.positive)
            if (getKey(key)) {
                value += 1.0f;
                break;
            }
        return value;
    }
    return 0.0f;
}

bool Input::getButton(std::string_view button) const {
    const auto key = keyOf(button);
    return !key.empty() && getKey(key);
}

bool Input::getButtonDown(std::string_view button) const {
    const auto key = keyOf(button);
    return !key.empty() && getKeyDown(key);
}

void Input::queueKey(std::string key, bool down) {
    std::lock_guard lock(mutex_);
    Queued q;
    q.isKey = true;
    q.key = std::move(key);
    q.down = down;
    q.fromFrame = frameOpen_.load(std::memory_order_relaxed);
    queue_.push_back(std::move(q));
    // Raised while the mutex is still held: beginFrame() clears the flag under the same mutex, so
    // it cannot wipe out the mark of an event it did not take.
    queued_.store(true, std::memory_order_release);
}

void Input::queuePointer(PointerPhase phase, vec2 canvasPoint, int pointer) {
    std::lock_guard lock(mutex_);
    Queued q;
    q.phase = phase;
    q.position = canvasPoint;
    q.pointer = pointer;
    q.fromFrame = frameOpen_.load(std::memory_order_relaxed);
    queue_.push_back(std::move(q));
    queued_.store(true, std::memory_order_release);
}

void Input::queueScroll(vec2 canvasPoint, vec2 delta) {
    std::lock_guard lock(mutex_);
    Queued q;
    q.position = canvasPoint;
    q.isScroll = true;
    q.delta = delta;
    q.fromFrame = frameOpen_.load(std::memory_order_relaxed);
    queue_.push_back(std::move(q));
    queued_.store(true, std::memory_order_release);
}

const std::vector<Input::Queued>& Input::beginFrame() {
    if (!downThisFrame_.empty() || !upThisFrame_.empty()) ++keyStamp_;
    downThisFrame_.clear();
    upThisFrame_.clear();
    pointerDownThisFrame_ = false;
    // The last frame's list, emptied, becomes the queue: the two lists keep their room between
    // frames instead of a fresh one being made for every frame with events.
    frameEvents_.clear();
    // A frame with nothing queued takes nothing without the lock. What another thread queues while
    // this looks is taken by the next frame, as if it came a moment later.
    if (queued_.load(std::memory_order_acquire)) {
        std::lock_guard lock(mutex_);
        frameEvents_.swap(queue_);
        queued_.store(false, std::memory_order_relaxed);
    }
    // Opened before the observer runs, so whatever it queues is marked as the frame's own and is
    // not reported as outside input next time.
    frameOpen_.store(true, std::memory_order_relaxed);
    if (outsideObserver_) {
        std::vector<Queued> outside;
        for (const Queued& q : frameEvents_)
            if (!q.fromFrame) outside.push_back(q);
        if (!outside.empty()) outsideObserver_(outside);
    }
    return frameEvents_;
}

void Input::endFrame() { frameOpen_.store(false, std::memory_order_relaxed); }

void Input::applyKey(const std::string& key, bool down) {
    if (down) {
        // A down repeated while the key is held inserts nothing, so it makes no second edge.
        if (held_.insert(key).second) {
            downThisFrame_.insert(key);
            unseenByStep_.insert(key);
            ++keyStamp_;
        }
    } else if (held_.erase(key) > 0) {
        // A release with no press before it is dropped. unseenByStep_ keeps the key, so a short
        // tap still reaches the next step.
        upThisFrame_.insert(key);
        ++keyStamp_;
    }
}

}  // namespace engine
