/*
 * Drives animators frame by frame: animate walks a list of ticketed entries, and step picks a
 * transition, moves the clip clock, then hands out events, curve values and movement. Parameter
 * access, by name or by Param, ends at an index into values_, which runs parallel to the
 * controller's parameter list. Writes that change a value mark bits in changed_, which
 * takeTransition uses to skip a search whose answer cannot differ. Events run receivers in the
 * middle of a step, so whatever cuts a step short bumps epoch_, and the step compares its own copy
 * after each delivery. Enabling and disabling change tickets, and the list itself is thinned only
 * after the walk.
 */
#include "engine/sim/animator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {
namespace {
// A double because it is subtracted from whole cycle numbers kept as doubles: with the last cycle
// at 25000 and the start at 0, raiseEvents begins at 15000.
constexpr double kMaxCyclesPerStep = 10000.0;
}

// Returns a reference, so the empty case needs a string that outlives the call; the static serves
// every stateless info.
const std::string& AnimatorStateInfo::name() const {
    static const std::string none;
    return state ? state->name : none;
}

const std::vector<std::string>& AnimatorStateInfo::tags() const {
    static const std::vector<std::string> none;
    return state ? state->tags : none;
}

// ---------------------------------------------------------------- Animator

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    // One count for all animators, so a stamp kept in a Param matches one setController call of
    // one animator. Adding 1 leaves 0 for an animator never given a controller. Relaxed order is
    // enough because only uniqueness matters.
    static std::atomic<std::uint64_t> stamps{0};
    controller_ = std::move(controller);
    controllerStamp_ = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
    nameSlots_ = {};
    // The reset below already starts afresh. A restart left pending would wipe parameters set
    // between now and the next enable.
    resetOnEnable_ = false;
    reset();
}

// Bumping epoch_ ends a step in progress when an event receiver got here. The quiet look is
// dropped because the same state number may mean another state in a new controller. Without a
// controller this leaves no values and state -1, which the step and the state queries test for.
void Animator::reset() {
    ++epoch_;
    quietState_ = -1;
    values_.clear();
    state_ = -1;
    time_ = 0.0;
    fresh_ = true;
    if (!controller_) return;
    values_.reserve(controller_->parameters().size());
    // Pushed in controller order, so a parameter's index is also its place in values_. Triggers
    // share the b field with bools and start false.
    for (const AnimParameter& p : controller_->parameters())
        values_.push_back({p.defaultFloat, p.defaultInt, p.type == AnimParameterType::Bool && p.defaultBool});
    state_ = controller_->defaultState();
}

// Leaves epoch_ alone: a transition happens before step takes its copy and must not end that step,
// while play bumps it itself. Setting fresh_ makes an event lying exactly at `time` due on the
// next advance.
void Animator::enter(int state, double time) {
    state_ = state;
    time_ = time;
    fresh_ = true;
}

void Animator::play(std::string_view state, float normalizedTime) {
    const int index = controller_ ? controller_->stateIndex(state) : -1;
    if (index < 0) {
        // The prefix keeps state names apart from parameter names, which share warned_.
        if (warned_.emplace(fmt::format("play:{}", state)).second)
            Debug::logWarning(fmt::format("Animator on \"{}\" cannot play \"{}\": {}", name(), state,
                                          controller_
                                              ? fmt::format("controller \"{}\" has no such state", controller_->name())
                                              : std::string("it has no controller")));
        return;
    }
    const AnimClip& clip = controller_->clipOf(controller_->states()[static_cast<std::size_t>(index)]);
    // Negative times count as 0. On a 2 second clip, 2.5 gives 5 seconds when it loops, keeping
    // the cycle count for exit times, and is held to 2 seconds when it does not.
    double time = std::max(0.0, static_cast<double>(normalizedTime)) * clip.length;
    if (!clip.loop) time = std::min(time, static_cast<double>(clip.length));
    // When an event receiver calls play, this stops the old clip's remaining events, curves and
    // root motion from being applied to the new state.
    ++epoch_;
    enter(index, time);
}

