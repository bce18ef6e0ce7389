#pragma once
// Operations by name. Buttons, clip events, timed calls, messages and scripts reach a component's
// operations by their names, so each component class lists them in one table. An operation takes
// nothing, or one int, float, string, bool or object argument.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class Component;
class GameObject;

using Arg = std::variant<std::monostate, int, float, std::string, bool, Ref<GameObject>>;
enum class ArgType { None, Int, Float, String, Bool, Object };

const char* argTypeName(ArgType type);
ArgType argTypeOf(const Arg& arg);
std::string describeArg(const Arg& arg);
// An operation accepts an argument of its own type; a float operation also takes an int.
bool argFits(ArgType wanted, const Arg& given);

struct Op {
    std::string name;
    ArgType type = ArgType::None;
    std::function<void(Component&, const Arg&)> call;
};

template <class T>
Op op(std::string name, void (T::*f)()) {
    return {std::move(name), ArgType::None, [f](Component& c, const Arg&) { (static_cast<T&>(c).*f)(); }};
}
template <class T>
Op op(std::string name, void (T::*f)(int)) {
    return {std::move(name), ArgType::Int,
            [f](Component& c, const Arg& a) { (static_cast<T&>(c).*f)(std::get<int>(a)); }};
}
template <class T>
Op op(std::string name, void (T::*f)(float)) {
    return {std::move(name), ArgType::Float, [f](Component& c, const Arg& a) {
                const float v = std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a))
                                                               : std::get<float>(a);
                (static_cast<T&>(c).*f)(v);
            }};
}
template <class T>
Op op(std::string name, void (T::*f)(const std::string&)) {
    return {std::move(name), ArgType::String,
            [f](Component& c, const Arg& a) { (static_cast<T&>(c).*f)(std::get<std::string>(a)); }};
}
template <class T>
Op op(std::string name, void (T::*f)(std::string)) {
    return {std::move(name), ArgType::String,
            [f](Component& c, const Arg& a) { (static_cast<T&>(c).*f)(std::get<std::string>(a)); }};
}
template <class T>
Op op(std::string name, void (T::*f)(bool)) {
    return {std::move(name), ArgType::Bool,
            [f](Component& c, const Arg& a) { (static_cast<T&>(c).*f)(std::get<bool>(a)); }};
}
template <class T>
Op op(std::string name, void (T::*f)(GameObject*)) {
    return {std::move(name), ArgType::Object,
            [f](Component& c, const Arg& a) { (static_cast<T&>(c).*f)(std::get<Ref<GameObject>>(a).get()); }};
}

// A class's operations; a derived class names its base's table so it inherits those too.
class OpTable {
public:
    OpTable() = default;
    OpTable(std::initializer_list<Op> ops, const OpTable* base = nullptr);
    const Op* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Op, NameHash, std::equal_to<>> ops_;
    const OpTable* base_ = nullptr;
};

// One entry of an event list: call `operation` on the component named `component` (any component
// of the target that has the operation when empty) of `target`, with a constant argument.
struct Binding {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    Arg arg;

    struct Resolved {
        Component* component = nullptr;
        const Op* op = nullptr;
        std::string error;  // empty when resolved
    };
    Resolved resolve() const;
    // Calls the operation; an unresolved binding is logged as an error and does nothing.
    bool invoke() const;
};

class EventList {
public:
    void add(Binding binding) { own().push_back(std::move(binding)); }
    void add(GameObject* target, std::string component, std::string operation, Arg arg = {});
    void clear() { bindings_.reset(); }
    const std::vector<Binding>& bindings() const;
    bool empty() const { return !bindings_ || bindings_->empty(); }
    // Calls the bindings as they were when it began: one may change the list it belongs to.
    void invoke() const;

private:
    // The list is shared with a running invoke (and with copies of this list); a change made
    // while it is shared goes to a copy of its own, so invoking copies nothing.
    std::vector<Binding>& own();
    std::shared_ptr<std::vector<Binding>> bindings_;
};

// A C++ multicast delegate: subscribers added with `add` are called in order by `invoke`.
template <class... Args>
class Delegate {
public:
    using Handler = std::function<void(Args...)>;
    int add(Handler h) {
        handlers_.push_back({++lastId_, std::move(h)});
        return lastId_;
    }
    void remove(int id) { std::erase_if(handlers_, [id](const auto& e) { return e.first == id; }); }
    void clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    void invoke(Args... args) const {
        const auto copy = handlers_;  // a handler may subscribe or unsubscribe while we call
        for (const auto& [id, h] : copy) h(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

}  // namespace engine
