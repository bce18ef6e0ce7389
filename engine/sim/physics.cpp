#include "engine/sim/physics.h"

#include "engine/sim/physics_sweep.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace engine {
namespace {

bool takesPart(const Component& c) { return c.isActiveAndEnabled() && !c.destroying(); }

bool inMask(int layerMask, int layer) {
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0;
}

std::atomic<std::uint64_t> nextColliderId{1};

vec3 freeAxes(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z) {
    return {hasAll(c, x) ? 0.0f : 1.0f, hasAll(c, y) ? 0.0f : 1.0f, hasAll(c, z) ? 0.0f : 1.0f};
}

// The same bits: the same float operations on them give the same result.
bool sameBits(vec3 a, vec3 b) {
    std::uint32_t x[3], y[3];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2])) == 0;
}
static_assert(sizeof(vec3) == 3 * sizeof(std::uint32_t));

}  // namespace

// ---------------------------------------------------------------- colliders

Collider::Collider() : id_(nextColliderId.fetch_add(1)) {}

Rigidbody* Collider::attachedRigidbody() const {
    const std::uint64_t version = world().hierarchyVersion();
    if (version != bodyVersion_) {
        body_ = gameObject().getComponentInParent<Rigidbody>();
        bodyVersion_ = version;
    }
    return body_;
}

void Collider::awake() { world().system<PhysicsSystem>().addCollider(*this); }

void Collider::onDisable() {
    if (auto* physics = world().findSystem<PhysicsSystem>()) physics->colliderLeaving(*this);
}

const collision::Shape* Collider::keptShape(const ShapeInputs& inputs) const {
    if (!shapeKept_ || shapeVersion_ != transform().placementVersion()) return nullptr;
    // All eight words at once: nearly always they are the same.
    if (std::memcmp(shapeInputs_.data(), inputs.data(), sizeof(ShapeInputs)) != 0) return nullptr;
    return &shape_;
}

const collision::Shape& Collider::keepShape(const ShapeInputs& inputs, const collision::Shape& shape) const {
    // Only a shape worked out from kept world values is told of the next move.
    shapeKept_ = transform().placementKept();
    shapeVersion_ = transform().placementVersion();
    shapeInputs_ = inputs;
    shape_ = shape;
    bounds_ = shape_.bounds();
    return shape_;
}

namespace {
std::uint32_t bitsOf(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
}  // namespace

const collision::Shape& SphereCollider::shapeNow() const {
    const ShapeInputs inputs{bitsOf(center.x), bitsOf(center.y), bitsOf(center.z), bitsOf(radius)};
    if (const collision::Shape* kept = keptShape(inputs)) return *kept;
    const vec3 s = glm::abs(transform().lossyScale());
    return keepShape(inputs,
                     collision::Shape::sphere(transform().transformPoint(center), radius * std::max({s.x, s.y, s.z})));
}

const collision::Shape& BoxCollider::shapeNow() const {
    const ShapeInputs inputs{bitsOf(center.x), bitsOf(center.y), bitsOf(center.z),
                             bitsOf(size.x),   bitsOf(size.y),   bitsOf(size.z)};
    if (const collision::Shape* kept = keptShape(inputs)) return *kept;
    return keepShape(inputs, collision::Shape::box(transform().transformPoint(center),
                                                   glm::abs(size * transform().lossyScale()) * 0.5f,
                                                   transform().rotation()));
}

const collision::Shape& CapsuleCollider::shapeNow() const {
    const ShapeInputs inputs{bitsOf(center.x), bitsOf(center.y), bitsOf(center.z), bitsOf(radius),
                             bitsOf(height),   static_cast<std::uint32_t>(direction)};
    if (const collision::Shape* kept = keptShape(inputs)) return *kept;
    const vec3 s = glm::abs(transform().lossyScale());
    const int axis = std::clamp(direction, 0, 2);
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = radius * across;
    const float half = std::max(0.0f, 0.5f * height * s[axis] - r);
    vec3 local{0.0f};
    local[axis] = 1.0f;
    const vec3 along = transform().rotation() * local;
    const vec3 c = transform().transformPoint(center);
    return keepShape(inputs, collision::Shape::capsule(c - along * half, c + along * half, r));
}

// ---------------------------------------------------------------- bodies

void Rigidbody::addForce(vec3 force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force: force_ += force; break;
        case ForceMode::Acceleration: acceleration_ += force; break;
        case ForceMode::Impulse: impulse_ += force; break;
        case ForceMode::VelocityChange: velocityChange_ += force; break;
    }
}

void Rigidbody::movePosition(vec3 position) { moveTarget_ = position; }

