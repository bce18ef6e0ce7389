/*
 * Turns a JSON controller document into an AnimatorController whose references by name are
 * resolved to list positions, then answers lookups on it. The reader takes parameters, clips,
 * states, the default state and transitions in that order, because each part is checked against
 * those already read: curves against parameters, states against clips, transitions against states.
 * An element joins its list after its own checks have passed, and its position there is the index
 * others store. Loading by name goes through one shared cache that uses the same parser.
 */
#include "engine/sim/animation_asset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include <fmt/format.h>

#include "engine/core/assets.h"
#include "engine/sim/asset_cache.h"

namespace engine {

// These are the spellings readParameter accepts for "type", so an error message quotes words the
// document can use. A new type has to be added in both places.
const char* animParameterTypeName(AnimParameterType type) {
    switch (type) {
        case AnimParameterType::Float: return "float";
        case AnimParameterType::Int: return "int";
        case AnimParameterType::Bool: return "bool";
        case AnimParameterType::Trigger: return "trigger";
    }
    return "float";
}

// The spellings match the table in readCondition; a mode added to one has to be added to the
// other.
const char* animConditionModeName(AnimConditionMode mode) {
    switch (mode) {
        case AnimConditionMode::If: return "if";
        case AnimConditionMode::IfNot: return "ifNot";
        case AnimConditionMode::Greater: return "greater";
        case AnimConditionMode::Less: return "less";
        case AnimConditionMode::Equals: return "equals";
        case AnimConditionMode::NotEqual: return "notEqual";
    }
    return "if";
}

// Interpolates linearly between the two keys around the time and holds the end values outside
// them. With keys (0, 0) and (1, 10), time 0.25 gives 2.5 and time 3 gives 10. The keys must be in
// time order, which readCurve enforces.
float AnimCurve::evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().first) return keys.front().second;
    if (time >= keys.back().first) return keys.back().second;
    // Finds the first key later than the time; for a time strictly between the first and last key,
    // both hi and the key before it exist. Keys sharing a time make a step: with (0, 0), (1, 5),
    // (1, 8), (2, 8), time 1 picks the later of the pair and gives 8, while times just below 1
    // approach 5.
    const auto hi = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const std::pair<float, float>& k) { return t < k.first; });
    const auto lo = hi - 1;
    const float span = hi->first - lo->first;
    if (span <= 0.0f) return hi->second;
    return lo->second + (hi->second - lo->second) * ((time - lo->first) / span);
}

// Tags are compared whole and with case, one after another.
bool AnimState::hasTag(std::string_view tag) const { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }


namespace {

// The length of the list `key` of `obj` where it is one (0 otherwise), to make room ahead; the
// readers' own checks still judge the list.
std::size_t controllerListLength(const JsonValue& obj, std::string_view key) {
    const JsonValue* list = obj.find(key);
    return list && list->is_array() ? list->size() : 0;
}

}  // namespace

// Reads one controller document, checking every reference as it goes.
class ControllerReader : public JsonReader {
public:
    ControllerReader(std::string_view text, std::string_view source) : JsonReader(text, source) {}

