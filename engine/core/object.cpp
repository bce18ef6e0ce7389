/*
 * Implements scene objects: a tree of transforms, the objects that own them and the components
 * attached to those. World placements are worked out from the parent when read and kept until a
 * change marks them stale, which is passed on to the children. attach() gives a component its
 * object, kind, hooks and type name before the world hears of it. Operations, timed calls and
 * coroutines are checked here where needed and then handed to the World, which runs them.
 */
#include "engine/core/object.h"

#include <atomic>
#include <map>
#include <mutex>
#include <typeindex>

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

std::string typeNameOf(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler's buffer comes from malloc, so it goes back with free(); after a failure it is
    // null, which free() ignores.
    std::free(demangled);
    // Classes are known by their own name, without their namespace.
    const auto colon = name.rfind("::");
    // Template names stay whole, since their last "::" may sit inside an argument: a::B<c::D>
    // would be cut to "D>".
    if (colon != std::string::npos && name.find('<') == std::string::npos) name = name.substr(colon + 2);
    return name;
}

// ---------------------------------------------------------------- Transform

vec3 Transform::positionAfresh() const {
    // Needs a parent, which is used unchecked. It reads the parent's matrix and not this
    // transform's own, so only the position's stale bit is cleared.
    worldPosition_ = parent_->transformPoint(localPosition_);
    stale_ &= static_cast<std::uint8_t>(~kStalePosition);
    return worldPosition_;
}

void Transform::setPosition(vec3 p) {
    // The parent's inverse matrix takes out its place, rotation and scale: under an unrotated
    // parent at x = 10 with scale 2, world x = 14 is stored as local x = 2.
    takePosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

quat Transform::rotationAfresh() const {
    worldRotation_ = parent_->rotation() * localRotation_;
    stale_ &= static_cast<std::uint8_t>(~kStaleRotation);
    return worldRotation_;
}

void Transform::setRotation(quat r) {
    // The parent's rotation times the stored one gives r back. Normalising keeps rounding errors
    // from building up over many sets.
    takeRotation(glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r));
}

vec3 Transform::lossyScale() const {
    if (!parent_) {
        stale_ &= static_cast<std::uint8_t>(~kStaleScale);  // as in rotation()
        return localScale_;
    }
    if (stale_ & kStaleScale) {
        // Multiplied axis by axis with rotations left out, so below a rotated parent of uneven
        // scale it only approximates the true stretch.
        worldScale_ = parent_->lossyScale() * localScale_;
        stale_ &= static_cast<std::uint8_t>(~kStaleScale);
    }
    return worldScale_;
}

const glm::mat4& Transform::worldMatrix() const {
    if (stale_ & kStaleMatrix) {
        // Scale acts first, then rotation, then translation: with scale 2, no rotation and
        // position x = 5, local x = 1 goes to 7.
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                                glm::scale(glm::mat4(1.0f), localScale_);
        world_ = parent_ ? parent_->worldMatrix() * local : local;
        stale_ &= static_cast<std::uint8_t>(~kStaleMatrix);
    }
    return world_;
}

const glm::mat4& Transform::inverseWorldMatrix() const {
    if (stale_ & kStaleInverse) {
        // The inverse has a stale bit of its own, so a transform that is never asked for it does
        // not pay for it.
        inverse_ = glm::inverse(worldMatrix());
        stale_ &= static_cast<std::uint8_t>(~kStaleInverse);
    }
    return inverse_;
}

// All cached values go stale together, and the children are told because theirs are built from
// this one's.
void Transform::markStale() {
    stale_ = kStaleAll;
    ++placementVersion_;
    for (Transform* child : children_) child->changed();
}

vec3 Transform::transformPoint(vec3 local) const { return vec3(worldMatrix() * vec4(local, 1.0f)); }

vec3 Transform::inverseTransformPoint(vec3 world) const { return vec3(inverseWorldMatrix() * vec4(world, 1.0f)); }