void Rigidbody::moveRotation(quat rotation) { rotationTarget_ = glm::normalize(rotation); }

void Rigidbody::setFreezeRotation(bool freeze) {
    const auto rest = static_cast<unsigned>(constraints) & ~static_cast<unsigned>(RigidbodyConstraints::FreezeRotation);
    constraints = static_cast<RigidbodyConstraints>(rest) |
                  (freeze ? RigidbodyConstraints::FreezeRotation : RigidbodyConstraints::None);
}

void Rigidbody::awake() { world().system<PhysicsSystem>().addBody(*this); }

// ---------------------------------------------------------------- the system

// One step's working set: the bodies and colliders that take part, and the pairs that may meet.
struct PhysicsSystem::Step {
    struct Body {
        Rigidbody* body = nullptr;
        bool dynamic = false;
        float inverseMass = 0.0f;  // 0 for a kinematic body
        vec3 velocity{0.0f};       // a kinematic body's: how fast code moved it
        vec3 motion{0.0f};         // how far it went since the previous step left it
        vec3 shift{0.0f};          // pushes from contacts during this step
        vec3 movable{1.0f};        // 0 on frozen position axes
    };
    struct Part {
        Collider* collider = nullptr;
        // Where it stood before this step's pushes: the collider's own kept shape, which nothing
        // works out again before the step is over (no game code runs inside it).
        const collision::Shape* shape = nullptr;
        Bounds bounds;
        int body = -1;  // index into `bodies`; -1 when static
        bool trigger = false;
        int layer = 0;          // the collider's, as it stood at the gather
        std::uint64_t id = 0;   // the collider's
    };
    struct Candidate {
        std::size_t a = 0, b = 0;  // into `parts`; a has the lower collider id
        bool trigger = false;
        bool penetrated = false;  // solid: overlapped at some pass of this step
        bool near = false;        // solid: within the contact offset when last measured
        collision::Contact first;
        vec3 relativeVelocity{0.0f};
        // The last measure, and the pushes it was made at: while neither body has been pushed
        // since, the shapes stand where they stood and the contact is the same.
        bool measured = false;
        bool measuredNear = false;
        vec3 measuredShiftA{0.0f}, measuredShiftB{0.0f};
        collision::Contact measuredContact;
        // A solid pair's sides as the solver reads them, found once when it starts.
        Body* bodyA = nullptr;
        Body* bodyB = nullptr;
        float inverseMassA = 0.0f, inverseMassB = 0.0f;  // 0 unless dynamic
        bool bothDynamic = false;
    };

    float contactOffset = 0.0f;
    std::vector<Body> bodies;
    std::vector<Part> parts;
    std::vector<Candidate> candidates;
    Body none;  // the static side of a pair
    // Working lists of the step's stages.
    std::vector<float> sweepKeys;   // by part: the low x of its box
    std::vector<std::size_t> order;  // the parts by their low x; kept for the next step, which starts from it
    std::vector<std::size_t> movers;  // the places in `order` of the parts with a body
    std::vector<Candidate*> solids;
    std::vector<std::vector<vec3>> held;
    std::vector<std::pair<PairKey, std::size_t>> meeting;
    std::vector<const Pair*> kept;  // by place in `meeting`: the pair of the step before that goes on
    std::vector<Event> events;

    void clear(float offset) {
        contactOffset = offset;
        bodies.clear();
        parts.clear();
        candidates.clear();
        solids.clear();
        meeting.clear();
        events.clear();
    }

    Body& bodyOf(const Part& p) { return p.body >= 0 ? bodies[static_cast<std::size_t>(p.body)] : none; }
    bool dynamic(const Part& p) const { return p.body >= 0 && bodies[static_cast<std::size_t>(p.body)].dynamic; }
    float inverseMass(const Part& p) { return dynamic(p) ? bodyOf(p).inverseMass : 0.0f; }
    collision::Shape placed(const Part& p) { return p.shape->translated(bodyOf(p).shift); }

    // The exact contact where the bodies stand now, kept as the pair's last measure. Apart from
    // measure(), whose kept answer is nearly always the one asked for and then costs no call.
    [[gnu::noinline]] void remeasure(Candidate& c, collision::Contact& k) {
        const Body& ba = *c.bodyA;
        const Body& bb = *c.bodyB;
        k = collision::Contact{};
        c.near = collision::contact(parts[c.a].shape->translated(ba.shift - bb.shift), *parts[c.b].shape,
                                    contactOffset, k, (ba.motion + ba.shift) - (bb.motion + bb.shift));
        c.measured = true;
        c.measuredNear = c.near;
        c.measuredShiftA = ba.shift;
        c.measuredShiftB = bb.shift;
        c.measuredContact = k;
    }