    std::shared_ptr<const AnimatorController> read() {
        const json& root = parseDocument();
        controller_.reset(new AnimatorController());
        AnimatorController& c = *controller_;
        c.source_ = source_;

        const Where top;
        requireObject(root, top, "the controller");
        checkFields(root, top, "the controller",
                    {"name", "parameters", "defaultState", "states", "transitions", "clips"});
        c.name_ = requireString(root, top, "name", "the controller");
        c.parameters_.reserve(controllerListLength(root, "parameters"));
        c.parameterIndex_.reserve(controllerListLength(root, "parameters"));
        c.clips_.reserve(controllerListLength(root, "clips"));
        c.clipIndex_.reserve(controllerListLength(root, "clips"));
        c.states_.reserve(controllerListLength(root, "states"));
        c.stateIndex_.reserve(controllerListLength(root, "states"));
        c.transitions_.reserve(controllerListLength(root, "transitions"));

        // Parameters come first because clips and states look theirs up while being read; read
        // later, valid references would be reported as undeclared.
        forEach(root, top, "parameters", false, "the controller",
                [&](const json& j, const Where& p, std::size_t) { readParameter(j, p); });
        forEach(root, top, "clips", true, "the controller",
                [&](const json& j, const Where& p, std::size_t) { readClip(j, p); });
        // Each state stores the index of its clip, so the clips have to be complete by now.
        forEach(root, top, "states", true, "the controller",
                [&](const json& j, const Where& p, std::size_t) { readState(j, p); });
        // A list with nothing in it never reaches readState, so it has to be caught here.
        if (c.states_.empty()) fail(child(top, "states"), "the controller has no states");

        // Resolved once all states are known, so the default may be any of them, wherever it
        // stands in the list. Without the field, defaultState_ keeps its initial value.
        if (const json* d = optionalField(root, top, "defaultState", json::value_t::string, "the controller")) {
            const auto name = d->get<std::string>();
            c.defaultState_ = c.stateIndex(name);
            if (c.defaultState_ < 0)
                fail(child(top, "defaultState"), fmt::format("default state \"{}\" is not declared", name));
        }

        // Transitions come last: they look up both end states and write into the source state's
        // own list, so every state must already be in place.
        forEach(root, top, "transitions", false, "the controller",
                [&](const json& j, const Where& p, std::size_t i) { readTransition(j, p, i); });
        // Ownership passes to the caller as a pointer to const, and the reader is left holding no
        // controller.
        return std::move(controller_);
    }

private:
    // A declared parameter for a reference at `p`.
    int parameterRef(const std::string& name, const Where& p, const What& who) const {
        // Works on the half-built controller, since readParameter fills the list and the index
        // together.
        const int index = controller_->parameterIndex(name);
        // Callers use the result as a vector subscript, so this depends on fail not returning.
        if (index < 0) fail(p, fmt::format("{} names parameter \"{}\", which is not declared", who.str(), name));
        return index;
    }
    // Does no range check; the index must come from parameterRef.
    const AnimParameter& parameter(int index) const {
        return controller_->parameters_[static_cast<std::size_t>(index)];
    }

    // Curves, root motion terms and state speeds come through here. An int parameter is refused,
    // not converted.
    int floatParameterRef(const std::string& name, const Where& p, const What& who) const {
        const int index = parameterRef(name, p, who);
        const AnimParameter& param = parameter(index);
        if (param.type != AnimParameterType::Float)
            fail(p, fmt::format("{} names parameter \"{}\", which is {} {}, not a float", who.str(), name,
                                param.type == AnimParameterType::Int ? "an" : "a", animParameterTypeName(param.type)));
        return index;
    }

    // ---- parts

    void readParameter(const json& j, const Where& p) {
        requireObject(j, p, "a parameter");
        AnimParameter param;
        param.name = requireString(j, p, "name", "a parameter");
        const auto what = whatOf([&] { return fmt::format("parameter \"{}\"", param.name); });
        checkFields(j, p, what, {"name", "type", "default"});
        const std::string type = requireString(j, p, "type", what);
        if (type == "float")
            param.type = AnimParameterType::Float;
        else if (type == "int")
            param.type = AnimParameterType::Int;
        else if (type == "bool")
            param.type = AnimParameterType::Bool;
        else if (type == "trigger")
            param.type = AnimParameterType::Trigger;
        else
            fail(child(p, "type"), fmt::format("{} has unknown type \"{}\" (float, int, bool or trigger)", what.str(), type));
        // The type has to be settled before the default can be read. With no default given, a
        // float starts at 0 and a bool at false.
        switch (param.type) {
            case AnimParameterType::Float: param.defaultFloat = optionalNumber(j, p, "default", 0.0f, what); break;
            case AnimParameterType::Int:
                if (const json* d = optionalField(j, p, "default", json::value_t::number_integer, what))
                    param.defaultInt = integer(*d, child(p, "default"), whatOf([&] { return what.str() + " default"; }));
                break;
            case AnimParameterType::Bool: param.defaultBool = optionalBool(j, p, "default", false, what); break;
            case AnimParameterType::Trigger:
                if (j.contains("default"))
                    fail(child(p, "default"), what.str() + " is a trigger: it starts unset and takes no default");
                break;
        }
        AnimatorController& c = *controller_;
        // The size before the push is the position the parameter is about to take, so the third
        // one gets index 2. For a name already present emplace inserts nothing and reports false,
        // which is how duplicates show. This has to come before the move below, which empties
        // param.
        if (!c.parameterIndex_.emplace(param.name, static_cast<int>(c.parameters_.size())).second)
            fail(child(p, "name"), fmt::format("duplicate parameter \"{}\"", param.name));
        c.parameters_.push_back(std::move(param));
    }