void Transform::translate(vec3 delta, Space relativeTo) {
    // Self turns delta by the world rotation but does not scale it, so a move of length 1 is one
    // world unit under any parent.
    setPosition(position() + (relativeTo == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(vec3 eulerDegrees, Space relativeTo) {
    const quat q = quatFromEuler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (relativeTo == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::lookAt(vec3 worldPoint, vec3 worldUp) {
    const vec3 dir = worldPoint - position();
    // A target at the transform's own position gives no direction; the rotation is kept, where
    // lookRotation() would answer the identity.
    if (glm::length(dir) < 1e-6f) return;
    setRotation(lookRotation(dir, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as a child of itself, which is how setParent() also refuses to put an object
// under itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(*this)) {
        Debug::logError(fmt::format("Cannot parent \"{}\" under its own descendant \"{}\"", owner_.name(),
                                    parent->owner_.name()));
        return;
    }
    // The world placement is read before the tree changes; afterwards it would be worked out from
    // the new parent.
    const vec3 p = position();
    const quat r = rotation();
    const vec3 s = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    changed();
    owner_.world().hierarchyChanged();
    if (worldPositionStays) {
        setPosition(p);
        setRotation(r);
        const vec3 ps = parent_ ? parent_->lossyScale() : vec3(1.0f);
        // Dividing by the parent's scale keeps the world scale: 6 under a parent of 2 becomes 3.
        // On an axis where the parent's scale is 0 the old world scale is stored as it is.
        localScale_ = vec3(ps.x != 0.0f ? s.x / ps.x : s.x, ps.y != 0.0f ? s.y / ps.y : s.y,
                           ps.z != 0.0f ? s.z / ps.z : s.z);
        // localScale_ was written directly, so the change has to be announced here.
        changed();
    }
    owner_.world().refreshActivation(owner_);
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Takes one part of the path per level: "arm/hand" looks for a child "arm" and asks it for "hand".
// Only the first match not being destroyed is followed; a later sibling of the same name is not
// tried.
Transform* Transform::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* c : children_)
        if (c->owner_.name() == head && !c->owner_.destroying())
            return slash == std::string_view::npos ? c : c->find(path.substr(slash + 1));
    return nullptr;
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_.refreshActivation(*this);
}

namespace {
// The classes' frame hooks by kind, read without a lock by the world; kind 0 is none.
constexpr std::size_t kMostComponentClasses = 4096;
std::array<std::atomic<const detail::HookThunks*>, kMostComponentClasses> thunksByKind{};
std::atomic<std::uint32_t> nextKind{1};

struct TypeNames {
    std::mutex mutex;
    std::map<std::type_index, std::unique_ptr<const std::string>> names;  // never let go of
};
const std::string& internedTypeName(const std::type_info& type) {
    // Made once and never deleted, so the name pointers components hold stay good even while the
    // program shuts down.
    static TypeNames* const kept = new TypeNames();
    std::lock_guard lock(kept->mutex);
    auto& name = kept->names[std::type_index(type)];
    if (!name) name = std::make_unique<const std::string>(typeNameOf(type));
    return *name;
}
const std::string kNoTypeName;
}  // namespace

std::uint32_t detail::newComponentKind(const HookThunks* thunks) {
    const std::uint32_t kind = nextKind.fetch_add(1, std::memory_order_relaxed);
    // Kinds from 4096 on are still handed out but have no place in the table, and
    // hookThunksOfKind() answers null for them. The release store pairs with its acquire load, so
    // a reader that sees the pointer also sees what was written behind it before.
    if (kind < kMostComponentClasses) thunksByKind[kind].store(thunks, std::memory_order_release);
    return kind;
}

const detail::HookThunks* detail::hookThunksOfKind(std::uint32_t kind) {
    return kind < kMostComponentClasses ? thunksByKind[kind].load(std::memory_order_acquire) : nullptr;
}

// The shared empty name stands in until attach() sets the real one, so typeName_ is never null.
Component::Component() : typeName_(&kNoTypeName) {}

void GameObject::attach(std::shared_ptr<Component> c, const std::type_info& type, std::uint32_t kind,
                        std::uint8_t frameHooks, std::uint8_t contactHooks) {
    c->object_ = this;
    c->kind_ = kind;
    c->typeName_ = &internedTypeName(type);
    c->frameHooks_ = frameHooks;
    c->contactHooks_ = contactHooks;
    c->type_ = &type;
    // Taken before c is moved from; the component itself stays where it is.
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_.attached(ref);
}

void GameObject::setName(std::string name) { world_.renamed(*this, std::move(name)); }

int GameObject::sendMessage(std::string_view operation, const Arg& arg) {
    // The receivers as they were when the message went out (one may add or remove components),
    // held on the stack for the usual few so an animation event allocates nothing.
    constexpr std::size_t kOnStack = 16;
    const std::size_t count = components_.size();
    std::vector<std::shared_ptr<Component>> spilled;
    std::array<std::shared_ptr<Component>, kOnStack> held;
    std::shared_ptr<Component>* snapshot = held.data();
    // Up to 16 components are held on the stack, 17 or more in a heap copy. Either way the shared
    // pointers keep a component alive until the loop ends, even if a receiver removes it.
    if (count > kOnStack) {
        spilled = components_;
        snapshot = spilled.data();
    } else {
        std::copy(components_.begin(), components_.end(), held.begin());
    }
    int called = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = snapshot[i].get();
        // Skips components an earlier receiver destroyed. Those without the operation are passed
        // over here because callOperation() would log an error for them.
        if (c->destroying() || !c->operations().find(operation)) continue;
        if (c->callOperation(operation, arg)) ++called;
    }
    return called;
}

// ---------------------------------------------------------------- Component

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled)
        world().activateComponent(*this);
    else
        world().deactivateComponent(*this);
}

// A class that does not override this gets one shared empty table, so callers need no null check.
const OpTable& Component::operations() const {
    static const OpTable none;
    return none;
}

bool Component::callOperation(std::string_view operation, const Arg& arg) {
    const Op* op = operations().find(operation);
    if (!op) {
        Debug::logError(fmt::format("{} on \"{}\" has no operation \"{}\"", *typeName_, name(), operation));
        return false;
    }
    // The argument is checked before the world runs the operation; a misfit is logged and answers
    // false, so sendMessage() does not count it.
    if (!argFits(op->type, arg)) {
        Debug::logError(fmt::format("{}.{} on \"{}\" takes {} but was given {}", *typeName_, operation, name(),
                                    argTypeName(op->type), describeArg(arg)));
        return false;
    }
    return world().callOp(*this, *op, arg);
}

void Component::invoke(const std::string& operation, float delay) { world().invoke(*this, operation, delay, -1.0f); }

void Component::invokeRepeating(const std::string& operation, float delay, float rate) {
    world().invoke(*this, operation, delay, rate);
}

// A null name stands for all of this component's pending calls, a pointer for that operation's
// alone.
void Component::cancelInvoke() { world().cancelInvoke(*this, nullptr); }
void Component::cancelInvoke(const std::string& operation) { world().cancelInvoke(*this, &operation); }
bool Component::isInvoking() const { return world().isInvoking(*this, nullptr); }
bool Component::isInvoking(const std::string& operation) const { return world().isInvoking(*this, &operation); }

RoutineId Component::startCoroutine(Routine routine) {
    // object_ is set by attach(), so a component's constructor is too early to start a routine. An
    // answer of 0 means none was started.
    if (!object_->activeInHierarchy() || destroying_) {
        Debug::logWarning(fmt::format("{} on \"{}\" cannot start a routine while its object is inactive",
                                      *typeName_, name()));
        return 0;
    }
    // The weak pointer lets the routine's runner refer to the component without keeping it alive.
    return world().routines().start(std::move(routine), this, weak_from_this());
}

void Component::stopCoroutine(RoutineId id) { world().routines().stop(id); }
void Component::stopAllCoroutines() { world().routines().stopAll(this); }

PrefStore& Component::prefs() const { return world().prefs(); }
const Time& Component::time() const { return world().time(); }
Random& Component::random() const { return world().random(); }

}  // namespace engine
