/*
 * Turns elapsed time into motion, either a value eased between two ends or an object carried along
 * waypoints. On each step a tweener converts the time since it was enabled into a fraction of its
 * play, bends that with the ease and hands it to `sample`, which the subclasses write to a
 * transform or a camera. The path follower keeps no clock: it spends speed times the frame's time
 * as a distance budget. Listeners run inside these steps, so the finishing state is set before
 * they are called, and the follower looks at its flags again after each arrival.
 */
#include "engine/sim/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/sim/camera.h"
#include "engine/core/world.h"

namespace engine {

// Clamping first keeps a late step from overshooting the ends. The two halves of EaseInOut meet at
// 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::EaseIn: return t * t;
        case Ease::EaseOut: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::EaseInOut: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    }
    return t;
}

// ---------------------------------------------------------------- tweener

double Tweener::now() const { return ignoreTimeScale ? time().unscaledTime : time().time; }

void Tweener::onEnable() {
    startedAt_ = now();
    factor_ = 0.0f;
    finishedPlay_ = false;
    // Has to come before the first sample, which would overwrite the value being captured.
    if (startFromCurrent) captureFrom();
}

// Enabling is what starts a play, so a tween that is already on has the same start code called
// directly.
void Tweener::replay() {
    if (enabled())
        onEnable();
    else
        setEnabled(true);
}

void Tweener::update() {
    const double t = now() - startedAt_ - static_cast<double>(delay);
    // Nothing is sampled during the delay, so the driven value stays as it was and does not jump
    // to `from`.
    if (t + kTimeSlack < 0.0) return;
    // Without a positive duration the play counts as one whole cycle, which avoids dividing by
    // zero: Loop then rests at `from` and PingPong at `to`. The max drops the tiny negative time
    // that the slack lets through.
    const double cycles = duration > 0.0f ? std::max(t, 0.0) / static_cast<double>(duration) : 1.0;
    if (loop == TweenLoop::Once) {
        // The slack ends the play now when rounding leaves the time a hair short, not one frame
        // later.
        if (t + kTimeSlack >= static_cast<double>(duration)) {
            factor_ = applyEase(ease, 1.0f);
            sample(factor_);
            finishedPlay_ = true;
            // Disabled before the events fire, so a listener may call replay(); in the other order
            // this line would cut off the new play.
            setEnabled(false);
            onFinished.invoke();
            finished.invoke();
            return;
        }
        factor_ = applyEase(ease, static_cast<float>(cycles));
    } else if (loop == TweenLoop::Loop) {
        // Only the part of a cycle counts: 2.25 cycles give 0.25.
        factor_ = applyEase(ease, static_cast<float>(cycles - std::floor(cycles)));
    } else {
        // A round trip is two cycles, and the second is mirrored: 1.25 cycles give 0.75, on the
        // way back.
        double f = std::fmod(cycles, 2.0);
        if (f > 1.0) f = 2.0 - f;
        factor_ = applyEase(ease, static_cast<float>(f));
    }
    sample(factor_);
}

void TweenPosition::sample(float t) {
    const vec3 p = glm::mix(from, to, t);
    if (worldSpace)
        transform().setPosition(p);
    else
        transform().setLocalPosition(p);
}

// Reads the same space that `sample` writes, or the first step would jump.
void TweenPosition::captureFrom() { from = worldSpace ? transform().position() : transform().localPosition(); }

void TweenRotation::sample(float t) { transform().setLocalEulerAngles(glm::mix(from, to, t)); }

// Starting from where the object stands, written as the angles nearest `to` that make the same
// turn: each angle within half a turn of its target, and of the two triples that give one rotation
// ((x, y, z) and (180 - x, y + 180, z + 180)) the nearer one. So a turn from 350 to 10 degrees
// takes the short 20, and a camera aimed past straight down does not swing through upside down.
void TweenRotation::captureFrom() {
    auto nearTo = [&](vec3 angles) {
        // The remainder lies within -180..180. For a target of 10, an angle of 350 differs by 340,
        // which becomes -20, so the start is -10.
        for (int i = 0; i < 3; ++i) angles[i] = to[i] + std::remainder(angles[i] - to[i], 360.0f);
        return angles;
    };
    const vec3 e = transform().localEulerAngles();
    // For a target of (100, 0, 0), the angles (80, 170, 170) stay as they are in `a`, while `b`
    // becomes (100, -10, -10) and wins.
    const vec3 a = nearTo(e), b = nearTo({180.0f - e.x, e.y + 180.0f, e.z + 180.0f});
    from = glm::dot(a - to, a - to) <= glm::dot(b - to, b - to) ? a : b;
}