void Animator::onEnable() {
    // Restarts before joining the system, so the first step after the object returns sees default
    // values and the default state.
    if (resetOnEnable_) {
        resetOnEnable_ = false;
        reset();
    }
    world().system<AnimatorSystem>().add(*this);
}

void Animator::onDisable() {
    // Ticket 0 makes the entry outdated at once. The entry is not erased here because animate may
    // be walking the list; stale_ has it removed after the walk.
    ticket_ = 0;
    if (auto* system = world().findSystem<AnimatorSystem>()) system->stale_ = true;
    ++epoch_;
    // Leaving with the object (not by disabling the component): start afresh when it comes back.
    if (!gameObject().activeInHierarchy()) resetOnEnable_ = true;
}

// ---- parameters

namespace {
// Names are a few characters long: a plain walk costs less than a call to compare them.
bool sameName(const std::string& known, std::string_view name) {
    if (known.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (known[i] != name[i]) return false;
    return true;
}
}  // namespace

// Needs a controller; param checks for one first.
int Animator::parameterIndex(std::string_view name) const {
    const std::vector<AnimParameter>& params = controller_->parameters();
    // Literals lie a few bytes apart: every bit of the address counts towards the slot.
    const auto where = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name.data()));
    // Shifting a 64-bit product right by 59 leaves five bits, 0 to 31, so the result always fits
    // the 32 slots.
    NameSlot& slot = nameSlots_[static_cast<std::size_t>(((where ^ name.size()) * 0x9E3779B97F4A7C15ull) >> 59)];
    // Address and length alone do not prove a match, since a buffer can be refilled with another
    // name of the same length; the text comparison decides. The range check comes first because it
    // guards the parameter access.
    if (slot.data == name.data() && slot.size == name.size() && slot.index >= 0 &&
        static_cast<std::size_t>(slot.index) < params.size() && sameName(params[static_cast<std::size_t>(slot.index)].name, name))
        return slot.index;
    const int index = controller_->parameterIndex(name);
    // Only hits are kept, so an unknown name goes through the controller's look-up on every call.
    if (index >= 0) slot = {name.data(), name.size(), index};
    return index;
}

int Animator::param(std::string_view name, std::initializer_list<AnimParameterType> types, const char* call) const {
    const int index = controller_ ? parameterIndex(name) : -1;
    if (index >= 0) {
        const AnimParameterType type = controller_->parameters()[static_cast<std::size_t>(index)].type;
        if (std::find(types.begin(), types.end(), type) != types.end()) return index;
    }
    // Reached with -1 for an unknown name or missing controller, or with a valid index of the
    // wrong type; refuse tells these apart for the message.
    return refuse(name, index, call);
}

int Animator::refuse(std::string_view name, int index, const char* call) const {
    std::string problem;
    if (!controller_)
        problem = "it has no controller";
    else if (index < 0)
        problem = fmt::format("controller \"{}\" has no such parameter", controller_->name());
    else {
        const AnimParameterType type = controller_->parameters()[static_cast<std::size_t>(index)].type;
        problem = fmt::format("it is {} {} parameter", type == AnimParameterType::Int ? "an" : "a",
                              animParameterTypeName(type));
    }
    // Keyed by the name alone: after a refused setInt("X"), a refused getBool("X") on the same
    // animator stays silent.
    if (warned_.emplace(name).second)
        Debug::logWarning(fmt::format("Animator on \"{}\": {}(\"{}\") ignored: {}", this->name(), call, name, problem));
    return -1;
}

void Animator::setBool(std::string_view name, bool value) {
    if (const int i = param(name, {AnimParameterType::Bool}, "setBool"); i >= 0) writeBool(i, value);
}