    // Where the solver finds a solid pair's sides and masses.
    void prepare(Candidate& c) {
        const Part& pa = parts[c.a];
        const Part& pb = parts[c.b];
        c.bodyA = &bodyOf(pa);
        c.bodyB = &bodyOf(pb);
        c.inverseMassA = inverseMass(pa);
        c.inverseMassB = inverseMass(pb);
        c.bothDynamic = dynamic(pa) && dynamic(pb);
    }

    // The pair's contact where the pushes so far have put the bodies; true when they overlap.
    // The pair has been prepared.
    bool measure(Candidate& c, collision::Contact& k) {
        const Body& ba = *c.bodyA;
        const Body& bb = *c.bodyB;
        // Only where a stands from b matters; b stays put and the point moves with it.
        if (c.measured && sameBits(c.measuredShiftA, ba.shift) && sameBits(c.measuredShiftB, bb.shift)) {
            c.near = c.measuredNear;
            k = c.measuredContact;
        } else {
            remeasure(c, k);
        }
        k.point += bb.shift;
        if (!c.near || k.depth <= 0.0f) return false;
        if (!c.penetrated) {
            c.penetrated = true;
            c.first = k;
            c.relativeVelocity = ba.velocity - bb.velocity;
        }
        return true;
    }

    // Pushes an overlapping pair apart by mass, and takes away the velocity into the contact.
    void separate(Candidate& c, bool withVelocity) {
        collision::Contact k;
        if (!measure(c, k)) return;
        Body& ba = *c.bodyA;
        Body& bb = *c.bodyB;
        const float ia = c.inverseMassA, ib = c.inverseMassB;
        if (ia + ib <= 0.0f) return;
        ba.shift += k.normal * (k.depth * ia / (ia + ib)) * ba.movable;
        bb.shift -= k.normal * (k.depth * ib / (ia + ib)) * bb.movable;
        const float closing = glm::dot(ba.velocity - bb.velocity, k.normal);
        if (!withVelocity || closing >= 0.0f) return;
        const float j = -closing / (ia + ib);
        if (ba.dynamic) ba.velocity += k.normal * (j * ia) * ba.movable;
        if (bb.dynamic) bb.velocity -= k.normal * (j * ib) * bb.movable;
    }
};

PhysicsSystem::PhysicsSystem() : step_(std::make_unique<Step>()) {}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::addCollider(Collider& c) {
    colliders_.emplace_back(&c);
    if (colliders_.size() > roomForColliders_) keepRoom();
}

void PhysicsSystem::addBody(Rigidbody& b) {
    bodies_.emplace_back(&b);
    if (bodies_.size() > roomForBodies_) keepRoom();
}

void PhysicsSystem::keepRoom() {
    // Twice what has joined, so a scene's build makes room a few times, not at every collider.
    roomForColliders_ = std::max(roomForColliders_, 2 * colliders_.size());
    roomForBodies_ = std::max(roomForBodies_, 2 * bodies_.size());
    const std::size_t n = roomForColliders_;
    Step& step = *step_;
    step.parts.reserve(n);
    step.order.reserve(n);
    step.sweepKeys.reserve(n);
    step.movers.reserve(n);
    step.candidates.reserve(n);
    step.solids.reserve(n);
    step.meeting.reserve(n);
    step.kept.reserve(n);
    step.events.reserve(2 * n);
    step.bodies.reserve(roomForBodies_);
    // A body is held back by a few walls at a time; more make its list grow.
    constexpr std::size_t kHeldRoom = 8;
    if (step.held.size() < roomForBodies_) step.held.resize(roomForBodies_);
    for (auto& ways : step.held) ways.reserve(kHeldRoom);
    spareNodes_.reserve(n);
    PairMap made;  // its nodes become spare ones, handed to pairs_ as pairs first meet
    while (pairs_.size() + spareNodes_.size() < colliders_.size()) {
        made.emplace(PairKey{0, 0}, Pair{});
        spareNodes_.push_back(made.extract(made.begin()));
    }
    if (leaving_.empty()) leaving_.resize(1);
    leaving_.front().reserve(2 * n);
}

void PhysicsSystem::ignoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return;
    const auto set = [&](int a, int b) {
        if (ignore)
            ignoredLayers_[a] |= 1u << b;
        else
            ignoredLayers_[a] &= ~(1u << b);
    };
    set(layer1, layer2);
    set(layer2, layer1);
}

bool PhysicsSystem::getIgnoreLayerCollision(int layer1, int layer2) const { return !layersMeet(layer1, layer2); }

bool PhysicsSystem::layersMeet(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
    return (ignoredLayers_[a] & (1u << b)) == 0;
}