    void readClip(const json& j, const Where& p) {
        requireObject(j, p, "a clip");
        AnimClip clip;
        clip.name = requireString(j, p, "name", "a clip");
        const auto what = whatOf([&] { return fmt::format("clip \"{}\"", clip.name); });
        checkFields(j, p, what, {"name", "length", "frameRate", "loop", "pose", "events", "curves", "rootMotion"});
        clip.length = requireNumber(j, p, "length", what);
        if (clip.length < 0.0f) fail(child(p, "length"), fmt::format("{} has a negative length", what.str()));
        clip.frameRate = optionalNumber(j, p, "frameRate", 30.0f, what);
        if (clip.frameRate <= 0.0f) fail(child(p, "frameRate"), fmt::format("{} needs a frame rate above 0", what.str()));
        clip.loop = optionalBool(j, p, "loop", false, what);
        // A length of 0 is accepted for a clip that does not loop, such as one held pose; looping
        // needs some time to go round.
        if (clip.loop && clip.length <= 0.0f)
            fail(child(p, "length"), fmt::format("{} loops, so it needs a length above 0", what.str()));
        const json* pose = optionalField(j, p, "pose", json::value_t::string, what);
        // A clip "walk" that names no pose uses the pose "walk".
        clip.pose = pose ? pose->get<std::string>() : clip.name;

        clip.events.reserve(controllerListLength(j, "events"));
        // Events are read after the length, because readEvent checks each time against it.
        forEach(j, p, "events", false, what, [&](const json& e, const Where& ep, std::size_t) {
            clip.events.push_back(readEvent(e, ep, clip));
        });
        // Events may be listed in any order in the document. The sort is stable, so events at the
        // same time stay in the order written: times 0.5, 0.2, 0.5 become 0.2 followed by the two
        // at 0.5 in their original order.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });

        clip.curves.reserve(controllerListLength(j, "curves"));
        forEach(j, p, "curves", false, what, [&](const json& e, const Where& cp, std::size_t) {
            clip.curves.push_back(readCurve(e, cp, what));
        });

        if (const json* rm = optionalField(j, p, "rootMotion", json::value_t::object, what)) {
            const Where rp = child(p, "rootMotion");
            const auto rwhat = whatOf([&] { return what.str() + " root motion"; });
            checkFields(*rm, rp, rwhat, {"velocity", "perParameter"});
            if (const json* v = optionalField(*rm, rp, "velocity", json::value_t::array, rwhat))
                clip.rootMotion.velocity = vector3(*v, child(rp, "velocity"), whatOf([&] { return rwhat.str() + " velocity"; }));
            if (const json* per = optionalField(*rm, rp, "perParameter", json::value_t::object, rwhat)) {
                const Where pp = child(rp, "perParameter");
                for (const auto& member : per->items()) {
                    const std::string_view name = member.key;  // a plain name: lambdas below take it
                    const json& v = member.value;
                    // Members starting with an underscore are passed over unchecked, so a
                    // parameter named "_lean" could not be given a term here.
                    if (name.starts_with('_')) continue;
                    RootMotion::Term term;
                    term.parameter = name;
                    // The index stays valid for the controller's life, as no parameter is added
                    // once the clips are being read.
                    term.parameterIndex = floatParameterRef(std::string(name), child(pp, name), rwhat);
                    term.velocity = vector3(v, child(pp, name), whatOf([&] { return fmt::format("{} for \"{}\"", rwhat.str(), name); }));
                    clip.rootMotion.perParameter.push_back(std::move(term));
                }
            }
        }

        AnimatorController& c = *controller_;
        // Same scheme as for parameters: the index is the position the push below gives, and the
        // name is used before the clip is moved away.
        if (!c.clipIndex_.emplace(clip.name, static_cast<int>(c.clips_.size())).second)
            fail(child(p, "name"), fmt::format("duplicate clip \"{}\"", clip.name));
        c.clips_.push_back(std::move(clip));
    }