void Animator::setInt(std::string_view name, int value) {
    if (const int i = param(name, {AnimParameterType::Int}, "setInt"); i >= 0) {
        int& v = values_[static_cast<std::size_t>(i)].i;
        // Only a different value marks the parameter, so setting the same number every frame does
        // not force a new transition search.
        if (v != value) noteChanged(i);
        v = value;
    }
}

void Animator::setFloat(std::string_view name, float value) {
    if (const int i = param(name, {AnimParameterType::Float}, "setFloat"); i >= 0) writeFloat(i, value);
}

void Animator::setTrigger(std::string_view name) {
    if (const int i = param(name, {AnimParameterType::Trigger}, "setTrigger"); i >= 0) writeBool(i, true);
}

void Animator::resetTrigger(std::string_view name) {
    if (const int i = param(name, {AnimParameterType::Trigger}, "resetTrigger"); i >= 0) writeBool(i, false);
}

int Animator::paramOf(const Param& p, std::initializer_list<AnimParameterType> types, const char* call) const {
    // The kept type is checked too: a Param that getBool found as a trigger is still refused by
    // setBool, with the usual warning. A failed look-up leaves the Param as it was, so the next
    // call tries by name again.
    if (p.stamp_ == controllerStamp_ && p.index_ >= 0 && std::find(types.begin(), types.end(), p.type_) != types.end())
        return p.index_;
    const int index = param(p.name_, types, call);
    if (index >= 0) {
        p.stamp_ = controllerStamp_;
        p.index_ = index;
        p.type_ = controller_->parameters()[static_cast<std::size_t>(index)].type;
    }
    return index;
}

bool Animator::getBool(std::string_view name) const {
    const int i = param(name, {AnimParameterType::Bool, AnimParameterType::Trigger}, "getBool");
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}

int Animator::getInt(std::string_view name) const {
    const int i = param(name, {AnimParameterType::Int}, "getInt");
    return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}

float Animator::getFloat(std::string_view name) const {
    const int i = param(name, {AnimParameterType::Float}, "getFloat");
    return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
}

// ---- state

double Animator::normalizedTime() const {
    // Needs a controller and a current state. Five seconds into a 2 second clip gives 2.5. A clip
    // of length 0 counts as finished, 1.0, which avoids dividing by zero and satisfies exit times
    // up to 1.
    const AnimClip& clip = controller_->clipOf(controller_->states()[static_cast<std::size_t>(state_)]);
    return clip.length > 0.0f ? time_ / clip.length : 1.0;
}

AnimatorStateInfo Animator::getCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0 || !controller_ || state_ < 0) return info;
    // Shares ownership so the two pointers below stay valid even if the animator swaps its
    // controller while the caller keeps the info.
    info.controller = controller_;
    info.state = &controller_->states()[static_cast<std::size_t>(state_)];
    info.clip = &controller_->clipOf(*info.state);
    info.normalizedTime = static_cast<float>(normalizedTime());
    info.length = info.clip->length;
    info.loop = info.clip->loop;
    return info;
}

std::vector<AnimatorClipInfo> Animator::getCurrentAnimatorClipInfo(int layer) const {
    if (layer != 0 || !controller_ || state_ < 0) return {};
    return {{&controller_->clipOf(controller_->states()[static_cast<std::size_t>(state_)]), 1.0f}};
}

AnimatorClipInfo Animator::currentClip(int layer) const {
    if (layer != 0 || !controller_ || state_ < 0) return {};
    return {&controller_->clipOf(controller_->states()[static_cast<std::size_t>(state_)]), 1.0f};
}

const AnimState* Animator::currentState(int layer) const {
    if (layer != 0 || !controller_ || state_ < 0) return nullptr;
    return &controller_->states()[static_cast<std::size_t>(state_)];
}

// ---- stepping