std::vector<Collider*> PhysicsSystem::liveColliders() const {
    std::vector<Collider*> out;
    out.reserve(colliders_.size());
    for (const auto& ref : colliders_)
        if (Collider* c = ref.get(); c && takesPart(*c)) out.push_back(c);
    return out;
}

void PhysicsSystem::integrate(Step& step, float dt) {
    std::erase_if(bodies_, [](const Ref<Rigidbody>& r) { return r.empty(); });
    for (const auto& ref : bodies_) {
        Rigidbody* const rb = ref.get();
        if (!takesPart(*rb)) continue;
        Transform& t = rb->transform();
        Step::Body body;
        body.body = rb;
        if (rb->moveTarget_) t.setPosition(*rb->moveTarget_);
        if (rb->rotationTarget_) t.setRotation(*rb->rotationTarget_);
        const bool continuing = rb->lastStep_ == steps_ - 1;

        if (!rb->isKinematic) {
            using RC = RigidbodyConstraints;
            body.dynamic = true;
            body.movable = freeAxes(rb->constraints, RC::FreezePositionX, RC::FreezePositionY, RC::FreezePositionZ);
            const float mass = std::max(rb->mass, 1e-6f);
            body.inverseMass = 1.0f / mass;
            const vec3 accel = rb->force_ / mass + rb->acceleration_ + (rb->useGravity ? gravity : vec3(0.0f));
            vec3 v = rb->velocity + accel * dt + rb->impulse_ / mass + rb->velocityChange_;
            v /= 1.0f + std::max(0.0f, rb->drag) * dt;
            v *= body.movable;
            rb->velocity = v;
            body.velocity = v;
            t.setPosition(t.position() + v * dt);

            vec3 w = rb->angularVelocity / (1.0f + std::max(0.0f, rb->angularDrag) * dt);
            w *= freeAxes(rb->constraints, RC::FreezeRotationX, RC::FreezeRotationY, RC::FreezeRotationZ);
            rb->angularVelocity = w;
            if (const float speed = glm::length(w); speed > 1e-9f)
                t.setRotation(glm::angleAxis(speed * dt, w / speed) * t.rotation());
        }
        if (continuing) {
            body.motion = t.position() - rb->lastStepPosition_;
            if (rb->isKinematic) body.velocity = body.motion / dt;
        }
        rb->force_ = rb->acceleration_ = rb->impulse_ = rb->velocityChange_ = vec3(0.0f);
        rb->moveTarget_.reset();
        rb->rotationTarget_.reset();
        rb->stepIndex_ = static_cast<int>(step.bodies.size());
        rb->indexedStep_ = steps_;
        step.bodies.push_back(body);
    }
}

void PhysicsSystem::gather(const World& world, Step& step) {
    // A collider's body holds while the hierarchy is as it was found in; the version is the same
    // for every collider of this world.
    const std::uint64_t hierarchy = world.hierarchyVersion();
    // Colliders gone since are dropped from the list on the way, in one pass.
    std::size_t live = 0;
    const std::size_t count = colliders_.size();
    step.parts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Collider* const c = colliders_[i].get();
        if (!c) continue;
        if (live != i) colliders_[live] = std::move(colliders_[i]);
        ++live;
        if (!takesPart(*c)) continue;
        Step::Part& part = step.parts.emplace_back();
        part.collider = c;
        part.shape = &c->shapeNow();
        part.bounds = c->keptBounds().expanded(contactOffset);
        part.trigger = c->isTrigger;
        part.layer = c->layer();
        part.id = c->id();
        const Rigidbody* rb = c->bodyVersion_ == hierarchy ? c->body_ : c->attachedRigidbody();
        if (rb && rb->indexedStep_ == steps_) part.body = rb->stepIndex_;
    }
    colliders_.erase(colliders_.begin() + static_cast<std::ptrdiff_t>(live), colliders_.end());
}

void PhysicsSystem::findPairs(Step& step) const {
    // Sweep along x over the bounds, keeping only the pairs that can matter.
    const auto& parts = step.parts;
    std::vector<float>& keys = step.sweepKeys;
    keys.resize(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) keys[i] = parts[i].bounds.min.x;
    std::vector<std::size_t>& order = step.order;
    physics_sweep::sortByKey(keys, order);
    const auto low = [&](std::size_t x) { return keys[x]; };
    const auto high = [&](std::size_t x) { return parts[x].bounds.max.x; };
    // Most parts are the ring's: two static ones are never paired.
    const auto moves = [&](std::size_t x) { return parts[x].body >= 0; };
    const auto visit = [&](std::size_t x, std::size_t y) {
        const Step::Part& pi = parts[x];
        const Step::Part& pj = parts[y];
        if (pi.body >= 0 && pi.body == pj.body) return;
        if (!pi.bounds.intersects(pj.bounds)) return;
        if (!layersMeet(pi.layer, pj.layer)) return;
        const bool trigger = pi.trigger || pj.trigger;
        if (!trigger && !step.dynamic(pi) && !step.dynamic(pj)) return;
        const bool iFirst = pi.id < pj.id;
        Step::Candidate& cand = step.candidates.emplace_back();
        cand.trigger = trigger;
        cand.a = iFirst ? x : y;
        cand.b = iFirst ? y : x;
    };
    physics_sweep::sweepPairs(order, low, high, moves, visit, step.movers);
}

