#pragma once
// The Animator component plays an AnimatorController (see engine/animation_asset.h for the data):
// one layer of states with clips, typed parameters, transitions, clip events, curves and root
// motion. The world's AnimatorSystem steps every enabled animator once a frame, after the timed
// calls and routines and before lateUpdate.
//
// One step of an animator, with dt the frame's scaled delta:
//   1. At most one transition: the any-state ("*") transitions first, then those of the current
//      state, in file order. A transition is taken when all its conditions hold and, when it has
//      an exit time, the current state's normalised time has reached it (the normalised time
//      keeps growing past 1 on a looping clip, so an exit time of 2.5 waits for two and a half
//      cycles). An any-state transition does not re-enter the current state unless it allows so.
//      Triggers tested by the transition taken are consumed; others stay set until taken or
//      reset. Entering a state starts it at time 0. States switch at once, with no blend.
//   2. The clip time advances by dt × speed × state speed (× its speed parameter); a looping clip
//      wraps, any other stops at its end.
//   3. Every clip event whose time was crossed is raised once per crossing, in time order: each
//      cycle of a looping clip (up to 10000 cycles in one step), all of them in a single large
//      step, an event at 0 on the first advance after entering the state, one at the very end of
//      a clip once. Events go to the object with sendMessage(function, argument); one that
//      reaches no receiver is logged as an error, once per function and animator.
//   4. Curves set their float parameters from the clip time.
//   5. With applyRootMotion, the object moves by its rotation × the clip's root-motion velocity ×
//      the clip time advanced (so a clip that has stopped at its end moves nothing).
// When an event receiver deactivates or destroys the object, disables the animator, swaps its
// controller or jumps it to a state, the rest of that step is dropped. A step with dt or speed at
// 0 does nothing at all (no transition either): time scale 0 and speed 0 freeze the animator.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sim/animation_asset.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

// The state an animator is in, as of the call. Empty (no state) without a controller or for a
// layer other than 0.
struct AnimatorStateInfo {
    std::shared_ptr<const AnimatorController> controller;  // keeps `state` and `clip` alive
    const AnimState* state = nullptr;
    const AnimClip* clip = nullptr;
    float normalizedTime = 0.0f;  // time / length; past 1 for the cycles of a looping clip
    float length = 0.0f;          // of the clip, in seconds
    bool loop = false;

    bool valid() const { return state != nullptr; }
    // Empty without a state.
    const std::string& name() const;
    // Empty without a state.
    const std::vector<std::string>& tags() const;
    bool isName(std::string_view name) const { return state && state->name == name; }
    bool hasTag(std::string_view tag) const { return state && state->hasTag(tag); }
};

struct AnimatorClipInfo {
    const AnimClip* clip = nullptr;  // lives as long as the controller that holds it
    float weight = 0.0f;
};

class Animator : public Component {
public:
    // Playback speed multiplier; 0 freezes the animator, a negative value counts as 0.
    float speed = 1.0f;
    // Root motion moves the object when set.
    bool applyRootMotion = true;
    // Steps on unscaled time when set, so it plays on while the time scale is 0 (a screen that
    // freezes the game behind it).
    bool unscaledTime = false;