    // Gets the clip while it is still being built, and uses just its name and length, which are
    // set by then.
    AnimEvent readEvent(const json& j, const Where& p, const AnimClip& clip) const {
        const auto owner = whatOf([&] { return fmt::format("an event of clip \"{}\"", clip.name); });
        requireObject(j, p, owner);
        AnimEvent e;
        e.function = requireString(j, p, "function", owner);
        const auto what = whatOf([&] { return fmt::format("event \"{}\" of clip \"{}\"", e.function, clip.name); });
        checkFields(j, p, what, {"time", "function", "int", "float", "string", "bool"});
        e.time = requireNumber(j, p, "time", what);
        // Both ends count as inside: in a clip of 1.2 s an event at 1.2 passes and one at 1.3
        // fails. In a clip of length 0 the one time allowed is 0.
        if (e.time < 0.0f || e.time > clip.length)
            fail(child(p, "time"),
                 fmt::format("{} at {} s lies outside the clip (0 to {} s)", what.str(), e.time, clip.length));
        // The argument's type follows from which of the four fields is present. Each one found
        // overwrites e.argument and is counted, so an event with both "int" and "bool" reaches 2
        // and is refused below; with none, the argument keeps its initial value.
        int arguments = 0;
        if (const json* a = optionalField(j, p, "int", json::value_t::number_integer, what)) {
            e.argument = integer(*a, child(p, "int"), whatOf([&] { return what.str() + " argument"; }));
            ++arguments;
        }
        if (const json* a = optionalField(j, p, "float", json::value_t::number_float, what)) {
            e.argument = number(*a, child(p, "float"), whatOf([&] { return what.str() + " argument"; }));
            ++arguments;
        }
        if (const json* a = optionalField(j, p, "string", json::value_t::string, what)) {
            e.argument = a->get<std::string>();
            ++arguments;
        }
        if (const json* a = optionalField(j, p, "bool", json::value_t::boolean, what)) {
            e.argument = a->get<bool>();
            ++arguments;
        }
        if (arguments > 1) fail(p, fmt::format("{} has {} arguments; an event takes at most one", what.str(), arguments));
        return e;
    }

