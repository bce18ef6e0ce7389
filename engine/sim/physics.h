#pragma once
// Physics, a small layer of our own: sphere, box and capsule colliders; kinematic and simple
// dynamic bodies (velocity, gravity, forces, drag); solid contacts that push bodies apart by
// position and take away the velocity into the contact; triggers with enter, stay and exit; ray,
// overlap and box queries. There is no friction, bounce, spin from contacts or sleeping.
//
// The world's PhysicsSystem steps after each fixedUpdate pass:
//   1. bodies move: kinematic ones to their movePosition target, dynamic ones by forces, gravity,
//      drag and velocity;
//   2. the colliders' overlapping pairs are found, and solid pairs are pushed apart;
//   3. contact and trigger events are delivered, after every pair of the step is known, from a
//      list made before the first handler runs (so a handler may destroy or deactivate objects).
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/sim/collision.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

class Rigidbody;

// A layer mask with every layer; a collider matches a mask when bit `layer` of it is set.
inline constexpr int kAllLayers = -1;

enum class QueryTriggers { Ignore, Collide };

// A collider's shape is placed by its object's transform: `center` is an offset in the object's
// local space, the rotation is the object's world rotation and its scale applies. Colliders that
// share a rigidbody never meet each other. A collider takes part while it is active and enabled
// and its destroy has not been asked.
class Collider : public Component {
public:
    Collider();

    bool isTrigger = false;
    vec3 center{0.0f};

    // The shape's bounding box in world space, as the transform stands now.
    Bounds bounds() const {
        shapeNow();
        return bounds_;
    }
    // The Rigidbody on this object or its nearest parent that has one; null for a static collider.
    // Found once and kept while the world's hierarchy stays as it was.
    Rigidbody* attachedRigidbody() const;
    int layer() const { return gameObject().layer(); }
    // The shape in world space, as the transform stands now.
    collision::Shape worldShape() const { return shapeNow(); }
    // Unique for the life of the program.
    std::uint64_t id() const { return id_; }

    // Joins the world's physics. A derived class that overrides it calls this one.
    void awake() override;
    // Ends its trigger overlaps at once (see PhysicsSystem) and forgets its contacts. A derived
    // class that overrides it calls this one.
    void onDisable() override;

protected:
    friend class PhysicsSystem;
    // The shape in world space as the transform stands now, kept here until the next call; its
    // bounding box is kept beside it.
    virtual const collision::Shape& shapeNow() const = 0;
    const Bounds& keptBounds() const { return bounds_; }
    // A derived class's own settings that shape it, as bits.
    using ShapeInputs = std::array<std::uint32_t, 8>;
    // The world shape worked out last, while the transform has not moved since and the settings
    // are the same bits; else null.
    const collision::Shape* keptShape(const ShapeInputs& inputs) const;
    const collision::Shape& keepShape(const ShapeInputs& inputs, const collision::Shape& shape) const;

private:
    std::uint64_t id_;
    mutable ShapeInputs shapeInputs_{};
    mutable collision::Shape shape_;
    mutable Bounds bounds_;
    mutable std::uint64_t shapeVersion_ = 0;
    mutable bool shapeKept_ = false;
    mutable Rigidbody* body_ = nullptr;
    mutable std::uint64_t bodyVersion_ = ~std::uint64_t{0};  // the hierarchy version body_ was found in
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
protected:
    const collision::Shape& shapeNow() const override;
};

class BoxCollider : public Collider {
public:
    vec3 size{1.0f};  // full edge lengths in local space
protected:
    const collision::Shape& shapeNow() const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;   // scaled by the larger of the two scale axes across the capsule
    float height = 2.0f;   // end to end, caps included; never less than twice the radius
    int direction = 1;     // the local axis it lies along: 0 = x, 1 = y, 2 = z
protected:
    const collision::Shape& shapeNow() const override;
};

enum class ForceMode {
    Force,           // newtons: mass matters, spread over the step
    Acceleration,    // metres per second squared, mass ignored
    Impulse,         // newton seconds: mass matters, all at once
    VelocityChange,  // metres per second, all at once, mass ignored
};

enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
// True when every flag of `flags` is set in `c`.
constexpr bool hasAll(RigidbodyConstraints c, RigidbodyConstraints flags) { return (c & flags) == flags; }

