#pragma once
// Scene objects: a GameObject has a name, a tag, an active flag, a Transform and its components.
// Objects and components are owned by their World; everything else holds them through Ref.
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component_pool.h"
#include "engine/core/math.h"
#include "engine/core/ops.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {

class World;
class GameObject;
class Component;
class Collider;
struct Collision;
class PrefStore;
class Random;
struct Time;

std::string typeNameOf(const std::type_info& type);

namespace detail {
// The frame hooks a component class overrides; the world visits a component only for those.
inline constexpr std::uint8_t kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4;
// The contact hooks a component class overrides: a contact's handlers are asked only of those.
inline constexpr std::uint8_t kHookTriggerEnter = 1, kHookTriggerStay = 2, kHookTriggerExit = 4,
                              kHookCollisionEnter = 8;
// Runs one frame hook of a component whose class is known: what the frame lists keep per item, so
// a walk calls the hook without first reading the component's table of virtual functions.
using HookThunk = void (*)(Component&);
struct HookThunks {
    HookThunk fixedUpdate, update, lateUpdate;
};
template <class T>
constexpr std::uint8_t frameHooksOf();
template <class T>
constexpr std::uint8_t contactHooksOf();
template <class T>
const HookThunks* hookThunksOf();
// `c` as a T, or null when it is none (a dynamic cast, answered from memory for the classes
// already asked about).
template <class T>
T* componentAs(Component* c);
// A small number of its own for each component class, in the order the classes are first made,
// under which the class's frame hooks are kept.
std::uint32_t newComponentKind(const HookThunks* thunks);
const HookThunks* hookThunksOfKind(std::uint32_t kind);
template <class T>
std::uint32_t componentKind() {
    static const std::uint32_t kind = newComponentKind(hookThunksOf<T>());
    return kind;
}
}  // namespace detail

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(vec3 p) { takePosition(p); }
    quat localRotation() const { return localRotation_; }
    void setLocalRotation(quat r) { takeRotation(glm::normalize(r)); }
    vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(vec3 degrees) { takeRotation(quatFromEuler(degrees)); }
    vec3 localScale() const { return localScale_; }
    void setLocalScale(vec3 s) {
        if (sameBits(s, localScale_)) return;
        localScale_ = s;
        changed();
    }

    // World values are derived from the local ones up the parent chain; each is worked out once
    // and kept until this transform or one above it changes.
    vec3 position() const {
        if (!parent_) return localPosition_;
        if (!(stale_ & kStalePosition)) return worldPosition_;
        return positionAfresh();
    }
    void setPosition(vec3 worldPosition);
    quat rotation() const {
        if (!parent_) {
            // Nothing to work out, but a child may keep a value made from this one: marked as kept,
            // the next change goes down to the children.
            stale_ &= static_cast<std::uint8_t>(~kStaleRotation);
            return localRotation_;
        }
        if (!(stale_ & kStaleRotation)) return worldRotation_;
        return rotationAfresh();
    }
    void setRotation(quat worldRotation);
    vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    vec3 lossyScale() const;

    vec3 forward() const { return rotation() * kForward; }
    vec3 right() const { return rotation() * kRight; }
    vec3 up() const { return rotation() * kUp; }

    glm::mat4 localToWorldMatrix() const { return worldMatrix(); }
    glm::mat4 worldToLocalMatrix() const { return inverseWorldMatrix(); }
    vec3 transformPoint(vec3 local) const;
    vec3 inverseTransformPoint(vec3 world) const;
    vec3 transformDirection(vec3 local) const { return rotation() * local; }
    vec3 inverseTransformDirection(vec3 world) const { return glm::inverse(rotation()) * world; }

    void translate(vec3 delta, Space relativeTo = Space::Self);
    void rotate(vec3 eulerDegrees, Space relativeTo = Space::Self);
    // Turns the object so that +z points at `worldPoint`.
    void lookAt(vec3 worldPoint, vec3 worldUp = kUp);
    void lookAt(const Transform& target, vec3 worldUp = kUp) { lookAt(target.position(), worldUp); }

    Transform* parent() const { return parent_; }
    Transform* root();
    // Keeps the world position, rotation and scale when `worldPositionStays`; a parent inside this
    // object's own subtree is refused (logged).
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A descendant by name, or by a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;

    // Goes up whenever the world placement this transform has kept goes stale (it or a parent
    // moved, turned, was scaled or re-parented). A value worked out from the kept world values
    // holds while it stays the same; see placementKept.
    std::uint64_t placementVersion() const { return placementVersion_; }
    // Whether any world value is kept now: only then does placementVersion move on the next change.
    bool placementKept() const { return stale_ != kStaleAll; }

