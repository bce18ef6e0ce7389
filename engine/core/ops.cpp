/*
 * Turns operation names into calls on components. An event list walks its bindings in order; each
 * binding picks a component of its target by looking the name up in that component's operation
 * table, checks the argument's type, then has the component make the call. A binding that finds no
 * match is logged, and the walk goes on to the next one.
 */
#include "engine/core/ops.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

const char* argTypeName(ArgType type) {
    switch (type) {
        case ArgType::None: return "nothing";
        case ArgType::Int: return "an int";
        case ArgType::Float: return "a float";
        case ArgType::String: return "a string";
        case ArgType::Bool: return "a bool";
        case ArgType::Object: return "an object";
    }
    return "nothing";
}

// The cases follow the order of alternatives in Arg, so reordering that variant means changing
// these numbers too.
ArgType argTypeOf(const Arg& arg) {
    switch (arg.index()) {
        case 1: return ArgType::Int;
        case 2: return ArgType::Float;
        case 3: return ArgType::String;
        case 4: return ArgType::Bool;
        case 5: return ArgType::Object;
        default: return ArgType::None;
    }
}

std::string describeArg(const Arg& arg) {
    switch (argTypeOf(arg)) {
        case ArgType::None: return "nothing";
        case ArgType::Int: return fmt::format("the int {}", std::get<int>(arg));
        case ArgType::Float: return fmt::format("the float {}", std::get<float>(arg));
        case ArgType::String: return fmt::format("the string \"{}\"", std::get<std::string>(arg));
        case ArgType::Bool: return std::get<bool>(arg) ? "the bool true" : "the bool false";
        case ArgType::Object: {
            const auto* o = std::get<Ref<GameObject>>(arg).get();
            return o ? fmt::format("the object \"{}\"", o->name()) : "a missing object";
        }
    }
    return "nothing";
}

// An int 3 fits a float operation, whose wrapper converts it to 3.0f; a float never fits an int
// operation.
bool argFits(ArgType wanted, const Arg& given) {
    const ArgType g = argTypeOf(given);
    return g == wanted || (wanted == ArgType::Float && g == ArgType::Int);
}

// emplace keeps the first entry when a name is listed twice. The base table is only pointed to, so
// it must outlive this one.
OpTable::OpTable(std::initializer_list<Op> ops, const OpTable* base) : base_(base) {
    for (const Op& o : ops) ops_.emplace(o.name, o);
}

// The class's own entry is found before its base's, so a derived class can replace an inherited
// operation.
const Op* OpTable::find(std::string_view name) const {
    if (auto it = ops_.find(name); it != ops_.end()) return &it->second;
    return base_ ? base_->find(name) : nullptr;
}

std::vector<std::string> OpTable::names() const {
    std::vector<std::string> out = base_ ? base_->names() : std::vector<std::string>{};
    for (const auto& [name, o] : ops_) out.push_back(name);
    return out;
}

Binding::Resolved Binding::resolve() const {
    Resolved r;
    GameObject* o = target.get();
    if (!o) {
        r.error = fmt::format("binding of \"{}\" has no target object", operation);
        return r;
    }
    for (const auto& c : o->components()) {
        if (c->destroying()) continue;
        if (!component.empty() && c->typeName() != component) continue;
        if (const Op* found = c->operations().find(operation)) {
            // The first live component that has the operation settles the result: on a type
            // mismatch the search ends, even if a later component would accept the argument.
            if (!argFits(found->type, arg)) {
                r.error = fmt::format("{}.{} on \"{}\" takes {} but the binding gives {}", c->typeName(), operation,
                                      o->name(), argTypeName(found->type), describeArg(arg));
                return r;
            }
            r.component = c.get();
            r.op = found;
            return r;
        }
    }
    r.error = component.empty()
                  ? fmt::format("no component of \"{}\" has an operation \"{}\"", o->name(), operation)
                  : fmt::format("\"{}\" has no {} with an operation \"{}\"", o->name(), component, operation);
    return r;
}

bool Binding::invoke() const {
    const Resolved r = resolve();
    if (!r.error.empty()) {
        Debug::logError(r.error);
        return false;
    }
    return r.component->callOperation(operation, arg);
}

void EventList::add(GameObject* target, std::string component, std::string operation, Arg arg) {
    own().push_back(Binding{Ref<GameObject>(target), std::move(component), std::move(operation), std::move(arg)});
}

const std::vector<Binding>& EventList::bindings() const {
    static const std::vector<Binding> none;
    return bindings_ ? *bindings_ : none;
}

// Call this before every write: it creates the list on first use and copies it when another holder
// shares it.
std::vector<Binding>& EventList::own() {
    if (!bindings_)
        bindings_ = std::make_shared<std::vector<Binding>>();
    else if (bindings_.use_count() > 1)
        bindings_ = std::make_shared<std::vector<Binding>>(*bindings_);
    return *bindings_;
}

void EventList::invoke() const {
    // This extra reference raises the use count, so an add made by a called operation goes to a
    // copy and the vector being walked stays put; clear only drops the list's own reference.
    const std::shared_ptr<const std::vector<Binding>> walked = bindings_;
    if (!walked) return;
    for (const Binding& b : *walked) b.invoke();
}

}  // namespace engine