// A body that physics moves. Its colliders are the ones on its object and on children that have
// no nearer Rigidbody. A dynamic body moves by its velocity, gravity and forces, and contacts push
// it; a kinematic body moves only when code moves it (movePosition or its transform), pushes
// dynamic bodies and is never pushed. A body takes part while it is active and enabled.
class Rigidbody : public Component {
public:
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1.0f;            // kilograms; anything below 1e-6 counts as 1e-6
    float drag = 0.0f;            // per second: velocity shrinks by 1 / (1 + drag * dt) a step
    float angularDrag = 0.05f;
    vec3 velocity{0.0f};          // metres per second, world space
    vec3 angularVelocity{0.0f};   // radians per second about world axes
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    // Applied at the next physics step, then forgotten. Does nothing on a kinematic body.
    void addForce(vec3 force, ForceMode mode = ForceMode::Force);
    // Puts the body there at the next physics step (before it integrates); for a kinematic body
    // the move counts as its velocity in contacts.
    void movePosition(vec3 position);
    void moveRotation(quat rotation);

    vec3 position() const { return transform().position(); }
    bool freezeRotation() const { return hasAll(constraints, RigidbodyConstraints::FreezeRotation); }
    void setFreezeRotation(bool freeze);

    // Joins the world's physics. A derived class that overrides it calls this one.
    void awake() override;

private:
    friend class PhysicsSystem;
    vec3 force_{0.0f};
    vec3 acceleration_{0.0f};
    vec3 impulse_{0.0f};
    vec3 velocityChange_{0.0f};
    std::optional<vec3> moveTarget_;
    std::optional<quat> rotationTarget_;
    vec3 lastStepPosition_{0.0f};  // where the previous step left it
    long lastStep_ = -1;           // the step that did
    int stepIndex_ = -1;           // its place among the bodies of step `indexedStep_`
    long indexedStep_ = -1;
};

// What a solid contact tells each side about the other.
struct Collision {
    Ref<Collider> collider;      // the other collider
    Ref<GameObject> gameObject;  // its object
    Ref<Rigidbody> rigidbody;    // its body; empty when it is static
    vec3 point{0.0f};            // where they touched
    vec3 normal{0.0f};           // unit, from the other collider towards this side
    vec3 relativeVelocity{0.0f}; // this side's velocity minus the other's, before the contact
};

struct RaycastHit {
    Ref<Collider> collider;
    vec3 point{0.0f};
    vec3 normal{0.0f};  // the surface's outward normal at the point
    float distance = 0.0f;
};

// Contacts and triggers:
// - A pair meets when its shapes overlap. Pairs where both sides are static, or that share a
//   rigidbody, or whose layers ignore each other, never meet.
// - Solid pair (neither is a trigger, at least one side a dynamic body): pushed apart along the
//   contact normal, by mass between two dynamic bodies, all of it onto the dynamic side against a
//   static or kinematic one, and the velocity into the normal is taken away. onCollisionEnter goes
//   to both sides on the step they start touching; they keep touching while they stay within
//   `contactOffset` of each other, so a body resting on the floor reports it once.
// - Trigger pair (one is a trigger, and at least one side has a rigidbody, kinematic or not):
//   onTriggerEnter on the step the overlap begins, onTriggerStay on each later step it lasts,
//   onTriggerExit on the first step it is over.
// - When a collider stops taking part (disabled, its object deactivated, or destroyed) its
//   overlaps end at once: onTriggerExit goes out there and then to the active components of both
//   sides, which leaves out a deactivated or dying side. An object whose destroy has been asked
//   leaves physics at once; the exit then comes at the next step, or when the destroy is carried
//   out, whichever is first.
// - Events go to the active, enabled components of the collider's object and, when the collider
//   sits on a child, of its rigidbody's object; each gets the other collider. A step's events go
//   out in the order: exits, then per pair (in the order the colliders were made) enters and
//   stays, the older collider's side first. An event whose pair has ended since (a handler
//   disabled one side) is dropped.
class PhysicsSystem final : public WorldSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    vec3 gravity{0.0f, -9.81f, 0.0f};
    float contactOffset = 0.01f;  // touching pairs stay in contact within this gap
    int solverIterations = 4;     // passes over the solid pairs each step, before the holding pass

    void fixedStep(World& world, float dt) override;

    // Layers 0..31. Both directions at once; others are ignored.
    void ignoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool getIgnoreLayerCollision(int layer1, int layer2) const;

    // The colliders that take part now, in the order they joined.
    std::vector<Collider*> liveColliders() const;
    long stepCount() const { return steps_; }

    // Used by colliders and bodies.
    void addCollider(Collider& c);
    void addBody(Rigidbody& b);
    void colliderLeaving(Collider& c);