    // Starts the controller from its default state at time 0 with its default parameter values.
    // Null clears it: the animator then does nothing and reports no state.
    void setController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // Parameters. An unknown name, a parameter of another type or a missing controller logs a
    // warning (once per name for this animator) and changes nothing; the getters then return
    // 0 / false. A trigger is set by setTrigger and cleared by resetTrigger or by the transition
    // that consumes it; getBool also reads whether a trigger is set.
    void setBool(std::string_view name, bool value);
    void setInt(std::string_view name, int value);
    void setFloat(std::string_view name, float value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getBool(std::string_view name) const;
    int getInt(std::string_view name) const;
    float getFloat(std::string_view name) const;

    // A parameter asked for by name every frame: found once, then used by its place for as long
    // as the animator it was found in keeps the same controller (a stamp taken at every
    // setController, never shared by two animators, tells). One per caller and parameter; the
    // name must outlive it. The calls below behave exactly as the ones by name, warnings included.
    class Param {
    public:
        explicit constexpr Param(std::string_view name) : name_(name) {}
        std::string_view name() const { return name_; }

    private:
        friend class Animator;
        std::string_view name_;
        mutable std::uint64_t stamp_ = 0;  // of the animator and controller it was found in
        mutable int index_ = -1;
        mutable AnimParameterType type_ = AnimParameterType::Float;
    };
    // Written here so that a kept place costs no call.
    void setBool(const Param& p, bool value) {
        if (const int i = placeOf(p, typeBit(AnimParameterType::Bool), {AnimParameterType::Bool}, "setBool"); i >= 0)
            writeBool(i, value);
    }
    void setFloat(const Param& p, float value) {
        if (const int i = placeOf(p, typeBit(AnimParameterType::Float), {AnimParameterType::Float}, "setFloat"); i >= 0)
            writeFloat(i, value);
    }
    bool getBool(const Param& p) const {
        const int i = placeOf(p, typeBit(AnimParameterType::Bool) | typeBit(AnimParameterType::Trigger),
                              {AnimParameterType::Bool, AnimParameterType::Trigger}, "getBool");
        return i >= 0 && values_[static_cast<std::size_t>(i)].b;
    }
    int getInt(const Param& p) const {
        const int i = placeOf(p, typeBit(AnimParameterType::Int), {AnimParameterType::Int}, "getInt");
        return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
    }
    float getFloat(const Param& p) const {
        const int i = placeOf(p, typeBit(AnimParameterType::Float), {AnimParameterType::Float}, "getFloat");
        return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
    }

    // Jumps to a state at a normalised time, as a transition would (its events are raised from
    // there on). An unknown state is logged as a warning and changes nothing.
    void play(std::string_view state, float normalizedTime = 0.0f);

    AnimatorStateInfo getCurrentAnimatorStateInfo(int layer = 0) const;
    // One entry of weight 1 for the current state's clip; empty without a state or for a layer
    // other than 0.
    std::vector<AnimatorClipInfo> getCurrentAnimatorClipInfo(int layer = 0) const;
    // The same entry without a list to hold it (for every frame): a null clip and weight 0
    // without a state or for a layer other than 0.
    AnimatorClipInfo currentClip(int layer = 0) const;
    // The current state itself, without the rest of the state info; null without a state or for
    // a layer other than 0. Lives as long as the controller.
    const AnimState* currentState(int layer = 0) const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class AnimatorSystem;
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    void reset();
    void enter(int state, double time);
    double normalizedTime() const;
    // The index of parameter `name` if it is of one of the wanted types; else warns once and
    // returns -1.
    int param(std::string_view name, std::initializer_list<AnimParameterType> types, const char* call) const;
    // Warns once for `name` (its index `index`, -1 when not found) and returns -1.
    int refuse(std::string_view name, int index, const char* call) const;
    // The index of parameter `name` in the controller, or -1 (see nameSlots_).
    int parameterIndex(std::string_view name) const;
    // As param, for a Param: its kept place when it was found here and is of a wanted type.
    int paramOf(const Param& p, std::initializer_list<AnimParameterType> types, const char* call) const;
    static constexpr unsigned typeBit(AnimParameterType t) { return 1u << static_cast<unsigned>(t); }
    // paramOf, with the kept place answered without a call; `wanted` has the bits of `types`.
    int placeOf(const Param& p, unsigned wanted, std::initializer_list<AnimParameterType> types, const char* call) const {
        if (p.stamp_ == controllerStamp_ && p.index_ >= 0 && (wanted & typeBit(p.type_)) != 0) return p.index_;
        return paramOf(p, types, call);
    }
    bool conditionHolds(const AnimCondition& c) const;
    // `normalized` holds the current state's normalised time once an exit time has asked for it.
    bool transitionHolds(const AnimTransition& t, std::optional<double>& normalized) const;
    void takeTransition();
    // Parameter writes that note a change of value (see changed_).
    void writeBool(int index, bool value) {
        bool& v = values_[static_cast<std::size_t>(index)].b;
        if (v != value) noteChanged(index);
        v = value;
    }
    void writeFloat(int index, float value) {
        float& v = values_[static_cast<std::size_t>(index)].f;
        // Another value down to the bit (0 and -0, or a NaN, count as changes).
        std::uint32_t was = 0, now = 0;
        std::memcpy(&was, &v, sizeof was);
        std::memcpy(&now, &value, sizeof now);
        if (was != now) noteChanged(index);
        v = value;
    }
    void step(float dt);
    // False when the step must stop (see the file comment).
    bool raiseEvents(const AnimClip& clip, double from, double to, bool fromStart, std::uint64_t epoch);
    bool deliver(const AnimEvent& e, std::uint64_t epoch);

    std::shared_ptr<const AnimatorController> controller_;
    std::uint64_t controllerStamp_ = 0;  // new from a count of all animators at every setController
    std::vector<Value> values_;
    int state_ = -1;
    double time_ = 0.0;        // clip seconds since entering the state; counts every cycle of a loop
    bool fresh_ = true;        // not advanced since entering the state: an event at `time_` is still due
    std::uint64_t epoch_ = 0;  // bumped by anything that cuts a step short
    bool resetOnEnable_ = false;
    std::uint64_t ticket_ = 0;  // its entry in the system; 0 while not stepped
    // The game asks for the same few parameters by name every frame, mostly with names that stay
    // where they are (literals). A slot chosen by where the name lies remembers the index found
    // for it last; the index is taken only once the controller's own name there is the one asked
    // for (names are unique in a controller), so a swapped controller or a reused buffer only
    // costs a fresh look-up.
    struct NameSlot {
        const char* data = nullptr;
        std::size_t size = 0;
        int index = -1;
    };
    static constexpr std::size_t kNameSlots = 32;  // the slot is the top five bits of a hash
    mutable std::array<NameSlot, kNameSlots> nameSlots_{};
    mutable std::set<std::string, std::less<>> warned_;
    std::set<std::string, std::less<>> unresolved_;
    // A look for a transition that found none stays true while the state is the same, none of the
    // parameters its transitions read has changed and the state's time is short of every exit
    // time among them: then the next look is not made. A parameter's bit (its index modulo 64) is
    // set in changed_ whenever a write gives it another value.
    void noteChanged(int index) { changed_ |= std::uint64_t{1} << (static_cast<unsigned>(index) & 63u); }
    int quietState_ = -1;             // the state of that look; -1 when there is none to trust
    std::uint64_t quietReads_ = 0;    // the bits of the parameters its transitions read
    double quietExitTime_ = 0.0;      // the least exit time among them (infinite for none)
    std::uint64_t changed_ = 0;       // parameters written with another value since that look
};

// Steps the world's enabled animators in the order they were enabled. Animators enabled during a
// step join in the next frame.
class AnimatorSystem final : public WorldSystem {
public:
    void animate(World& world, float dt) override;
    // Animators currently stepped.
    std::size_t size() const;

private:
    friend class Animator;
    struct Entry {
        std::weak_ptr<Component> alive;
        Animator* animator = nullptr;
        std::uint64_t ticket = 0;
    };
    void add(Animator& animator);
    bool current(const Entry& e) const;

    std::vector<Entry> entries_;
    std::uint64_t lastTicket_ = 0;
    bool stale_ = false;  // some entry no longer steps its animator
};

}  // namespace engine