void PhysicsSystem::solve(Step& step) const {
    // Several passes over the solid pairs. Pairs of two dynamic bodies go first in a pass, so the
    // static world has the last word.
    std::vector<Step::Candidate*>& solids = step.solids;
    for (Step::Candidate& cand : step.candidates) {
        if (cand.trigger) continue;
        step.prepare(cand);
        if (cand.bothDynamic) solids.push_back(&cand);
    }
    for (Step::Candidate& cand : step.candidates)
        if (!cand.trigger && !cand.bothDynamic) solids.push_back(&cand);
    for (int pass = 0; pass < std::max(1, solverIterations); ++pass)
        for (Step::Candidate* cand : solids) step.separate(*cand, true);

    // Holding: a body the static world holds back (a fighter against the ropes) does not give way
    // to a body pushing it that way; the pusher takes the whole push, and is held in turn, so a row
    // of bodies against a wall settles too. Then the static world has the last word once more.
    std::vector<std::vector<vec3>>& held = step.held;  // the ways each body is pushed back
    if (held.size() < step.bodies.size()) held.resize(step.bodies.size());
    for (std::size_t i = 0; i < step.bodies.size(); ++i) held[i].clear();
    bool anyHeld = false;
    for (Step::Candidate* cand : solids) {
        if (cand->bothDynamic) continue;
        collision::Contact k;
        step.measure(*cand, k);
        if (!cand->near) continue;
        const bool aMoves = step.dynamic(step.parts[cand->a]);
        const int body = aMoves ? step.parts[cand->a].body : step.parts[cand->b].body;
        held[static_cast<std::size_t>(body)].push_back(aMoves ? k.normal : -k.normal);
        anyHeld = true;
    }
    if (!anyHeld) return;
    const auto isHeld = [&](int body, vec3 push) {
        for (const vec3 back : held[static_cast<std::size_t>(body)])
            if (glm::dot(push, back) < -0.3f) return true;
        return false;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (Step::Candidate* cand : solids) {
            if (!cand->bothDynamic) break;
            collision::Contact k;
            if (!step.measure(*cand, k)) continue;
            const int a = step.parts[cand->a].body, b = step.parts[cand->b].body;
            const bool holdA = isHeld(a, k.normal), holdB = isHeld(b, -k.normal);
            if (holdA == holdB) continue;
            const int mover = holdA ? b : a;
            const vec3 away = holdA ? -k.normal : k.normal;
            Step::Body& m = step.bodies[static_cast<std::size_t>(mover)];
            m.shift += away * k.depth * m.movable;
            held[static_cast<std::size_t>(mover)].push_back(away);
        }
    }
    for (Step::Candidate* cand : solids)
        if (!cand->bothDynamic) step.separate(*cand, false);
}