    AnimCurve readCurve(const json& j, const Where& p, const What& clipWhat) const {
        const auto owner = whatOf([&] { return "a curve of " + clipWhat.str(); });
        requireObject(j, p, owner);
        AnimCurve curve;
        curve.parameter = requireString(j, p, "parameter", owner);
        const auto what = whatOf([&] { return fmt::format("the \"{}\" curve of {}", curve.parameter, clipWhat.str()); });
        checkFields(j, p, what, {"parameter", "keys"});
        curve.parameterIndex = floatParameterRef(curve.parameter, child(p, "parameter"), what);
        const json& keys = requireField(j, p, "keys", json::value_t::array, what);
        const Where kp = child(p, "keys");
        // AnimCurve::evaluate gives 0 for an empty curve, so without this check a forgotten key
        // list would quietly read as 0.
        if (keys.empty()) fail(kp, what.str() + " has no keys");
        curve.keys.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const json& k = keys[i];
            const Where ip = child(kp, i);
            // The array and size tests come first, so k[0] and k[1] are looked at only when both
            // exist.
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                fail(ip, fmt::format("{}: key {} must be [time, value]", what.str(), i));
            const float t = number(k[0], ip, whatOf([&] { return what.str() + " key time"; }));
            const float v = number(k[1], ip, whatOf([&] { return what.str() + " key value"; }));
            // AnimCurve::evaluate searches the keys by halves and needs them in time order. Equal
            // times pass, as they make a step: 0, 0.5, 0.5 is accepted, while 0, 0.5, 0.4 fails at
            // key 2. Unlike events, keys are not sorted for the document.
            if (!curve.keys.empty() && t < curve.keys.back().first)
                fail(ip, fmt::format("{}: key {} at {} s comes before the key ahead of it", what.str(), i, t));
            curve.keys.emplace_back(t, v);
        }
        return curve;
    }

    void readState(const json& j, const Where& p) {
        requireObject(j, p, "a state");
        AnimState state;
        state.name = requireString(j, p, "name", "a state");
        const auto what = whatOf([&] { return fmt::format("state \"{}\"", state.name); });
        checkFields(j, p, what, {"name", "clip", "speed", "speedParameter", "tags"});
        // readTransition takes "*" as any state before it looks at names, so a state called that
        // could not be left by name.
        if (state.name == "*") fail(child(p, "name"), "\"*\" stands for any state and cannot name one");
        const std::string clip = requireString(j, p, "clip", what);
        state.clip = controller_->clipIndex(clip);
        if (state.clip < 0)
            fail(child(p, "clip"), fmt::format("{} plays clip \"{}\", which is not declared", what.str(), clip));
        state.speed = optionalNumber(j, p, "speed", 1.0f, what);
        // Zero is allowed, so a state may stand still.
        if (state.speed < 0.0f) fail(child(p, "speed"), fmt::format("{} has a negative speed", what.str()));
        if (const json* sp = optionalField(j, p, "speedParameter", json::value_t::string, what)) {
            const auto name = sp->get<std::string>();
            // An empty name counts as no speed parameter and leaves the field at its initial
            // value, instead of failing as undeclared.
            if (!name.empty())
                state.speedParameter = floatParameterRef(name, child(p, "speedParameter"), whatOf([&] { return what.str() + " speed"; }));
        }
        if (const json* tags = optionalField(j, p, "tags", json::value_t::array, what)) {
            state.tags.reserve(tags->size());
            for (std::size_t i = 0; i < tags->size(); ++i) {
                if (!(*tags)[i].is_string())
                    fail(child(child(p, "tags"), i), fmt::format("{}: tags must be strings", what.str()));
                state.tags.push_back((*tags)[i].get<std::string>());
            }
        }
        AnimatorController& c = *controller_;
        // The state goes in with no transitions; readTransition adds them later through this same
        // index.
        if (!c.stateIndex_.emplace(state.name, static_cast<int>(c.states_.size())).second)
            fail(child(p, "name"), fmt::format("duplicate state \"{}\"", state.name));
        c.states_.push_back(std::move(state));
    }

    void readTransition(const json& j, const Where& p, std::size_t index) {
        // Until both end names are read, the transition's place in the list is all that an error
        // message can point to.
        const auto owner = whatOf([&] { return fmt::format("transition {}", index); });
        requireObject(j, p, owner);
        checkFields(j, p, owner, {"from", "to", "conditions", "exitTime", "canTransitionToSelf"});
        AnimatorController& c = *controller_;
        AnimTransition t;
        const std::string from = requireString(j, p, "from", owner);
        const std::string to = requireString(j, p, "to", owner);
        const auto what = whatOf([&] { return fmt::format("the transition from \"{}\" to \"{}\"", from, to); });
        // For "*", t.from keeps its initial value. The checks further down take a negative t.from
        // to mean any state, so that initial value has to stay negative.
        if (from != "*") {
            t.from = c.stateIndex(from);
            if (t.from < 0) fail(child(p, "from"), fmt::format("{} leaves a state that is not declared", what.str()));
        }
        // "*" is refused as a target without a check of its own: no state can bear that name, so
        // the lookup gives -1.
        t.to = c.stateIndex(to);
        if (t.to < 0) fail(child(p, "to"), fmt::format("{} goes to a state that is not declared", what.str()));

        t.conditions.reserve(controllerListLength(j, "conditions"));
        forEach(j, p, "conditions", false, what, [&](const json& e, const Where& cp, std::size_t) {
            t.conditions.push_back(readCondition(e, cp, what));
        });
        if (const json* e = optionalField(j, p, "exitTime", json::value_t::number_float, what)) {
            t.exitTime = number(*e, child(p, "exitTime"), whatOf([&] { return what.str() + " exit time"; }));
            // There is no upper limit. The value is optional, so a transition without an exit time
            // differs from one with an exit time of 0.
            if (*t.exitTime < 0.0f) fail(child(p, "exitTime"), fmt::format("{} has a negative exit time", what.str()));
        }
        if (const json* self = optionalField(j, p, "canTransitionToSelf", json::value_t::boolean, what)) {
            // The field is refused for a named source even when it is false. A transition that
            // names the same state at both ends is still accepted.
            if (t.from >= 0)
                fail(child(p, "canTransitionToSelf"),
                     fmt::format("{}: canTransitionToSelf applies to any-state (\"*\") transitions only", what.str()));
            t.canTransitionToSelf = self->get<bool>();
        }
        // An exit time does not count as a condition here, so an any-state transition with nothing
        // else is refused too.
        if (t.from < 0 && t.conditions.empty())
            fail(p, fmt::format("{} has no conditions; an any-state transition would fire every frame", what.str()));

        // The position is taken before the push and filed under the source, in document order.
        // Given idle to walk, "*" to hit and idle to run, idle's list holds 0 and 2 and anyState_
        // holds 1. Positions, unlike pointers, stay valid when transitions_ grows.
        const int at = static_cast<int>(c.transitions_.size());
        if (t.from < 0)
            c.anyState_.push_back(at);
        else
            c.states_[static_cast<std::size_t>(t.from)].transitions.push_back(at);
        c.transitions_.push_back(std::move(t));
    }

    AnimCondition readCondition(const json& j, const Where& p, const What& transition) const {
        const auto owner = whatOf([&] { return "a condition of " + transition.str(); });
        requireObject(j, p, owner);
        checkFields(j, p, owner, {"parameter", "mode", "threshold"});
        AnimCondition cond;
        cond.parameter = requireString(j, p, "parameter", owner);
        cond.parameterIndex = parameterRef(cond.parameter, child(p, "parameter"), owner);
        // The reference holds because the parameter list is finished before transitions are read.
        const AnimParameter& param = parameter(cond.parameterIndex);
        // Int and float parameters share the numeric modes, so the condition notes which of the
        // two it compares.
        cond.intParameter = param.type == AnimParameterType::Int;
        const std::string mode = requireString(j, p, "mode", owner);
        static const std::pair<const char*, AnimConditionMode> kModes[] = {
            {"if", AnimConditionMode::If},           {"ifNot", AnimConditionMode::IfNot},
            {"greater", AnimConditionMode::Greater}, {"less", AnimConditionMode::Less},
            {"equals", AnimConditionMode::Equals},   {"notEqual", AnimConditionMode::NotEqual}};
        // The match is exact, with case: "ifNot" is found, "IfNot" is not.
        const auto found =
            std::find_if(std::begin(kModes), std::end(kModes), [&](const auto& m) { return mode == m.first; });
        if (found == std::end(kModes))
            fail(child(p, "mode"),
                 fmt::format("{} has unknown mode \"{}\" (if, ifNot, greater, less, equals or notEqual)", owner.str(), mode));
        cond.mode = found->second;
        const bool logical = cond.mode == AnimConditionMode::If || cond.mode == AnimConditionMode::IfNot;
        const bool flag = param.type == AnimParameterType::Bool || param.type == AnimParameterType::Trigger;
        // Bools and triggers go with if and ifNot, numbers with the four comparisons; the two
        // flags must agree. "greater" on a bool gives false against true and fails, and so does
        // "if" on a float, the other way round.
        if (logical != flag)
            fail(child(p, "mode"), fmt::format("{}: mode \"{}\" does not suit the {} parameter \"{}\" (use {})", owner.str(),
                                               mode, animParameterTypeName(param.type), param.name,
                                               flag ? "if or ifNot" : "greater, less, equals or notEqual"));
        if (logical) {
            // A stray threshold is refused, not ignored, while the comparisons cannot do without
            // one.
            if (j.contains("threshold"))
                fail(child(p, "threshold"), fmt::format("{}: mode \"{}\" takes no threshold", owner.str(), mode));
        } else {
            cond.threshold = requireNumber(j, p, "threshold", owner);
        }
        return cond;
    }

    std::shared_ptr<AnimatorController> controller_;
};