bool Animator::conditionHolds(const AnimCondition& c) const {
    const Value& v = values_[static_cast<std::size_t>(c.parameterIndex)];
    // Ints above 2^24 can round here: 16777217 compares as 16777216. For bool and trigger
    // parameters x goes unused, as their modes read b.
    const float x = c.intParameter ? static_cast<float>(v.i) : v.f;
    switch (c.mode) {
        case AnimConditionMode::If: return v.b;
        case AnimConditionMode::IfNot: return !v.b;
        case AnimConditionMode::Greater: return x > c.threshold;
        case AnimConditionMode::Less: return x < c.threshold;
        // Exact comparison with no tolerance, so a computed float must match the threshold to the
        // bit, apart from 0 and -0. A NaN passes only NotEqual.
        case AnimConditionMode::Equals: return x == c.threshold;
        case AnimConditionMode::NotEqual: return x != c.threshold;
    }
    return false;
}

bool Animator::transitionHolds(const AnimTransition& t, std::optional<double>& normalized) const {
    // Checked before the conditions, with the time worked out at most once per search and passed
    // on through `normalized`. A transition with neither exit time nor conditions holds at once.
    if (t.exitTime) {
        if (!normalized) normalized = normalizedTime();
        if (*normalized < static_cast<double>(*t.exitTime)) return false;
    }
    for (const AnimCondition& c : t.conditions)
        if (!conditionHolds(c)) return false;
    return true;
}

void Animator::takeTransition() {
    const AnimatorController& ctrl = *controller_;
    std::optional<double> normalized;  // of the current state, worked out once when an exit time asks
    // Nothing read by the state's transitions has changed since a look that found none, and each
    // exit time among them is still ahead: that look's answer holds.
    if (quietState_ == state_ && (changed_ & quietReads_) == 0) {
        if (quietExitTime_ == std::numeric_limits<double>::infinity()) return;
        normalized = normalizedTime();
        if (*normalized < quietExitTime_) return;
    }
    const AnimTransition* taken = nullptr;
    std::uint64_t reads = 0;
    double exitTime = std::numeric_limits<double>::infinity();
    const auto note = [&](const AnimTransition& t) {
        // Parameters 3 and 67 share bit 3. A shared bit can cause a needless search but cannot
        // hide a change.
        for (const AnimCondition& c : t.conditions) reads |= std::uint64_t{1} << (static_cast<unsigned>(c.parameterIndex) & 63u);
        // The least exit time covers failed transitions as well, including those already past it.
        // With exit time 0.5 passed at 0.8 and a condition unmet, the shortcut above does not
        // apply and the search runs each step.
        if (t.exitTime) exitTime = std::min(exitTime, static_cast<double>(*t.exitTime));
    };
    for (int i : ctrl.anyStateTransitions()) {
        const AnimTransition& t = ctrl.transitions()[static_cast<std::size_t>(i)];
        // Skipped without being noted: it cannot fire while this state lasts, so its parameters do
        // not matter to the quiet look.
        if (t.to == state_ && !t.canTransitionToSelf) continue;
        if (transitionHolds(t, normalized)) {
            taken = &t;
            break;
        }
        note(t);
    }
    if (!taken) {
        for (int i : ctrl.states()[static_cast<std::size_t>(state_)].transitions) {
            const AnimTransition& t = ctrl.transitions()[static_cast<std::size_t>(i)];
            if (transitionHolds(t, normalized)) {
                taken = &t;
                break;
            }
            note(t);
        }
    }
    if (!taken) {
        quietState_ = state_;
        quietReads_ = reads;
        quietExitTime_ = exitTime;
        // Cleared only here, so changed_ holds every change since the search whose result is being
        // kept.
        changed_ = 0;
        return;
    }
    quietState_ = -1;
    // Only triggers required to be set are cleared; one tested with IfNot is already unset.
    // Triggers of transitions that were not taken keep their value.
    for (const AnimCondition& c : taken->conditions)
        if (c.mode == AnimConditionMode::If &&
            ctrl.parameters()[static_cast<std::size_t>(c.parameterIndex)].type == AnimParameterType::Trigger)
            writeBool(c.parameterIndex, false);
    // Time past the exit point is not carried over: leaving at 0.95 with exit time 0.9 still
    // starts the new state at 0, and the current step then advances it by its full amount.
    enter(taken->to, 0.0);
}