private:
    friend class World;
    // Marks the kept world values of this transform and everything below it as stale. While a
    // transform is wholly stale so is everything below it, so the walk stops there.
    void changed() {
        if (stale_ != kStaleAll) markStale();
    }
    // A local value set to the very bits it holds changes nothing, so what is kept stays.
    template <class V>
    static bool sameBits(const V& a, const V& b) {
        return std::memcmp(&a, &b, sizeof(V)) == 0;
    }
    void takeRotation(quat r) {
        if (sameBits(r, localRotation_)) return;
        localRotation_ = r;
        changed();
    }
    void takePosition(vec3 p) {
        if (sameBits(p, localPosition_)) return;
        localPosition_ = p;
        changed();
    }
    void markStale();
    // The world position or rotation worked out from the parent's, and kept.
    vec3 positionAfresh() const;
    quat rotationAfresh() const;
    const glm::mat4& worldMatrix() const;
    const glm::mat4& inverseWorldMatrix() const;

    static constexpr std::uint8_t kStaleMatrix = 1, kStaleInverse = 2, kStaleRotation = 4, kStaleScale = 8,
                                  kStalePosition = 16, kStaleAll = 31;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    vec3 localPosition_{0.0f};
    quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    vec3 localScale_{1.0f};
    // The kept world values, and which of them are stale.
    mutable std::uint8_t stale_ = kStaleAll;
    std::uint64_t placementVersion_ = 0;
    mutable quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable vec3 worldScale_{1.0f};
    mutable vec3 worldPosition_{0.0f};
    mutable glm::mat4 world_{1.0f};
    mutable glm::mat4 inverse_{1.0f};
};

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return world_; }
    // Rises with each object made in its world: the order "the first one created" means.
    std::uint64_t serial() const { return serial_; }
    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs awake (first time) and onEnable on the components that become active;
    // deactivating runs onDisable and stops their routines. Their timed calls go on.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Added to an active object outside a scene build, the component is awoken and enabled at once.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::allocate_shared<T>(detail::ComponentAllocator<T, detail::frameHooksOf<T>() != 0>{},
                                         std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c), typeid(T), detail::componentKind<T>(), detail::frameHooksOf<T>(),
               detail::contactHooksOf<T>());
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = detail::componentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = detail::componentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        std::vector<T*> all = getComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        collectInChildren<T>(*this, includeInactive, out);
        return out;
    }
    template <class T>
    T* getComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Calls `operation` on every component of this object that has it; returns how many did.
    int sendMessage(std::string_view operation, const Arg& arg = {});

    // True from the moment a destroy is asked until the object is gone.
    bool destroying() const { return destroying_; }
    bool survivesSceneLoads() const { return survives_; }

private:
    friend class World;
    friend class Component;
    void attach(std::shared_ptr<Component> c, const std::type_info& type, std::uint32_t kind, std::uint8_t frameHooks,
                std::uint8_t contactHooks);
    template <class T>
    static void collectInChildren(GameObject& o, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !o.activeInHierarchy()) return;
        for (T* c : o.getComponents<T>()) out.push_back(c);
        for (Transform* child : o.transform_.children()) collectInChildren<T>(child->gameObject(), includeInactive, out);
    }

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set by the world when the object joins it
    bool destroying_ = false;
    bool gone_ = false;  // its destroy has been carried out
    bool survives_ = false;
    bool constructing_ = false;  // created inside a scene build: hooks wait for the build to end
    std::uint64_t serial_ = 0;   // creation order in its world
    Transform transform_;
    std::vector<std::shared_ptr<Component>> components_;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    Component();
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    World& world() const { return object_->world(); }
    const std::string& name() const { return object_->name(); }
    const std::string& typeName() const { return *typeName_; }
    // Rises with each component added in its world.
    std::uint64_t serial() const { return serial_; }
    // The engine's number for the class it was made as (detail::componentKind); every component
    // of a kind is of that very class, so what a class is never has to be asked twice.
    std::uint32_t kind() const { return kind_; }
    // The contact hooks (detail::kHookTrigger*, kHookCollisionEnter) its class overrides.
    std::uint8_t contactHooks() const { return contactHooks_; }

    bool enabled() const { return enabled_; }
    // Enabling an awoken component on an active object runs onEnable; disabling runs onDisable.
    // Routines and timed calls go on either way.
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return live_; }
    bool destroying() const { return destroying_; }

    // Lifecycle hooks. awake: once, when the object is first active in the hierarchy (even if the
    // component is disabled). onEnable: each time it becomes active and enabled. start: once,
    // before its first update. update / lateUpdate: every frame, fixedUpdate: every physics step,
    // while active and enabled. onDisable: when it stops being active and enabled, and before
    // onDestroy. onDestroy: when it is destroyed, if it was ever awoken.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}

    // This class's named operations (none unless a class lists its own).
    virtual const OpTable& operations() const;
    // Calls a named operation of this component; an unknown name or a wrong argument type is
    // logged as an error and returns false.
    bool callOperation(std::string_view operation, const Arg& arg = {});

    // Timed calls of a named operation that takes no argument, in scaled time. They fire while the
    // object is inactive or the component disabled, and die with the component.
    void invoke(const std::string& operation, float delay);
    void invokeRepeating(const std::string& operation, float delay, float rate);
    void cancelInvoke();
    void cancelInvoke(const std::string& operation);
    bool isInvoking() const;
    bool isInvoking(const std::string& operation) const;

    // Starts a routine owned by this component; refused (logged) while the object is inactive.
    RoutineId startCoroutine(Routine routine);
    void stopCoroutine(RoutineId id);
    void stopAllCoroutines();

    template <class T>
    T* getComponent() const {
        return object_->getComponent<T>();
    }
    PrefStore& prefs() const;
    const Time& time() const;
    Random& random() const;