// ---------------------------------------------------------------- AnimatorController

std::shared_ptr<const AnimatorController> AnimatorController::parse(std::string_view text, std::string_view source) {
    // Each document gets a reader of its own, so nothing carries over from one parse to the next.
    return ControllerReader(text, source).read();
}

namespace {
// Built at the first call, which the language makes thread-safe, and shared by load, clearCache
// and assetNames.
AssetCache<AnimatorController>& cache() {
    static AssetCache<AnimatorController> c("animation/", &AnimatorController::parse);
    return c;
}
}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::load(std::string_view name) { return cache().load(name); }

// Controllers already handed out live on through their holders' shared pointers.
void AnimatorController::clearCache() { cache().clear(); }

std::vector<std::string> AnimatorController::assetNames(const AssetCatalog& catalog) {
    return cache().names(catalog);
}

namespace {
template <class Map>
int indexIn(const Map& map, std::string_view name) {
    // -1 stands for not found; callers test for a negative result before using it as a subscript.
    auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}
}  // namespace

int AnimatorController::parameterIndex(std::string_view name) const {
    // A controller has a handful of parameters, asked for by name every frame: going through them
    // costs less than hashing the name. The first of a name wins, as in the index.
    constexpr std::size_t kFew = 16;
    // Up to 16 parameters are scanned and from 17 on the index is asked. Names are unique once
    // read, so both ways give the same answer.
    if (parameters_.size() > kFew) return indexIn(parameterIndex_, name);
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        const std::string& known = parameters_[i].name;
        // The cheap tests on size and first character come before the full comparison. The
        // emptiness test has to precede name[0], which is undefined for an empty string_view.
        if (known.size() == name.size() && !name.empty() && known[0] == name[0] && known == name)
            return static_cast<int>(i);
    }
    // The loop above skips an empty name, so a parameter declared with one is looked for
    // separately.
    if (name.empty())
        for (std::size_t i = 0; i < parameters_.size(); ++i)
            if (parameters_[i].name.empty()) return static_cast<int>(i);
    return -1;
}
int AnimatorController::stateIndex(std::string_view name) const { return indexIn(stateIndex_, name); }
int AnimatorController::clipIndex(std::string_view name) const { return indexIn(clipIndex_, name); }

// Null when the name is unknown. The pointer leads into states_, so a caller must keep the
// controller alive while using it; findClip works the same way with clips_.
const AnimState* AnimatorController::findState(std::string_view name) const {
    const int i = stateIndex(name);
    return i < 0 ? nullptr : &states_[static_cast<std::size_t>(i)];
}

const AnimClip* AnimatorController::findClip(std::string_view name) const {
    const int i = clipIndex(name);
    return i < 0 ? nullptr : &clips_[static_cast<std::size_t>(i)];
}

std::vector<AnimEventUse> AnimatorController::eventUses() const {
    std::vector<AnimEventUse> out;
    // Gives one entry for each event, repeats included: clips in document order and, within a
    // clip, events by time, as readClip sorted them.
    for (const AnimClip& clip : clips_)
        for (const AnimEvent& e : clip.events) out.push_back({clip.name, e.time, e.function, argTypeOf(e.argument)});
    return out;
}

}  // namespace engine