private:
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // lower id first
    struct Pair {
        Ref<Collider> a, b;  // a has the lower id
        bool trigger = false;
        std::uint64_t serial = 0;
    };
    enum class EventKind { CollisionEnter, TriggerEnter, TriggerStay, TriggerExit };
    struct Event {
        EventKind kind;
        Ref<Collider> self, other;  // empty when the sides are the pair's
        PairKey key;
        std::uint64_t serial = 0;
        Collision collision;  // for CollisionEnter
        // A trigger's enter or stay: its sides are those of the pair of `key` and `serial`, which
        // it needs to be delivered at all, so they are taken from there. `selfIsA`: this side is
        // the pair's `a`.
        bool fromPair = false;
        bool selfIsA = false;
    };
    struct Step;  // one step's bodies, colliders and pairs that may meet; kept for the next step

    void integrate(Step& step, float dt);
    void gather(const World& world, Step& step);
    void findPairs(Step& step) const;
    void solve(Step& step) const;
    void settlePairs(Step& step);
    void deliver(World& world, const std::vector<Event>& events);
    void deliverOne(World& world, const Event& e);
    bool layersMeet(int a, int b) const;

    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<Rigidbody>> bodies_;
    using PairMap = std::map<PairKey, Pair>;
    // Pairs come and go every few steps: the nodes of those gone are kept for the next ones.
    PairMap::iterator erasePair(PairMap::iterator it);
    // `key` is not in pairs_.
    PairMap::iterator insertPair(const PairKey& key, const Pair& pair);

    PairMap pairs_;
    std::vector<PairMap::node_type> spareNodes_;
    // Room made as colliders and bodies join, for as many pairs meeting at once as there are
    // colliders, so the steps of a match make none when its fighters first meet.
    void keepRoom();
    std::size_t roomForColliders_ = 0, roomForBodies_ = 0;
    std::unique_ptr<Step> step_;  // its lists keep their room from one step to the next
    std::deque<std::vector<std::shared_ptr<Component>>> snapshots_;  // by depth of delivery; they stay put
    std::size_t deliveryDepth_ = 0;
    std::deque<std::vector<Event>> leaving_;  // the exits of a collider that left, by depth; they stay put
    std::size_t leavingDepth_ = 0;
    std::uint32_t ignoredLayers_[32] = {};
    std::uint64_t nextSerial_ = 1;
    long steps_ = 0;
};

// Queries. They see the colliders that take part now, where their transforms stand now, and leave
// out triggers unless asked. A shape that contains the ray's origin is not hit by it.
namespace physics {

// The nearest hit within `maxDistance` along `direction` (need not be unit length; a zero
// direction hits nothing).
bool raycast(World& world, vec3 origin, vec3 direction, float maxDistance, RaycastHit& hit,
             int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
// Every hit, nearest first.
std::vector<RaycastHit> raycastAll(World& world, vec3 origin, vec3 direction, float maxDistance,
                                   int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
std::vector<Collider*> overlapSphere(World& world, vec3 center, float radius, int layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Ignore);
std::vector<Collider*> overlapBox(World& world, vec3 center, vec3 halfExtents, quat rotation = quat(1, 0, 0, 0),
                                  int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
// The first collider a box meets when swept from `center` along `direction`. Colliders it overlaps
// where it starts are left out. The box advances by half its smallest edge at a time and the first
// touch is then narrowed down by halving, to well under a millimetre.
bool boxCast(World& world, vec3 center, vec3 halfExtents, vec3 direction, quat rotation, float maxDistance,
             RaycastHit& hit, int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
// Whether two colliders overlap as they stand now; then `direction` (unit) and `distance` say how
// to move `a` to separate them. Ignores layers, triggers and bodies.
bool computePenetration(const Collider& a, const Collider& b, vec3& direction, float& distance);

}  // namespace physics
}  // namespace engine