void Animator::step(float dt) {
    if (!controller_ || state_ < 0 || destroying()) return;
    const double rate = static_cast<double>(dt) * static_cast<double>(std::max(0.0f, speed));
    // Written as a negation so that a NaN also stops here, before any transition is tried.
    if (!(rate > 0.0)) return;
    // Must come before the state, clip and epoch are read below, as it may change state_;
    // otherwise the step would advance the clip being left.
    takeTransition();
    const std::uint64_t epoch = epoch_;
    const AnimatorController& ctrl = *controller_;
    const AnimState& state = ctrl.states()[static_cast<std::size_t>(state_)];
    const AnimClip& clip = ctrl.clipOf(state);
    // An event receiver may swap the controller (which ends the step, its epoch gone): the one
    // whose clip raises the events stays alive until they are over. Without events nothing here
    // can swap it.
    std::shared_ptr<const AnimatorController> hold;
    if (!clip.events.empty()) hold = controller_;

    double stateSpeed = state.speed;
    if (state.speedParameter >= 0) stateSpeed *= values_[static_cast<std::size_t>(state.speedParameter)].f;
    // A negative product counts as 0, so clips do not play backwards. With dt 0.02, speed 1.5,
    // state speed 2 and a parameter of 0.5, the clip advances 0.03 seconds.
    const double advance = rate * std::max(0.0, stateSpeed);
    const double from = time_;
    double to = from + advance;
    // From 1.98 in a 2 second clip, an advance of 0.05 stops at 2.0. The upper bound is never
    // below `from`, as std::clamp requires.
    if (!clip.loop) to = std::clamp(to, from, std::max(from, static_cast<double>(clip.length)));

    if (advance > 0.0) {
        // Copied, then time_ and fresh_ are updated before any event goes out: receivers see the
        // new time, and a play they call is not overwritten afterwards. With no advance fresh_
        // stays set, so an event at the start remains due.
        const bool fromStart = fresh_;
        time_ = to;
        fresh_ = false;
        if (!raiseEvents(clip, from, to, fromStart, epoch)) return;
    }

    if (!clip.curves.empty()) {
        // Wraps looping time, so 5 seconds in a 2 second clip reads the curve at 1. Curves are
        // written even when the clip did not advance, overriding values set by name since the last
        // step.
        const double local = clip.loop ? std::fmod(time_, static_cast<double>(clip.length)) : time_;
        for (const AnimCurve& curve : clip.curves)
            writeFloat(curve.parameterIndex, curve.evaluate(static_cast<float>(local)));
    }

    if (applyRootMotion && to > from && clip.rootMotion.moves()) {
        vec3 velocity = clip.rootMotion.velocity;
        // Runs after the curves, so a curve driving one of these parameters affects movement in
        // the same step. A value of 2 with the vector [1.5, 0, 0] adds 3 m/s along x.
        for (const RootMotion::Term& term : clip.rootMotion.perParameter)
            velocity += values_[static_cast<std::size_t>(term.parameterIndex)].f * term.velocity;
        Transform& t = transform();
        // Uses the clip time really covered, so a final step cut to 0.02 seconds moves the object
        // for 0.02 seconds only. The rotation turns the body's velocity into the space of the
        // position.
        t.setPosition(t.position() + t.rotation() * (velocity * static_cast<float>(to - from)));
    }
}