private:
    friend class World;
    friend class GameObject;
    GameObject* object_ = nullptr;
    const std::type_info* type_ = nullptr;  // the class it was made as
    const std::string* typeName_;           // of that class; names are kept once per class
    std::uint64_t serial_ = 0;              // creation order in its world
    std::uint32_t kind_ = 0;                // detail::componentKind of that class
    // What the frame reads of every component it visits comes last, next to the fields of the
    // component's own class that its hook reads.
    bool live_ = false;  // onEnable ran and onDisable has not since
    bool destroying_ = false;
    bool started_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool removed_ = false;         // its destroy has been carried out
    std::uint8_t frameHooks_ = 0;  // detail::kHook* it overrides
    std::uint8_t listed_ = 0;      // the world's frame lists that hold it (World::kList*)
    std::uint8_t contactHooks_ = detail::kHookTriggerEnter | detail::kHookTriggerStay | detail::kHookTriggerExit |
                                 detail::kHookCollisionEnter;  // detail::kHookTrigger* / kHookCollision* it overrides

    template <class T>
    friend T* detail::componentAs(Component* c);
};

namespace detail {
// A hook counts as overridden unless the class is known to inherit Component's own (one it cannot
// see, say a private override, counts as overridden).
template <class T>
constexpr std::uint8_t frameHooksOf() {
    using Hook = void (Component::*)();
    std::uint8_t hooks = 0;
    if (!requires { requires std::same_as<decltype(&T::fixedUpdate), Hook>; }) hooks |= kHookFixedUpdate;
    if (!requires { requires std::same_as<decltype(&T::update), Hook>; }) hooks |= kHookUpdate;
    if (!requires { requires std::same_as<decltype(&T::lateUpdate), Hook>; }) hooks |= kHookLateUpdate;
    return hooks;
}
template <class T>
constexpr std::uint8_t contactHooksOf() {
    using TriggerHook = void (Component::*)(Collider&);
    using CollisionHook = void (Component::*)(const Collision&);
    std::uint8_t hooks = 0;
    if (!requires { requires std::same_as<decltype(&T::onTriggerEnter), TriggerHook>; }) hooks |= kHookTriggerEnter;
    if (!requires { requires std::same_as<decltype(&T::onTriggerStay), TriggerHook>; }) hooks |= kHookTriggerStay;
    if (!requires { requires std::same_as<decltype(&T::onTriggerExit), TriggerHook>; }) hooks |= kHookTriggerExit;
    if (!requires { requires std::same_as<decltype(&T::onCollisionEnter), CollisionHook>; })
        hooks |= kHookCollisionEnter;
    return hooks;
}

// A component made as a T is a T and nothing more derived, so T's own hook is the one it runs;
// one that T keeps out of reach goes through the virtual call.
template <class T>
void runFixedUpdateOf(Component& c) {
    if constexpr (requires(T& t) { t.T::fixedUpdate(); })
        static_cast<T&>(c).T::fixedUpdate();
    else
        c.fixedUpdate();
}
template <class T>
void runUpdateOf(Component& c) {
    if constexpr (requires(T& t) { t.T::update(); })
        static_cast<T&>(c).T::update();
    else
        c.update();
}
template <class T>
void runLateUpdateOf(Component& c) {
    if constexpr (requires(T& t) { t.T::lateUpdate(); })
        static_cast<T&>(c).T::lateUpdate();
    else
        c.lateUpdate();
}
template <class T>
const HookThunks* hookThunksOf() {
    static constexpr HookThunks thunks{&runFixedUpdateOf<T>, &runUpdateOf<T>, &runLateUpdateOf<T>};
    return &thunks;
}

template <class T>
T* componentAs(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
        const std::type_info* made = c->type_;
        if (made == &typeid(T)) return static_cast<T*>(c);
        if constexpr (std::is_final_v<T>) {
            if (made) return nullptr;
        } else if (made) {
            // Whether a class is a T never changes: the first asking per class pays the cast.
            static thread_local std::vector<std::int8_t> known;  // by kind: 0 not yet asked, 1 a T, -1 not
            const std::uint32_t kind = c->kind_;
            if (kind < known.size() && known[kind] != 0) return known[kind] > 0 ? static_cast<T*>(c) : nullptr;
            T* t = dynamic_cast<T*>(c);
            if (kind >= known.size()) known.resize(kind + 1, 0);
            known[kind] = t ? 1 : -1;
            return t;
        }
    }
    return dynamic_cast<T*>(c);
}
}  // namespace detail

// A template object: instantiating it runs `build` on a fresh object (named `name` + "(Clone)")
// and then wakes the new object's components.
struct Prefab {
    std::string name;
    std::function<void(GameObject&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
