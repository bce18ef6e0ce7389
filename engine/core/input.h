#pragma once
// Keyboard and pointer input. Events are queued by the window, the input script or a test and
// applied at the start of the next frame; pointer events are routed to the top-most widget.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// The reference canvas the UI and pointer coordinates use: 1280 x 720, origin bottom left.
inline constexpr vec2 kCanvasSize{1280.0f, 720.0f};

enum class PointerPhase { Down, Drag, Up };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    vec2 position{0.0f};
    vec2 delta{0.0f};
    vec2 pressPosition{0.0f};
};

// Implemented by components that take touches (buttons, the joystick).
class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    // Whether this widget takes a touch at `canvasPoint` right now.
    virtual bool hitTest(vec2 canvasPoint) const = 0;
    // Where a click aimed at this widget lands.
    virtual vec2 pointerCenter() const = 0;
    // Higher is drawn on top; ties go to the widget created later.
    virtual int pointerDepth() const { return 0; }
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    // Down and up on the same widget.
    virtual void onPointerClick(const PointerEvent&) {}
    // A mouse wheel turned over this widget; `delta` is the wheel's travel (y up, x right).
    virtual void onPointerScroll(const PointerEvent&) {}
};

// Named axes and buttons over the held keys, as the game defines them.
struct InputMap {
    struct Axis {
        std::string name;
        std::vector<std::string> negative, positive;  // any one of them held pushes that way
    };
    struct Button {
        std::string name;
        std::string key;
    };
    std::vector<Axis> axes;
    std::vector<Button> buttons;
};

class Input {
public:
    // A held key reads true from the frame its down event is applied until its up event is.
    // Inside a physics step a press is latched until a step has seen it: a key pressed (and perhaps
    // released) in frames that ran no step reads held and down in the next step.
    bool getKey(std::string_view key) const {
        // Most frames hold no key at all: that answer needs no search.
        if (held_.empty() && (!inStep_ || unseenByStep_.empty())) return false;
        return findHeld(key);
    }
    bool getKeyDown(std::string_view key) const {  // only in the frame it went down (and the latch)
        if (downThisFrame_.empty() && (!inStep_ || unseenByStep_.empty())) return false;
        return findDown(key);
    }
    bool getKeyUp(std::string_view key) const {  // only in the frame it went up
        return !upThisFrame_.empty() && upThisFrame_.find(key) != upThisFrame_.end();
    }
    // Changes whenever what getKey, getKeyDown or getKeyUp answer outside a physics step may have
    // changed (a key went down or up, a frame cleared the last one's edges); stays put otherwise, so
    // a reader may keep what it read until it moves. Never 0.
    std::uint64_t keyStamp() const { return keyStamp_; }
    // Every key that went down this frame, by name: for a settings screen waiting for "any key".
    const std::set<std::string, std::less<>>& keysDownThisFrame() const { return downThisFrame_; }
    // The map's named axes and buttons, read from the held keys (none until a map is set). An axis
    // reads 0 while both of its directions (or neither) are held; an unknown name reads 0 or false.
    void setMap(InputMap map) { map_ = std::move(map); }
    const InputMap& map() const { return map_; }
    float getAxisRaw(std::string_view axis) const;
    bool getButton(std::string_view button) const;
    bool getButtonDown(std::string_view button) const;

    // True while any pointer is held down; the position is the last pointer event's.
    bool pointerHeld() const { return pointerHeld_; }
    // Whether the window shows the system cursor over the game; the game may hide it.
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    vec2 pointerPosition() const { return pointerPosition_; }
    // True only in the frame a press began (even when it ended in that frame too), with where it
    // began: for components that read the pointer themselves rather than through a widget.
    bool getPointerDown() const { return pointerDownThisFrame_; }
    vec2 pointerDownPosition() const { return pointerDownPosition_; }

    // Thread-safe: queued for the next frame. Each `pointer` (a finger of a touch screen, or the
    // mouse) presses, drags and releases a widget of its own, so one thumb can hold the joystick
    // while another taps a button.
    void queueKey(std::string key, bool down);
    void queuePointer(PointerPhase phase, vec2 canvasPoint, int pointer = 0);
    // A wheel turned by `delta` (canvas units, y up) with the pointer at `canvasPoint`; it goes to
    // the widget under the pointer, pressed or not.
    void queueScroll(vec2 canvasPoint, vec2 delta);

    // One queued event: a key, a pointer's press, drag or release, or a wheel's turn.
    struct Queued {
        bool isKey = false;
        std::string key;
        bool down = false;
        PointerPhase phase = PointerPhase::Down;
        vec2 position{0.0f};
        int pointer = 0;
        bool isScroll = false;
        vec2 delta{0.0f};
        bool fromFrame = false;  // queued by the game itself while a frame ran
    };
    // Told, as each frame takes its events and just before they apply, of those queued from
    // outside the world's frames (a window, an input script, a bot), in order; what the game
    // queues itself during a frame is left out, as it comes again when the frame is played again.
    // Does nothing once cleared (an empty function).
    void setOutsideObserver(std::function<void(const std::vector<Queued>&)> observer) {
        outsideObserver_ = std::move(observer);
    }

private:
    friend class World;
    // Clears the per-frame key edges and hands back this frame's events; events queued from now
    // until endFrame are the game's own.
    // The list holds until the next beginFrame().
    const std::vector<Queued>& beginFrame();
    void endFrame();
    void applyKey(const std::string& key, bool down);
    // Around each physics step: presses latched for the steps are let go once one has seen them.
    void beginStep() { inStep_ = true; }
    void endStep() {
        inStep_ = false;
        unseenByStep_.clear();
    }

    std::string_view keyOf(std::string_view button) const;
    bool findHeld(std::string_view key) const;
    bool findDown(std::string_view key) const;

    InputMap map_;
    std::mutex mutex_;
    std::vector<Queued> queue_;
    std::vector<Queued> frameEvents_;  // the events beginFrame() handed out
    // Set and cleared by the frame's own thread only; read by whoever queues (under mutex_).
    std::atomic<bool> frameOpen_{false};
    std::atomic<bool> queued_{false};  // something went into queue_ since the frame last took it
    std::function<void(const std::vector<Queued>&)> outsideObserver_;
    std::set<std::string, std::less<>> held_, downThisFrame_, upThisFrame_;
    std::set<std::string, std::less<>> unseenByStep_;  // pressed since the last physics step
    bool inStep_ = false;
    std::uint64_t keyStamp_ = 1;
    bool pointerHeld_ = false;
    bool cursorVisible_ = true;
    vec2 pointerPosition_{0.0f};
    bool pointerDownThisFrame_ = false;
    vec2 pointerDownPosition_{0.0f};
};

}  // namespace engine