bool Animator::raiseEvents(const AnimClip& clip, double from, double to, bool fromStart, std::uint64_t epoch) {
    if (clip.events.empty()) return true;
    // The span excludes `from` and includes `to`, so an event exactly on a step boundary is raised
    // by the earlier step and not again. A fresh start also admits `from` itself.
    const auto due = [&](double at) { return (at > from || (fromStart && at == from)) && at <= to; };
    if (!clip.loop) {
        for (const AnimEvent& e : clip.events)
            if (due(e.time) && !deliver(e, epoch)) return false;
        return true;
    }
    const double length = clip.length;
    // Event times are compared on the unwrapped clock. For a 2 second clip going from 1.9 to 4.3,
    // cycles 0 to 2 are visited: an event at 0.5 is raised for 2.5, but not for 4.5.
    const double last = std::floor(to / length);
    // Every cycle crossed raises its events, up to a bound that keeps an absurd speed from
    // hanging the frame: past it, only the latest cycles are raised.
    const double first = std::max(std::floor(from / length), last - kMaxCyclesPerStep);
    for (double cycle = first; cycle <= last; ++cycle)
        for (const AnimEvent& e : clip.events)
            if (due(cycle * length + e.time) && !deliver(e, epoch)) return false;
    return true;
}

bool Animator::deliver(const AnimEvent& e, std::uint64_t epoch) {
    const int reached = gameObject().sendMessage(e.function, e.argument);
    // The receiver may have ended this step (or freed the object): look at nothing but this
    // animator's own state before going on.
    if (epoch_ != epoch || !isActiveAndEnabled() || destroying()) return false;
    // An event without a receiver does not end the step; the later events still go out.
    if (reached == 0 && unresolved_.insert(e.function).second) {
        const AnimState& state = controller_->states()[static_cast<std::size_t>(state_)];
        Debug::logError(fmt::format(
            "Animator on \"{}\": clip event \"{}\" ({}) of clip \"{}\" in {} reached no operation "
            "of the object",
            name(), e.function, describeArg(e.argument), controller_->clipOf(state).name, controller_->source()));
    }
    return true;
}

// ---------------------------------------------------------------- AnimatorSystem

void AnimatorSystem::add(Animator& animator) {
    // A nonzero ticket means an earlier entry is still live. The new ticket outdates it, which
    // keeps the animator from being stepped twice a frame.
    if (animator.ticket_ != 0) stale_ = true;
    animator.ticket_ = ++lastTicket_;
    entries_.push_back({animator.weak_from_this(), &animator, animator.ticket_});
}

bool AnimatorSystem::current(const Entry& e) const {
    // The raw pointer may be read only once the lock has succeeded; after the animator is freed it
    // dangles.
    const auto alive = e.alive.lock();
    return alive && e.animator->ticket_ == e.ticket;
}

std::size_t AnimatorSystem::size() const {
    // Counts rather than taking the list's length, because outdated entries stay in it until the
    // end of animate.
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [this](const Entry& e) { return current(e); }));
}

void AnimatorSystem::animate(World& world, float dt) {
    const float unscaled = world.time().unscaledDeltaTime;
    if (dt > 0.0f || unscaled > 0.0f) {
        // By index over the animators there were at the start: an event may enable more.
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Read before the step: an animator enabled by an event may grow the list.
            Animator* const animator = entries_[i].animator;
            // Copied so that a disable or re-enable by an earlier animator's event this frame
            // shows up as a mismatch. A re-enabled animator then waits for its new entry, next
            // frame.
            const std::uint64_t ticket = entries_[i].ticket;
            // Held across the step, so an event that drops the last other reference cannot free
            // the animator while its step is running.
            const auto alive = entries_[i].alive.lock();
            if (!alive || animator->ticket_ != ticket) continue;
            const float step = animator->unscaledTime ? unscaled : dt;
            if (step > 0.0f) animator->step(step);
        }
    }
    // Done after the walk because erasing inside it would shift the indexes. It also runs on
    // frames with no time to step, and keeps the remaining entries in order.
    if (std::exchange(stale_, false)) std::erase_if(entries_, [this](const Entry& e) { return !current(e); });
}

}  // namespace engine