void PhysicsSystem::settlePairs(Step& step) {
    // Which pairs meet now: solids that overlapped this step, or that touched before and are
    // still within the contact offset; triggers that overlap where the bodies ended up. Kept in
    // the order of their keys.
    auto& meeting = step.meeting;
    for (std::size_t i = 0; i < step.candidates.size(); ++i) {
        Step::Candidate& cand = step.candidates[i];
        const Step::Part& pa = step.parts[cand.a];
        const Step::Part& pb = step.parts[cand.b];
        const PairKey key{pa.id, pb.id};
        bool meets = false;
        if (cand.trigger) {
            meets = collision::overlaps(step.placed(pa), step.placed(pb), 0.0f);
        } else if (cand.penetrated) {
            meets = true;
        } else if (cand.near) {
            const auto it = pairs_.find(key);
            meets = it != pairs_.end() && !it->second.trigger;
        }
        if (meets) meeting.emplace_back(key, i);
    }
    std::sort(meeting.begin(), meeting.end());  // by key, then by candidate: the first one of a key leads
    meeting.erase(std::unique(meeting.begin(), meeting.end(),
                              [](const auto& x, const auto& y) { return x.first == y.first; }),
                  meeting.end());

    std::vector<Event>& events = step.events;
    const auto both = [&](EventKind kind, const Pair& p, const PairKey& key) {
        events.push_back({kind, p.a, p.b, key, p.serial, {}});
        events.push_back({kind, p.b, p.a, key, p.serial, {}});
    };
    const auto bothOfPair = [&](EventKind kind, const Pair& p, const PairKey& key) {
        events.push_back({kind, {}, {}, key, p.serial, {}, true, true});
        events.push_back({kind, {}, {}, key, p.serial, {}, true, false});
    };
    // The pairs and the meeting list are both in the order of their keys: one walk matches them.
    // A pair that goes on is noted at its place in the meeting list.
    auto& kept = step.kept;
    kept.assign(meeting.size(), nullptr);
    std::size_t at = 0;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        while (at < meeting.size() && meeting[at].first < it->first) ++at;
        if (at < meeting.size() && meeting[at].first == it->first &&
            step.candidates[meeting[at].second].trigger == it->second.trigger) {
            kept[at] = &it->second;
            ++it;
            continue;
        }
        if (it->second.trigger) both(EventKind::TriggerExit, it->second, it->first);
        it = erasePair(it);
    }
    const auto bodyRef = [&](const Step::Part& p) {
        return p.body >= 0 ? Ref<Rigidbody>(step.bodies[static_cast<std::size_t>(p.body)].body) : Ref<Rigidbody>();
    };
    for (std::size_t m = 0; m < meeting.size(); ++m) {
        const auto& [key, index] = meeting[m];
        const Step::Candidate& cand = step.candidates[index];
        const Step::Part& pa = step.parts[cand.a];
        const Step::Part& pb = step.parts[cand.b];
        if (const Pair* going = kept[m]) {
            if (cand.trigger) bothOfPair(EventKind::TriggerStay, *going, key);
            continue;
        }
        const Pair& p = insertPair(key, Pair{pa.collider, pb.collider, cand.trigger, nextSerial_++})->second;
        if (cand.trigger) {
            bothOfPair(EventKind::TriggerEnter, p, key);
            continue;
        }
        Collider* a = pa.collider;
        Collider* b = pb.collider;
        const collision::Contact& k = cand.first;
        Collision seenByA{b, &b->gameObject(), bodyRef(pb), k.point, k.normal, cand.relativeVelocity};
        Collision seenByB{a, &a->gameObject(), bodyRef(pa), k.point, -k.normal, -cand.relativeVelocity};
        events.push_back({EventKind::CollisionEnter, p.a, p.b, key, p.serial, std::move(seenByA)});
        events.push_back({EventKind::CollisionEnter, p.b, p.a, key, p.serial, std::move(seenByB)});
    }
}

void PhysicsSystem::fixedStep(World& world, float dt) {
    ++steps_;
    Step& step = *step_;
    step.clear(contactOffset);
    integrate(step, dt);
    gather(world, step);
    findPairs(step);
    solve(step);
    for (Step::Body& b : step.bodies) {
        Transform& t = b.body->transform();
        if (b.dynamic) {
            if (b.shift != vec3(0.0f)) t.setPosition(t.position() + b.shift);
            b.body->velocity = b.velocity;
        }
        b.body->lastStepPosition_ = t.position();
        b.body->lastStep_ = steps_;
    }
    // Every pair of the step is settled before the first handler runs.
    settlePairs(step);
    deliver(world, step.events);
    step.events.clear();
}

PhysicsSystem::PairMap::iterator PhysicsSystem::erasePair(PairMap::iterator it) {
    const auto next = std::next(it);
    spareNodes_.push_back(pairs_.extract(it));
    return next;
}

PhysicsSystem::PairMap::iterator PhysicsSystem::insertPair(const PairKey& key, const Pair& pair) {
    if (spareNodes_.empty()) return pairs_.emplace(key, pair).first;
    PairMap::node_type node = std::move(spareNodes_.back());
    spareNodes_.pop_back();
    node.key() = key;
    node.mapped() = pair;
    return pairs_.insert(std::move(node)).position;
}

void PhysicsSystem::colliderLeaving(Collider& c) {
    // A handler of these exits may switch off another collider in turn: each depth keeps a list of
    // its own, kept for the next time.
    if (leavingDepth_ >= leaving_.size()) leaving_.resize(leavingDepth_ + 1);
    std::vector<Event>& events = leaving_[leavingDepth_];
    ++leavingDepth_;
    struct Done {
        std::size_t& depth;
        std::vector<Event>& list;
        ~Done() {
            list.clear();
            --depth;
        }
    } done{leavingDepth_, events};
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.first != c.id() && it->first.second != c.id()) {
            ++it;
            continue;
        }
        const Pair& p = it->second;
        if (p.trigger) {
            events.push_back({EventKind::TriggerExit, p.a, p.b, it->first, p.serial, {}});
            events.push_back({EventKind::TriggerExit, p.b, p.a, it->first, p.serial, {}});
        }
        it = erasePair(it);
    }
    deliver(c.world(), events);
}