void TweenScale::sample(float t) { transform().setLocalScale(glm::mix(from, to, t)); }

void TweenScale::captureFrom() { from = transform().localScale(); }

void TweenFieldOfView::sample(float t) {
    if (auto* camera = getComponent<Camera>()) camera->fieldOfView = from + (to - from) * t;
}

void TweenFieldOfView::captureFrom() {
    if (auto* camera = getComponent<Camera>()) from = camera->fieldOfView;
}

// ---------------------------------------------------------------- path follower

EventList& PathFollower::eventsAt(int index) {
    // A negative index means the first waypoint. Growing the list can move its elements, so a
    // reference from an earlier call may not outlive a call with a higher index.
    const auto i = static_cast<std::size_t>(std::max(index, 0));
    if (waypointEvents.size() <= i) waypointEvents.resize(i + 1);
    return waypointEvents[i];
}

void PathFollower::startMove() {
    fresh_ = true;
    moving_ = true;
    finishedPath_ = false;
    next_ = 0;
}

void PathFollower::stopMove() { moving_ = false; }

void PathFollower::resumeMove() {
    // A finished path stays finished until startMove, because `next_` then stands one past the
    // last waypoint.
    if (!finishedPath_) moving_ = true;
}

void PathFollower::onEnable() { startMove(); }

void PathFollower::onDisable() { stopMove(); }

void PathFollower::arrive(int index) {
    const auto i = static_cast<std::size_t>(index);
    if (i < waypointEvents.size()) waypointEvents[i].invoke();
    reachedWaypoint.invoke(index);
}

void PathFollower::update() {
    if (!moving_) return;
    const int count = static_cast<int>(waypoints.size());
    // `moving_` and `fresh_` stay set, so waypoints added later still get a proper start.
    if (count == 0) return;
    auto target = [&](int i) { return waypoints[static_cast<std::size_t>(i)].get(); };
    // Advances past waypoint `next_`; false when the path is over.
    auto advance = [&]() {
        ++next_;
        if (next_ < count) return true;
        if (loop) {
            next_ = 0;
            return true;
        }
        moving_ = false;
        finishedPath_ = true;
        onFinished.invoke();
        finished.invoke();
        return false;
    };
    if (fresh_) {
        fresh_ = false;
        if (startAtFirstWaypoint) {
            while (next_ < count && !target(next_)) ++next_;
            if (next_ >= count) return;
            const int first = next_;
            // The jump costs no budget but counts as an arrival, with its events.
            transform().setPosition(target(first)->transform().position());
            arrive(first);
            // `fresh_` set again means a listener restarted the path; the new start belongs to the
            // next step.
            if (!moving_ || fresh_ || !advance()) return;
        }
    }
    float budget = std::max(speed, 0.0f) * time().deltaTime;
    // Each waypoint is visited once a step at most, so a path of zero length cannot spin.
    for (int visited = 0; moving_ && visited <= count; ++visited) {
        GameObject* goal = target(next_);
        if (!goal) {
            if (!advance()) return;
            continue;
        }
        const vec3 here = transform().position();
        const vec3 there = goal->transform().position();
        const vec3 toGoal = there - here;
        const float distance = glm::length(toGoal);
        if (faceMotion && distance > 1e-6f) transform().setRotation(lookRotation(toGoal / distance));
        // With a budget of 5 and waypoints 3 and then 4 away, the first is reached, 2 is left
        // over, and the object ends halfway to the second.
        if (distance > budget) {
            if (distance > 1e-6f) transform().setPosition(here + toGoal * (budget / distance));
            return;
        }
        budget -= distance;
        transform().setPosition(there);
        const int reached = next_;
        arrive(reached);
        // A waypoint's events may have stopped or restarted the path.
        if (!moving_ || fresh_ || !advance()) return;
    }
}

}  // namespace engine
