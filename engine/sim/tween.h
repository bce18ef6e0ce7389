#pragma once
// Tweens and the waypoint path follower: components that move their object over time. Enabling
// one starts it (so does adding it to an active object); they step in `update`.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ops.h"

namespace engine {

enum class Ease { Linear, EaseIn, EaseOut, EaseInOut };
enum class TweenLoop {
    Once,      // from -> to, then the tween finishes and disables itself
    Loop,      // from -> to, again and again
    PingPong,  // from -> to -> from, again and again
};

// The eased fraction for a linear one in 0..1 (quadratic ease in / out).
float applyEase(Ease ease, float t);

// A value driven from `from` to `to` over `duration` seconds, after `delay` seconds. Its time
// counts from when it was enabled, in scaled time unless `ignoreTimeScale`. The fields may be
// changed right after enabling (or adding) it: the first step reads them. A Once tween that
// reaches its end sets its value to `to`, disables itself (enabling it again replays it) and then
// fires onFinished and `finished`, once a play; looping tweens never finish.
class Tweener : public Component {
public:
    float duration = 1.0f;
    float delay = 0.0f;
    Ease ease = Ease::Linear;
    TweenLoop loop = TweenLoop::Once;
    bool ignoreTimeScale = false;
    bool startFromCurrent = false;  // take `from` from the current value when enabled
    EventList onFinished;
    Delegate<> finished;

    // Starts it again from the beginning (enabling it if it is disabled).
    void replay();
    // The eased fraction of the current cycle last applied; 0 before the first step.
    float factor() const { return factor_; }
    bool isFinished() const { return finishedPlay_; }

protected:
    void onEnable() override;
    void update() override;
    // Sets the driven value at eased fraction `t` (0 at `from`, 1 at `to`).
    virtual void sample(float t) = 0;
    // Sets `from` to the driven value as it is now.
    virtual void captureFrom() = 0;

private:
    double now() const;
    double startedAt_ = 0.0;
    float factor_ = 0.0f;
    bool finishedPlay_ = false;
};

class TweenPosition : public Tweener {
public:
    vec3 from{0.0f};
    vec3 to{0.0f};
    bool worldSpace = false;  // local position unless set

protected:
    void sample(float t) override;
    void captureFrom() override;
};

// Euler angles in degrees, driven componentwise (so 0 -> 360 is a full turn).
class TweenRotation : public Tweener {
public:
    vec3 from{0.0f};
    vec3 to{0.0f};

protected:
    void sample(float t) override;
    void captureFrom() override;
};

class TweenScale : public Tweener {
public:
    vec3 from{1.0f};
    vec3 to{1.0f};

protected:
    void sample(float t) override;
    void captureFrom() override;
};

// Drives the field of view of the Camera on its object; does nothing without one.
class TweenFieldOfView : public Tweener {
public:
    float from = 60.0f;
    float to = 60.0f;

protected:
    void sample(float t) override;
    void captureFrom() override;
};

// Moves its object from waypoint to waypoint at `speed` units a second of scaled time, in world
// space. Enabling it starts the path over; disabling it stops the motion where it is. Reaching
// waypoint i calls waypointEvents[i] and `reachedWaypoint(i)`; after the last one the follower
// finishes (fires onFinished and `finished` once), or with `loop` heads back to the first. A
// waypoint whose object is gone is skipped.
class PathFollower : public Component {
public:
    std::vector<Ref<GameObject>> waypoints;
    float speed = 1.0f;
    bool faceMotion = false;         // turn so +z points where it is heading
    bool startAtFirstWaypoint = true;  // jump to waypoint 0 at the start, else travel to it
    bool loop = false;
    std::vector<EventList> waypointEvents;  // by waypoint index
    Delegate<int> reachedWaypoint;
    EventList onFinished;
    Delegate<> finished;

    // The events of waypoint `index`, made on first use.
    EventList& eventsAt(int index);

    // Starts the path over from its beginning; the motion begins at the next step.
    void startMove();
    // Stops where it is; startMove starts over, resumeMove goes on.
    void stopMove();
    void resumeMove();
    bool isMoving() const { return moving_; }
    bool isFinished() const { return finishedPath_; }
    // The waypoint it is heading for.
    int targetWaypoint() const { return next_; }

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void arrive(int index);
    bool fresh_ = false;  // startMove has not taken its first step yet
    bool moving_ = false;
    bool finishedPath_ = false;
    int next_ = 0;
};

}  // namespace engine