void PhysicsSystem::deliver(World& world, const std::vector<Event>& events) {
    for (const Event& e : events) deliverOne(world, e);
}

void PhysicsSystem::deliverOne(World& world, const Event& e) {
    Collider* self = nullptr;
    Collider* other = nullptr;
    if (e.fromPair) {
        // A pair that has ended (or ended and begun again) since would lapse the event below
        // before any handler ran; its sides are the ones it was made with.
        const auto it = pairs_.find(e.key);
        if (it == pairs_.end() || it->second.serial != e.serial) return;
        self = (e.selfIsA ? it->second.a : it->second.b).get();
        other = (e.selfIsA ? it->second.b : it->second.a).get();
    } else {
        self = e.self.get();
        other = e.other.get();
    }
    if (!self || !other) return;
    // Enters and stays lapse once their pair has ended (or ended and begun again).
    const auto current = [&] {
        if (e.kind == EventKind::TriggerExit) return true;
        const auto it = pairs_.find(e.key);
        return it != pairs_.end() && it->second.serial == e.serial;
    };
    GameObject* receivers[2] = {&self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != receivers[0])
        receivers[1] = &rb->gameObject();
    // A handler may add or destroy components, and raise events in turn (a collider it disables
    // ends its overlaps there and then): each depth of delivery walks a copy of its own, kept for
    // the next event.
    if (deliveryDepth_ >= snapshots_.size()) snapshots_.resize(deliveryDepth_ + 1);
    std::vector<std::shared_ptr<Component>>& components = snapshots_[deliveryDepth_];
    ++deliveryDepth_;
    struct Leave {
        std::size_t& depth;
        std::vector<std::shared_ptr<Component>>& copy;
        ~Leave() {
            copy.clear();
            --depth;
        }
    } leave{deliveryDepth_, components};
    // Only components whose class has its own handler for this kind of event are asked: the
    // others' handlers do nothing, so they can neither end the pair nor change anything.
    std::uint8_t hook = detail::kHookCollisionEnter;
    switch (e.kind) {
        case EventKind::CollisionEnter: hook = detail::kHookCollisionEnter; break;
        case EventKind::TriggerEnter: hook = detail::kHookTriggerEnter; break;
        case EventKind::TriggerStay: hook = detail::kHookTriggerStay; break;
        case EventKind::TriggerExit: hook = detail::kHookTriggerExit; break;
    }
    bool live = e.fromPair || current();  // a pair's event was found current just now
    for (GameObject* o : receivers) {
        if (!o) continue;
        components.clear();
        components.reserve(o->components().size());  // one allocation at most, and only the first time
        for (const auto& c : o->components())
            if (c->contactHooks() & hook) components.push_back(c);
        for (const auto& c : components) {
            // Only a handler can end the pair: asked again after each one that ran.
            if (!live) return;
            if (!o->activeInHierarchy() || o->destroying() || !takesPart(*c)) continue;
            switch (e.kind) {
                case EventKind::CollisionEnter:
                    world.guard(*c, "onCollisionEnter", [&] { c->onCollisionEnter(e.collision); });
                    break;
                case EventKind::TriggerEnter:
                    world.guard(*c, "onTriggerEnter", [&] { c->onTriggerEnter(*other); });
                    break;
                case EventKind::TriggerStay:
                    world.guard(*c, "onTriggerStay", [&] { c->onTriggerStay(*other); });
                    break;
                case EventKind::TriggerExit:
                    world.guard(*c, "onTriggerExit", [&] { c->onTriggerExit(*other); });
                    break;
            }
            live = current();
        }
    }
}

// ---------------------------------------------------------------- queries

namespace physics {
namespace {

std::vector<Collider*> candidates(World& world, int layerMask, QueryTriggers triggers) {
    std::vector<Collider*> out = world.system<PhysicsSystem>().liveColliders();
    std::erase_if(out, [&](const Collider* c) {
        return !inMask(layerMask, c->layer()) || (c->isTrigger && triggers == QueryTriggers::Ignore);
    });
    return out;
}

std::vector<Collider*> overlapping(World& world, const collision::Shape& query, int layerMask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    const Bounds qb = query.bounds();
    for (Collider* c : candidates(world, layerMask, triggers)) {
        const collision::Shape s = c->worldShape();
        collision::Contact k;
        if (qb.intersects(s.bounds()) && collision::contact(query, s, 0.0f, k)) out.push_back(c);
    }
    return out;
}

// The stretch of [0, maxDistance] over which bounds `moving`, moved along unit `dir`, meets `fixed`.
bool sweepBounds(const Bounds& moving, const Bounds& fixed, vec3 dir, float maxDistance, float& from, float& to) {
    const vec3 ext = moving.extents(), start = moving.center();
    const vec3 lo = fixed.min - ext, hi = fixed.max + ext;
    from = 0.0f;
    to = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(dir[i]) < 1e-9f) {
            if (start[i] < lo[i] || start[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - start[i]) / dir[i], t2 = (hi[i] - start[i]) / dir[i];
        if (t1 > t2) std::swap(t1, t2);
        from = std::max(from, t1);
        to = std::min(to, t2);
        if (from > to) return false;
    }
    return true;
}

}  // namespace

bool raycast(World& world, vec3 origin, vec3 direction, float maxDistance, RaycastHit& hit, int layerMask,
             QueryTriggers triggers) {
    const std::vector<RaycastHit> all = raycastAll(world, origin, direction, maxDistance, layerMask, triggers);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

std::vector<RaycastHit> raycastAll(World& world, vec3 origin, vec3 direction, float maxDistance, int layerMask,
                                   QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    const float len = glm::length(direction);
    if (len < 1e-9f || !(maxDistance >= 0.0f)) return hits;
    const vec3 dir = direction / len;
    for (Collider* c : candidates(world, layerMask, triggers)) {
        collision::RayHit h;
        if (collision::raycast(c->worldShape(), origin, dir, maxDistance, h))
            hits.push_back({c, h.point, h.normal, h.distance});
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return hits;
}

std::vector<Collider*> overlapSphere(World& world, vec3 center, float radius, int layerMask, QueryTriggers triggers) {
    return overlapping(world, collision::Shape::sphere(center, radius), layerMask, triggers);
}

std::vector<Collider*> overlapBox(World& world, vec3 center, vec3 halfExtents, quat rotation, int layerMask,
                                  QueryTriggers triggers) {
    return overlapping(world, collision::Shape::box(center, glm::abs(halfExtents), rotation), layerMask, triggers);
}

bool boxCast(World& world, vec3 center, vec3 halfExtents, vec3 direction, quat rotation, float maxDistance,
             RaycastHit& hit, int layerMask, QueryTriggers triggers) {
    // Touching by less than this is not a hit, so a box resting on the floor can slide along it.
    constexpr float kSkin = 1e-4f;
    const float len = glm::length(direction);
    if (len < 1e-9f || !(maxDistance >= 0.0f)) return false;
    const vec3 dir = direction / len;
    const vec3 half = glm::abs(halfExtents);
    const collision::Shape start = collision::Shape::box(center, half, rotation);
    const Bounds startBounds = start.bounds();
    const float stride = std::max(std::min({half.x, half.y, half.z}), 1e-3f);

    float best = std::numeric_limits<float>::infinity();
    for (Collider* c : candidates(world, layerMask, triggers)) {
        const collision::Shape s = c->worldShape();
        collision::Contact k;
        const auto overlapsAt = [&](float t) {
            return collision::contact(start.translated(dir * t), s, 0.0f, k) && k.depth > kSkin;
        };
        float from = 0.0f, to = 0.0f;
        if (!sweepBounds(startBounds, s.bounds(), dir, maxDistance, from, to) || from >= best) continue;
        if (overlapsAt(0.0f)) continue;
        // Before `from` the bounds are apart, so the shapes are too.
        float clear = from, touched = -1.0f;
        for (float t = from;; t += stride) {
            const float at = std::min(t, to);
            if (overlapsAt(at)) {
                touched = at;
                break;
            }
            clear = at;
            if (at >= to) break;
        }
        if (touched < 0.0f) continue;
        for (int i = 0; i < 32 && touched - clear > 1e-6f; ++i) {
            const float mid = 0.5f * (clear + touched);
            (overlapsAt(mid) ? touched : clear) = mid;
        }
        if (touched >= best) continue;
        overlapsAt(touched);
        best = touched;
        hit = {c, k.point, k.normal, touched};
    }
    return best <= maxDistance;
}

bool computePenetration(const Collider& a, const Collider& b, vec3& direction, float& distance) {
    collision::Contact k;
    if (!collision::contact(a.worldShape(), b.worldShape(), 0.0f, k)) return false;
    direction = k.normal;
    distance = k.depth;
    return true;
}

}  // namespace physics
}  // namespace engine
