// Colliders, bodies, contacts, triggers and queries. Each physics step here is one frame of exactly
// the fixed step (0.02 s), so a test can count steps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/sim/physics.h"
#include "tests/support/world_fixture.h"

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::Collision;
using engine::Component;
using engine::ForceMode;
using engine::GameObject;
using engine::PhysicsSystem;
using engine::QueryTriggers;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::SphereCollider;
using engine::vec3;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using testing_support::WorldTest;
using testing_support::expectNear;

namespace {

constexpr float kStep = 0.02f;

// What a test asks for; built into an object with one collider.
struct ShapeSpec {
    char kind = 's';  // sphere, box, capsule
    vec3 position{0.0f};
    vec3 euler{0.0f};
    vec3 scale{1.0f};
    float radius = 0.5f;
    vec3 size{1.0f};
    float height = 2.0f;
    int direction = 1;

    ShapeSpec rotated(vec3 degrees) const {
        ShapeSpec s = *this;
        s.euler = degrees;
        return s;
    }
    ShapeSpec scaled(vec3 by) const {
        ShapeSpec s = *this;
        s.scale = by;
        return s;
    }
};
ShapeSpec sphereAt(vec3 p, float r = 0.5f) { return {'s', p, {}, vec3(1.0f), r}; }
ShapeSpec boxAt(vec3 p, vec3 size = vec3(1.0f)) { return {'b', p, {}, vec3(1.0f), 0.5f, size}; }
ShapeSpec capsuleAt(vec3 p, float r = 0.5f, float h = 2.0f, int direction = 1) {
    return {'c', p, {}, vec3(1.0f), r, vec3(1.0f), h, direction};
}

// What a ContactRecorder heard; kept by the test, so it outlives the recorder's object.
struct ContactLog {
    std::vector<std::string> events;  // "<hook>:<other object>"
    std::vector<Collision> collisions;
    std::function<void(Collider&)> whenEntered;
    std::function<void(Collider&)> whenExited;
    std::function<void(Collider&)> whenStayed;
    std::function<void(const Collision&)> whenCollided;

    // The events with runs of the same one folded: "stay:Ball x14".
    std::vector<std::string> runs() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < events.size();) {
            std::size_t j = i;
            while (j < events.size() && events[j] == events[i]) ++j;
            out.push_back(j - i > 1 ? events[i] + " x" + std::to_string(j - i) : events[i]);
            i = j;
        }
        return out;
    }
};

class ContactRecorder : public Component {
public:
    std::shared_ptr<ContactLog> log = std::make_shared<ContactLog>();

    void onTriggerEnter(Collider& other) override {
        note("enter", other);
        if (log->whenEntered) log->whenEntered(other);
    }
    void onTriggerStay(Collider& other) override {
        note("stay", other);
        if (log->whenStayed) log->whenStayed(other);
    }
    void onTriggerExit(Collider& other) override {
        note("exit", other);
        if (log->whenExited) log->whenExited(other);
    }
    void onCollisionEnter(const Collision& c) override {
        note("collide", *c.collider);
        log->collisions.push_back(c);
        if (log->whenCollided) log->whenCollided(c);
    }

private:
    void note(const char* hook, Collider& other) { log->events.push_back(std::string(hook) + ":" + other.name()); }
};

// Walks its body towards a point every step, by velocity or by moving the transform directly (as
// root motion or a script would).
class Walker : public Component {
public:
    vec3 target{0.0f};
    float speed = 3.0f;
    bool byTransform = false;
    void fixedUpdate() override {
        vec3 to = target - transform().position();
        to.y = 0.0f;
        const vec3 dir = glm::length(to) > 1e-4f ? glm::normalize(to) : vec3(0.0f);
        if (byTransform)
            transform().setPosition(transform().position() + dir * speed * kStep);
        else
            getComponent<Rigidbody>()->velocity = dir * speed;
    }
};

class PhysicsTest : public WorldTest {
protected:
    void steps(int n = 1) {
        for (int i = 0; i < n; ++i) world->tick(kStep);
    }
    PhysicsSystem& physics() { return world->system<PhysicsSystem>(); }

    Collider* make(const std::string& name, const ShapeSpec& s) {
        GameObject* o = world->createObject(name);
        o->transform().setPosition(s.position);
        o->transform().setEulerAngles(s.euler);
        o->transform().setLocalScale(s.scale);
        switch (s.kind) {
            case 'b': {
                auto* b = o->addComponent<BoxCollider>();
                b->size = s.size;
                return b;
            }
            case 'c': {
                auto* c = o->addComponent<CapsuleCollider>();
                c->radius = s.radius;
                c->height = s.height;
                c->direction = s.direction;
                return c;
            }
            default: {
                auto* sp = o->addComponent<SphereCollider>();
                sp->radius = s.radius;
                return sp;
            }
        }
    }
    Rigidbody* body(Collider* c, bool kinematic = false, bool gravity = false) {
        auto* rb = c->gameObject().addComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }
    std::shared_ptr<ContactLog> recorder(GameObject* o) { return o->addComponent<ContactRecorder>()->log; }
    std::shared_ptr<ContactLog> recorder(Collider* c) { return recorder(&c->gameObject()); }
    // A fighter: an upright dynamic capsule that does not fall or tip over.
    Rigidbody* fighter(const std::string& name, vec3 at, float radius = 0.4f) {
        Rigidbody* rb = body(make(name, capsuleAt(at, radius, 1.8f)));
        rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
        return rb;
    }
    static float x(const Collider* c) { return c->transform().position().x; }
};

// ---------------------------------------------------------------- shape pairs

struct PairCase {
    const char* name;
    ShapeSpec a, b;
    bool overlaps;
    std::optional<vec3> normal = std::nullopt;  // the way to push a out of b
    float depth = -1.0f;         // checked when not negative
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class ShapePairs : public PhysicsTest, public testing::WithParamInterface<PairCase> {};

TEST_P(ShapePairs, OverlapNormalAndDepthAgreeBothWays) {
    const PairCase& c = GetParam();
    Collider* a = make("a", c.a);
    Collider* b = make("b", c.b);
    vec3 n{0.0f}, back{0.0f};
    float depth = 0.0f, backDepth = 0.0f;
    ASSERT_EQ(engine::physics::computePenetration(*a, *b, n, depth), c.overlaps);
    ASSERT_EQ(engine::physics::computePenetration(*b, *a, back, backDepth), c.overlaps);
    if (!c.overlaps) return;
    EXPECT_GT(depth, 0.0f);
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    expectNear(back, -n);
    EXPECT_NEAR(backDepth, depth, 1e-4f);
    if (c.normal) {
        expectNear(n, *c.normal);
    }
    if (c.depth >= 0.0f) {
        EXPECT_NEAR(depth, c.depth, 1e-3f);
    }
}

const float kDiag = 0.70710678f;  // half the diagonal of a unit square

INSTANTIATE_TEST_SUITE_P(
    Physics, ShapePairs,
    testing::Values(
        PairCase{"SphereSphereOverlap", sphereAt({0, 0, 0}), sphereAt({0.9f, 0, 0}), true, vec3(-1, 0, 0), 0.1f},
        PairCase{"SphereSphereApart", sphereAt({0, 0, 0}), sphereAt({1.1f, 0, 0}), false},
        PairCase{"SphereScaledByItsObject", sphereAt({0, 0, 0}).scaled(vec3(2.0f)), sphereAt({1.4f, 0, 0}), true,
                 vec3(-1, 0, 0), 0.1f},
        PairCase{"SphereBesideCapsuleBody", sphereAt({0.9f, 0.4f, 0}), capsuleAt({0, 0, 0}), true, vec3(1, 0, 0),
                 0.1f},
        PairCase{"SphereOnCapsuleCap", sphereAt({0, 1.4f, 0}), capsuleAt({0, 0, 0}), true, vec3(0, 1, 0), 0.1f},
        PairCase{"SphereBeyondCapsuleCap", sphereAt({0, 1.6f, 0}), capsuleAt({0, 0, 0}), false},
        PairCase{"SphereAtEndOfCapsuleAlongZ", sphereAt({0, 0, 1.4f}), capsuleAt({0, 0, 0}, 0.5f, 2.0f, 2), true,
                 vec3(0, 0, 1), 0.1f},
        PairCase{"SphereAcrossCapsuleAlongZ", sphereAt({0, 1.4f, 0}), capsuleAt({0, 0, 0}, 0.5f, 2.0f, 2), false},
        PairCase{"CapsulesCrossing", capsuleAt({0, 0, 0}), capsuleAt({0, 0, 0.9f}, 0.5f, 3.0f, 0), true,
                 vec3(0, 0, -1), 0.1f},
        PairCase{"CapsulesSideBySideApart", capsuleAt({0, 0, 0}), capsuleAt({1.05f, 0.5f, 0}), false},
        PairCase{"CapsulesSideBySideTouching", capsuleAt({0, 0, 0}), capsuleAt({0.95f, 0.5f, 0}), true,
                 vec3(-1, 0, 0), 0.05f},
        PairCase{"SphereOnBoxFace", sphereAt({1.4f, 0, 0}), boxAt({0, 0, 0}, vec3(2.0f)), true, vec3(1, 0, 0), 0.1f},
        PairCase{"SphereOffBoxCorner", sphereAt({1.4f, 1.4f, 0}), boxAt({0, 0, 0}, vec3(2.0f)), false},
        PairCase{"SphereInsideBox", sphereAt({0.8f, 0.1f, 0}), boxAt({0, 0, 0}, vec3(2.0f)), true, vec3(1, 0, 0),
                 0.7f},
        PairCase{"SphereReachesCornerOfTurnedBox", sphereAt({1.8f, 0, 0}),
                 boxAt({0, 0, 0}, vec3(2.0f)).rotated({0, 45, 0}), true, vec3(1, 0, 0), 0.5f - (1.8f - 2 * kDiag)},
        PairCase{"SphereNearCornerOfUnturnedBox", sphereAt({1.8f, 0, 0}), boxAt({0, 0, 0}, vec3(2.0f)), false},
        PairCase{"SphereOffFaceOfTurnedBox", sphereAt({1.2f, 0, 1.2f}),
                 boxAt({0, 0, 0}, vec3(2.0f)).rotated({0, 45, 0}), false},
        PairCase{"SphereOnCornerOfUnturnedBox", sphereAt({1.2f, 0, 1.2f}), boxAt({0, 0, 0}, vec3(2.0f)), true},
        PairCase{"SphereOnStretchedBox", sphereAt({1.8f, 0, 0}), boxAt({0, 0, 0}).scaled({3, 1, 1}), true,
                 vec3(1, 0, 0), 0.2f},
        PairCase{"CapsuleAgainstWall", capsuleAt({0.45f, 1, 0}), boxAt({1, 1, 0}, {0.2f, 2, 4}), true, vec3(-1, 0, 0),
                 0.05f},
        PairCase{"CapsuleClearOfWall", capsuleAt({0.35f, 1, 0}), boxAt({1, 1, 0}, {0.2f, 2, 4}), false},
        PairCase{"LyingCapsuleOverDiamond", capsuleAt({0.3f, 1.75f, 0}, 0.4f, 3.0f, 0),
                 boxAt({0, 0, 0}, vec3(2.0f)).rotated({0, 0, 45}), true, vec3(0, 1, 0), 0.4f - (1.75f - 2 * kDiag)},
        PairCase{"LyingCapsuleOverSquare", capsuleAt({0.3f, 1.75f, 0}, 0.4f, 3.0f, 0), boxAt({0, 0, 0}, vec3(2.0f)),
                 false},
        PairCase{"BoxesFaceToFace", boxAt({0.9f, 0, 0}), boxAt({0, 0, 0}), true, vec3(1, 0, 0), 0.1f},
        PairCase{"BoxesApart", boxAt({1.05f, 0, 0}), boxAt({0, 0, 0}), false},
        PairCase{"TurnedBoxCornerInFace", boxAt({1.15f, 0, 0}).rotated({0, 45, 0}), boxAt({0, 0, 0}), true,
                 vec3(1, 0, 0), 0.5f - (1.15f - kDiag)},
        PairCase{"UnturnedBoxesApart", boxAt({1.15f, 0, 0}), boxAt({0, 0, 0}), false},
        // Edges crossing at right angles: only the axis across both edges tells them apart.
        PairCase{"EdgesCrossingApart", boxAt({0, 0, 0}).rotated({0, 0, 45}),
                 boxAt({0, 2 * kDiag + 0.05f, 0}).rotated({45, 0, 0}), false},
        PairCase{"EdgesCrossingOverlap", boxAt({0, 0, 0}).rotated({0, 0, 45}),
                 boxAt({0, 2 * kDiag - 0.05f, 0}).rotated({45, 0, 0}), true, vec3(0, -1, 0), 0.05f}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsTest, BoundsFollowRotationScaleAndDirection) {
    const engine::Bounds turned = make("turned", boxAt({1, 0, 0}, {2, 1, 2}).rotated({0, 45, 0}))->bounds();
    expectNear(turned.min, {1 - 2 * kDiag, -0.5f, -2 * kDiag});
    expectNear(turned.max, {1 + 2 * kDiag, 0.5f, 2 * kDiag});
    const engine::Bounds lying = make("lying", capsuleAt({0, 1, 0}, 0.25f, 3.0f, 0))->bounds();
    expectNear(lying.min, {-1.5f, 0.75f, -0.25f});
    expectNear(lying.max, {1.5f, 1.25f, 0.25f});
    Collider* offset = make("offset", sphereAt({0, 0, 0}).scaled(vec3(2.0f)));
    offset->center = {0, 1, 0};
    expectNear(offset->bounds().center(), {0, 2, 0});
    expectNear(offset->bounds().extents(), vec3(1.0f));
}

// A collider's world shape is kept between reads: after any move up its chain or any change of
// its own settings it must be exactly what a collider made just now works out.
struct ShapeChange {
    const char* what;
    std::function<void(GameObject& parent, GameObject& other, Collider& c)> change;
};

void copySettings(const Collider& from, Collider& to) {
    to.center = from.center;
    if (auto* b = dynamic_cast<const BoxCollider*>(&from)) static_cast<BoxCollider&>(to).size = b->size;
    if (auto* sp = dynamic_cast<const SphereCollider*>(&from)) static_cast<SphereCollider&>(to).radius = sp->radius;
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&from)) {
        auto& t = static_cast<CapsuleCollider&>(to);
        t.radius = cap->radius;
        t.height = cap->height;
        t.direction = cap->direction;
    }
}

Collider* freshTwin(const Collider& c) {
    GameObject& o = c.gameObject();
    Collider* twin = nullptr;
    if (dynamic_cast<const BoxCollider*>(&c)) twin = o.addComponent<BoxCollider>();
    if (dynamic_cast<const SphereCollider*>(&c)) twin = o.addComponent<SphereCollider>();
    if (dynamic_cast<const CapsuleCollider*>(&c)) twin = o.addComponent<CapsuleCollider>();
    copySettings(c, *twin);
    return twin;
}

void expectSameShape(const engine::collision::Shape& a, const engine::collision::Shape& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.center, b.center);
    EXPECT_EQ(a.radius, b.radius);
    EXPECT_EQ(a.p0, b.p0);
    EXPECT_EQ(a.p1, b.p1);
    EXPECT_EQ(a.axes, b.axes);
    EXPECT_EQ(a.halfExtents, b.halfExtents);
}

TEST_F(PhysicsTest, AKeptWorldShapeFollowsEveryMoveAndSetting) {
    const std::vector<ShapeChange> changes{
        {"parent moved", [](GameObject& p, GameObject&, Collider&) { p.transform().setPosition({3, 1, -2}); }},
        {"parent turned", [](GameObject& p, GameObject&, Collider&) { p.transform().setEulerAngles({0, 30, 10}); }},
        {"parent scaled", [](GameObject& p, GameObject&, Collider&) { p.transform().setLocalScale({2, 1, 3}); }},
        {"moved itself",
         [](GameObject&, GameObject&, Collider& c) { c.transform().setLocalPosition({0.5f, 0, 0}); }},
        {"given another parent",
         [](GameObject&, GameObject& other, Collider& c) { c.transform().setParent(&other.transform(), false); }},
        {"centre changed", [](GameObject&, GameObject&, Collider& c) { c.center = {0, 0.25f, 0}; }},
        {"size changed",
         [](GameObject&, GameObject&, Collider& c) {
             if (auto* b = dynamic_cast<BoxCollider*>(&c)) b->size = {3, 2, 1};
             if (auto* sp = dynamic_cast<SphereCollider*>(&c)) sp->radius = 1.5f;
             if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) cap->height = 4.0f;
         }},
        {"lying along another axis",
         [](GameObject&, GameObject&, Collider& c) {
             if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) cap->direction = 2;
             if (auto* sp = dynamic_cast<SphereCollider*>(&c)) sp->radius = 0.75f;
             if (auto* b = dynamic_cast<BoxCollider*>(&c)) b->size = {1, 1, 4};
         }},
    };
    for (const ShapeSpec& spec : {boxAt({1, 0, 0}, {2, 1, 2}), sphereAt({0, 1, 0}), capsuleAt({0, 1, 0}, 0.25f, 3.0f, 0)}) {
        for (const ShapeChange& change : changes) {
            SCOPED_TRACE(std::string(1, spec.kind) + ": " + change.what);
            GameObject* parent = world->createObject("Parent");
            GameObject* other = world->createObject("Other");
            other->transform().setPosition({-1, 2, 0.5f});
            other->transform().setEulerAngles({15, 0, 0});
            Collider* c = make("Child", spec);
            c->transform().setParent(&parent->transform());
            c->worldShape();  // kept from here on
            change.change(*parent, *other, *c);
            // The box is kept beside the shape: asked first, it must not be the one from before.
            const engine::Bounds box = c->bounds(), freshBox = freshTwin(*c)->bounds();
            EXPECT_EQ(box.min, freshBox.min);
            EXPECT_EQ(box.max, freshBox.max);
            expectSameShape(c->worldShape(), freshTwin(*c)->worldShape());
            world->destroy(parent);
            world->destroy(other);
            world->destroy(&c->gameObject());
            world->runFrames(1);
        }
    }
}

// ---------------------------------------------------------------- triggers

class TriggerTest : public PhysicsTest {
protected:
    // A static trigger zone 2 m wide at the origin and a kinematic ball of radius 0.5 far to its left.
    void SetUp() override {
        zone = make("Zone", boxAt({0, 0, 0}, vec3(2.0f)));
        zone->isTrigger = true;
        ball = make("Ball", sphereAt({-3, 0, 0}));
        ballBody = body(ball, true);
        zoneLog = recorder(zone);
        ballLog = recorder(ball);
    }
    // Moves the ball 0.2 m to the right a step.
    void roll(int n) {
        for (int i = 0; i < n; ++i) {
            ballBody->movePosition(ball->transform().position() + vec3(0.2f, 0, 0));
            steps();
        }
    }
    Collider* zone = nullptr;
    Collider* ball = nullptr;
    Rigidbody* ballBody = nullptr;
    std::shared_ptr<ContactLog> zoneLog;
    std::shared_ptr<ContactLog> ballLog;
};

TEST_F(TriggerTest, EnterOnTheFirstStepStayWhileInsideExitOnTheFirstStepOut) {
    roll(7);  // x = -1.6: not yet in
    EXPECT_THAT(zoneLog->events, IsEmpty());
    roll(1);  // x = -1.4
    EXPECT_THAT(zoneLog->events, ElementsAre("enter:Ball"));
    EXPECT_THAT(ballLog->events, ElementsAre("enter:Zone"));
    roll(14);  // up to x = 1.4, still in
    EXPECT_THAT(zoneLog->runs(), ElementsAre("enter:Ball", "stay:Ball x14"));
    roll(1);  // x = 1.6
    EXPECT_THAT(zoneLog->runs(), ElementsAre("enter:Ball", "stay:Ball x14", "exit:Ball"));
    EXPECT_THAT(ballLog->runs(), ElementsAre("enter:Zone", "stay:Zone x14", "exit:Zone"));
    roll(5);
    EXPECT_EQ(zoneLog->events.size(), 16u);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

TEST_F(TriggerTest, ATriggerNeedsARigidbodyOnOneSide) {
    world->destroy(ballBody);
    ball->transform().setPosition({-1, 0, 0});  // half way into the zone
    steps(3);
    EXPECT_THAT(zoneLog->events, IsEmpty());

    // The body may be on the trigger's side instead, and dynamic.
    Rigidbody* zoneBody = body(zone);
    steps();
    EXPECT_THAT(zoneLog->events, ElementsAre("enter:Ball"));
    EXPECT_THAT(ballLog->events, ElementsAre("enter:Zone"));
    // A trigger does not push: neither side moved.
    EXPECT_FLOAT_EQ(x(zone), 0.0f);
    EXPECT_FLOAT_EQ(x(ball), -1.0f);

    // Taking the only body away ends the overlap.
    world->destroy(zoneBody);
    steps();
    EXPECT_THAT(zoneLog->runs(), ElementsAre("enter:Ball", "exit:Ball"));
}

TEST_F(TriggerTest, EventsReachTheBodysObjectWhenTheColliderIsOnAChild) {
    GameObject* hand = world->createObject("Hand", &ball->gameObject());
    auto* fist = hand->addComponent<SphereCollider>();
    fist->radius = 0.2f;
    fist->isTrigger = true;
    std::shared_ptr<ContactLog> handLog = recorder(hand);
    Collider* target = make("Target", sphereAt({-2, 0, 3}));
    std::shared_ptr<ContactLog> targetLog = recorder(target);
    hand->transform().setLocalPosition({1, 0, 3});  // right on the target
    steps();
    EXPECT_THAT(handLog->events, ElementsAre("enter:Target"));
    EXPECT_THAT(targetLog->events, ElementsAre("enter:Hand"));
    EXPECT_THAT(ballLog->events, ElementsAre("enter:Target"));  // the body's object hears it too
}

struct LeaveCase {
    const char* name;
    std::function<void(engine::World&, Collider&)> leave;
    bool exitAtOnce;      // before the next step
    bool ownSideHearsIt;  // the ball's own components get the exit
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class TriggerLeave : public TriggerTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(TriggerLeave, TheOtherSideGetsExactlyOneExit) {
    roll(14);  // x = -0.2, well inside
    ASSERT_THAT(zoneLog->runs(), ElementsAre("enter:Ball", "stay:Ball x6"));
    GetParam().leave(*world, *ball);
    if (GetParam().exitAtOnce) {
        EXPECT_EQ(zoneLog->events.back(), "exit:Ball");
    } else {
        EXPECT_EQ(zoneLog->events.back(), "stay:Ball");
    }
    steps(3);
    EXPECT_THAT(zoneLog->runs(), ElementsAre("enter:Ball", "stay:Ball x6", "exit:Ball"));
    if (GetParam().ownSideHearsIt)
        EXPECT_THAT(ballLog->runs(), ElementsAre("enter:Zone", "stay:Zone x6", "exit:Zone"));
    else
        EXPECT_THAT(ballLog->runs(), ElementsAre("enter:Zone", "stay:Zone x6"));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerLeave,
    testing::Values(LeaveCase{"ColliderDisabled", [](engine::World&, Collider& c) { c.setEnabled(false); }, true, true},
                    LeaveCase{"ObjectDeactivated", [](engine::World&, Collider& c) { c.gameObject().setActive(false); },
                              true, false},
                    LeaveCase{"ParentDeactivated",
                              [](engine::World& w, Collider& c) {
                                  GameObject* parent = w.createObject("Parent");
                                  c.transform().setParent(&parent->transform());
                                  parent->setActive(false);
                              },
                              true, false},
                    LeaveCase{"ObjectDestroyed", [](engine::World& w, Collider& c) { w.destroy(&c.gameObject()); },
                              false, false},
                    LeaveCase{"ColliderDestroyed", [](engine::World& w, Collider& c) { w.destroy(&c); }, false, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(TriggerTest, AReenabledColliderEntersAgain) {
    roll(10);
    ball->setEnabled(false);
    steps(2);
    ball->setEnabled(true);
    steps(1);
    EXPECT_THAT(zoneLog->runs(), ElementsAre("enter:Ball", "stay:Ball x2", "exit:Ball", "enter:Ball"));
}

TEST_F(TriggerTest, AHandlerMayDestroyTheOtherObject) {
    zoneLog->whenEntered = [this](Collider& other) { world->destroy(&other.gameObject()); };
    roll(8);
    const std::size_t before = world->objectCount();
    steps(3);
    EXPECT_EQ(world->objectCount(), before);  // gone already at the end of the entering frame
    EXPECT_EQ(world->find("Ball"), nullptr);
    EXPECT_THAT(zoneLog->events, ElementsAre("enter:Ball", "exit:Ball"));
    // The ball was told nothing once its destroy was asked, even its own enter of that step.
    EXPECT_THAT(ballLog->events, IsEmpty());
    EXPECT_THAT(engine::physics::overlapSphere(*world, {0, 0, 0}, 5.0f, engine::kAllLayers, QueryTriggers::Collide),
                ElementsAre(zone));
}

TEST_F(TriggerTest, AHandlerMayDeactivateTheOtherObject) {
    zoneLog->whenEntered = [](Collider& other) { other.gameObject().setActive(false); };
    roll(8);
    // The exit comes at once, and the ball's own enter of that step, now stale, is dropped.
    EXPECT_THAT(zoneLog->events, ElementsAre("enter:Ball", "exit:Ball"));
    EXPECT_THAT(ballLog->events, IsEmpty());
    ball->gameObject().setActive(true);
    steps();
    EXPECT_THAT(zoneLog->events, ElementsAre("enter:Ball", "exit:Ball", "enter:Ball", "exit:Ball"));
}

TEST_F(TriggerTest, AnExitHandlerMaySwitchOffAnotherTriggerAgainAndAgain) {
    // A second zone far away, with a ball of its own inside; the first zone's exit switches it off,
    // which ends that zone's overlap in the middle of the first collider's leaving.
    Collider* far = make("Far", boxAt({10, 0, 0}, vec3(2.0f)));
    far->isTrigger = true;
    Collider* farBall = make("FarBall", sphereAt({10, 0, 0}));
    body(farBall, true);
    std::shared_ptr<ContactLog> farLog = recorder(far);
    std::shared_ptr<ContactLog> farBallLog = recorder(farBall);
    zoneLog->whenExited = [&](Collider&) { far->setEnabled(false); };
    roll(14);  // x = -0.2, well inside
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ball->setEnabled(false);
        // Every side of both pairs heard its exit once, the ball's own after the nested ones.
        EXPECT_EQ(zoneLog->events.back(), "exit:Ball");
        EXPECT_EQ(ballLog->events.back(), "exit:Zone");
        EXPECT_EQ(farLog->events.back(), "exit:FarBall");
        EXPECT_EQ(farBallLog->events.back(), "exit:Far");
        ball->setEnabled(true);
        far->setEnabled(true);
        steps();
        EXPECT_EQ(zoneLog->events.back(), "enter:Ball");
        EXPECT_EQ(farLog->events.back(), "enter:FarBall");
    }
    EXPECT_EQ(std::count(ballLog->events.begin(), ballLog->events.end(), "exit:Zone"), 2);
    EXPECT_EQ(std::count(farBallLog->events.begin(), farBallLog->events.end(), "exit:Far"), 2);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// A collider's body is kept while the hierarchy stays as it was: after each change the step must
// treat the collider as one on the body a fresh look-up finds (a trigger meets only a side with a
// body, so the zone hears the collider come and go as its body does).
struct BodyChange {
    const char* what;
    std::function<void(engine::World&, GameObject& holder, GameObject& hand)> change;
    bool inside;  // whether the hand counts as on a body afterwards
};

TEST_F(TriggerTest, AColliderIsOnTheBodyAFreshLookUpFindsAfterEveryChange) {
    world->destroy(&ball->gameObject());
    steps();
    const std::vector<BodyChange> changes{
        {"nothing", [](engine::World&, GameObject&, GameObject&) {}, false},
        {"a body added to its parent",
         [](engine::World&, GameObject& holder, GameObject&) { holder.addComponent<Rigidbody>()->isKinematic = true; },
         true},
        {"that body switched off",
         [](engine::World&, GameObject& holder, GameObject&) { holder.getComponent<Rigidbody>()->setEnabled(false); },
         false},
        {"switched on again",
         [](engine::World&, GameObject& holder, GameObject&) { holder.getComponent<Rigidbody>()->setEnabled(true); },
         true},
        {"that body destroyed",
         [](engine::World& w, GameObject& holder, GameObject&) { w.destroy(holder.getComponent<Rigidbody>()); },
         false},
        {"moved under an object with a body",
         [](engine::World& w, GameObject&, GameObject& hand) {
             GameObject* carrier = w.createObject("Carrier");
             carrier->addComponent<Rigidbody>()->isKinematic = true;
             hand.transform().setParent(&carrier->transform());
         },
         true},
        {"moved back under its first parent",
         [](engine::World& w, GameObject& holder, GameObject& hand) {
             hand.transform().setParent(&holder.transform());
             w.destroy(w.find("Carrier"));
         },
         false},
        {"a body on its own object",
         [](engine::World&, GameObject&, GameObject& hand) { hand.addComponent<Rigidbody>()->isKinematic = true; },
         true},
    };
    GameObject* holder = world->createObject("Holder");
    GameObject* hand = world->createObject("Hand", holder);
    hand->addComponent<SphereCollider>()->radius = 0.3f;
    auto* fist = hand->getComponent<SphereCollider>();
    steps();
    bool inside = false;
    for (const BodyChange& c : changes) {
        SCOPED_TRACE(c.what);
        const std::size_t heard = zoneLog->events.size();
        c.change(*world, *holder, *hand);
        steps();
        EXPECT_EQ(fist->attachedRigidbody(), hand->getComponentInParent<Rigidbody>());
        std::vector<std::string> news(zoneLog->events.begin() + static_cast<std::ptrdiff_t>(heard), zoneLog->events.end());
        if (c.inside && inside)
            EXPECT_THAT(news, testing::Each("stay:Hand"));
        else if (!c.inside && !inside)
            EXPECT_THAT(news, IsEmpty());
        else
            EXPECT_THAT(news, ElementsAre(c.inside ? "enter:Hand" : "exit:Hand"));
        inside = c.inside;
    }
}

// Two balls in the zone: the stays of a step go out pair by pair, and a stay handler that ends
// the other ball's overlap leaves that pair's stays of the step unheard, each side's exit once.
TEST_F(TriggerTest, AStayOfAPairThatAnEarlierHandlerEndedIsNotHeard) {
    Collider* other = make("Other", sphereAt({0.5f, 0, 0}));
    body(other, true);
    std::shared_ptr<ContactLog> otherLog = recorder(other);
    ball->transform().setPosition({-0.5f, 0, 0});
    steps();
    ASSERT_THAT(zoneLog->events, ElementsAre("enter:Ball", "enter:Other"));
    int switchedOff = 0;
    ballLog->whenStayed = [&](Collider&) {
        if (switchedOff++ == 0) other->setEnabled(false);
    };
    steps();
    // The ball's pair is older: its two stays, then the other pair ended in the middle of them.
    EXPECT_THAT(zoneLog->events, ElementsAre("enter:Ball", "enter:Other", "stay:Ball", "exit:Other"));
    EXPECT_THAT(ballLog->events, ElementsAre("enter:Zone", "stay:Zone"));
    EXPECT_THAT(otherLog->events, ElementsAre("enter:Zone", "exit:Zone"));
    other->setEnabled(true);
    steps();
    EXPECT_THAT(zoneLog->runs(),
                ElementsAre("enter:Ball", "enter:Other", "stay:Ball", "exit:Other", "stay:Ball", "enter:Other"));
    EXPECT_THAT(otherLog->events, ElementsAre("enter:Zone", "exit:Zone", "enter:Zone"));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// Components that each have a handler for one kind of contact only, one of them through a base
// class of its own, among components with none: each is told exactly the events of its kind, in
// the order of the object's components.
struct OneHookLog {
    std::vector<std::string> heard;
};
class HearsEnters : public Component {
public:
    std::shared_ptr<OneHookLog> log;
    void onTriggerEnter(Collider& other) override { log->heard.push_back("enters:" + other.name()); }
};
class StayHearingBase : public Component {
public:
    std::shared_ptr<OneHookLog> log;
    void onTriggerStay(Collider& other) override { log->heard.push_back("stays:" + other.name()); }
};
class HearsStaysThroughItsBase : public StayHearingBase {
public:
    void update() override {}
};
class HearsExits : public Component {
public:
    std::shared_ptr<OneHookLog> log;
    void onTriggerExit(Collider& other) override { log->heard.push_back("exits:" + other.name()); }
};
class HearsCollisions : public Component {
public:
    std::shared_ptr<OneHookLog> log;
    void onCollisionEnter(const Collision& c) override { log->heard.push_back("collides:" + c.collider->name()); }
};
class HearsNothing : public Component {
public:
    void update() override {}
};

TEST_F(TriggerTest, EachHandlerHearsOnlyItsOwnKindOfContact) {
    auto heard = std::make_shared<OneHookLog>();
    GameObject& z = zone->gameObject();
    z.addComponent<HearsNothing>();
    z.addComponent<HearsExits>()->log = heard;
    z.addComponent<HearsCollisions>()->log = heard;
    z.addComponent<HearsStaysThroughItsBase>()->log = heard;
    z.addComponent<HearsNothing>();
    z.addComponent<HearsEnters>()->log = heard;
    roll(8);   // in
    roll(15);  // fourteen stays, then out
    std::vector<std::string> expected{"enters:Ball"};
    expected.insert(expected.end(), 14, "stays:Ball");
    expected.push_back("exits:Ball");
    EXPECT_THAT(heard->heard, ElementsAreArray(expected));
    // The recorder beside them hears every event as before.
    EXPECT_THAT(zoneLog->runs(), ElementsAre("enter:Ball", "stay:Ball x14", "exit:Ball"));

    // A solid touch reaches only the collision handler, on either side.
    heard->heard.clear();
    Collider* floor = make("Floor", boxAt({0, -20.5f, 0}, {10, 1, 10}));
    floor->gameObject().addComponent<HearsEnters>()->log = heard;
    floor->gameObject().addComponent<HearsCollisions>()->log = heard;
    Collider* drop = make("Drop", sphereAt({0, -18, 0}));
    body(drop, false, true);
    drop->gameObject().addComponent<HearsStaysThroughItsBase>()->log = heard;
    drop->gameObject().addComponent<HearsCollisions>()->log = heard;
    steps(60);
    EXPECT_THAT(heard->heard, UnorderedElementsAre("collides:Drop", "collides:Floor"));
}

TEST_F(PhysicsTest, LayersThatIgnoreEachOtherNeverMeet) {
    Collider* zone = make("Zone", boxAt({0, 0, 0}, vec3(2.0f)));
    zone->isTrigger = true;
    zone->gameObject().setLayer(8);
    Collider* ball = make("Ball", sphereAt({0, 0, 0}));
    body(ball, true);
    ball->gameObject().setLayer(9);
    std::shared_ptr<ContactLog> zoneLog = recorder(zone);
    physics().ignoreLayerCollision(8, 9);
    EXPECT_TRUE(physics().getIgnoreLayerCollision(9, 8));
    steps(2);
    EXPECT_THAT(zoneLog->events, IsEmpty());
    physics().ignoreLayerCollision(9, 8, false);
    steps();
    EXPECT_THAT(zoneLog->events, ElementsAre("enter:Ball"));
}

// ---------------------------------------------------------------- bodies and contacts

struct FallCase {
    const char* name;
    ShapeSpec shape;  // dropped from 3 m up
    float restsAt;    // the height of its centre once it lies on the floor
};
void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }

class Falling : public PhysicsTest, public testing::WithParamInterface<FallCase> {};

TEST_P(Falling, GravityPullsADynamicBodyUntilItRestsOnTheFloor) {
    Collider* floor = make("Floor", boxAt({0, -0.5f, 0}, {10, 1, 10}));
    Collider* c = make("Body", GetParam().shape);
    c->transform().setPosition({0, 3, 0});
    Rigidbody* rb = body(c, false, true);
    steps(10);
    // Velocity first, then position, each step.
    EXPECT_NEAR(rb->velocity.y, -9.81f * kStep * 10, 1e-4f);
    EXPECT_NEAR(c->transform().position().y, 3.0f - 9.81f * kStep * kStep * 55, 1e-4f);
    steps(90);
    EXPECT_NEAR(c->transform().position().y, GetParam().restsAt, 1e-3f);
    EXPECT_NEAR(rb->velocity.y, 0.0f, 1e-4f);
    EXPECT_NEAR(c->transform().position().x, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(floor->transform().position().y, -0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Falling,
    testing::Values(FallCase{"Sphere", sphereAt({0, 0, 0}), 0.5f}, FallCase{"Capsule", capsuleAt({0, 0, 0}), 1.0f},
                    FallCase{"LyingCapsule", capsuleAt({0, 0, 0}, 0.3f, 2.0f, 2), 0.3f},
                    FallCase{"Box", boxAt({0, 0, 0}), 0.5f},
                    FallCase{"BoxTurnedAboutY", boxAt({0, 0, 0}).rotated({0, 45, 0}), 0.5f},
                    // It lands on an edge and stays there: contacts do not tip bodies over.
                    FallCase{"BoxOnItsEdge", boxAt({0, 0, 0}).rotated({0, 0, 30}), 0.5f * (0.8660254f + 0.5f)}),
    [](const auto& test) { return std::string(test.param.name); });

struct BodyCase {
    const char* name;
    std::function<void(Rigidbody&, PhysicsSystem&)> setUp;
    vec3 velocityAfterOneStep;
    vec3 velocityAfterTwoSteps;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class BodyMotion : public PhysicsTest, public testing::WithParamInterface<BodyCase> {};

TEST_P(BodyMotion, ForcesGravityDragAndConstraints) {
    Collider* c = make("Body", sphereAt({0, 10, 0}));
    Rigidbody* rb = body(c, false, true);
    rb->mass = 2.0f;
    GetParam().setUp(*rb, physics());
    const vec3 start = c->transform().position();
    steps();
    expectNear(rb->velocity, GetParam().velocityAfterOneStep, 1e-4f);
    expectNear(c->transform().position(), start + GetParam().velocityAfterOneStep * kStep, 1e-4f);
    steps();
    expectNear(rb->velocity, GetParam().velocityAfterTwoSteps, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, BodyMotion,
    testing::Values(
        BodyCase{"Gravity", [](Rigidbody&, PhysicsSystem&) {}, {0, -9.81f * kStep, 0}, {0, -9.81f * 2 * kStep, 0}},
        BodyCase{"WorldGravity", [](Rigidbody&, PhysicsSystem& p) { p.gravity = {1, 0, 0}; }, {kStep, 0, 0},
                 {2 * kStep, 0, 0}},
        BodyCase{"NoGravity", [](Rigidbody& rb, PhysicsSystem&) { rb.useGravity = false; }, vec3(0), vec3(0)},
        BodyCase{"FrozenY",
                 [](Rigidbody& rb, PhysicsSystem&) { rb.constraints = RigidbodyConstraints::FreezePositionY; },
                 vec3(0), vec3(0)},
        BodyCase{"ForceIsSpreadOverTheStepAndDividedByMass",
                 [](Rigidbody& rb, PhysicsSystem&) {
                     rb.useGravity = false;
                     rb.addForce({10, 0, 0});
                 },
                 {10.0f / 2 * kStep, 0, 0}, {10.0f / 2 * kStep, 0, 0}},
        BodyCase{"AccelerationIgnoresMass",
                 [](Rigidbody& rb, PhysicsSystem&) {
                     rb.useGravity = false;
                     rb.addForce({10, 0, 0}, ForceMode::Acceleration);
                 },
                 {10.0f * kStep, 0, 0}, {10.0f * kStep, 0, 0}},
        BodyCase{"ImpulseAtOnceDividedByMass",
                 [](Rigidbody& rb, PhysicsSystem&) {
                     rb.useGravity = false;
                     rb.addForce({10, 0, 0}, ForceMode::Impulse);
                 },
                 {5, 0, 0}, {5, 0, 0}},
        BodyCase{"VelocityChangeAtOnce",
                 [](Rigidbody& rb, PhysicsSystem&) {
                     rb.useGravity = false;
                     rb.addForce({10, 0, 0}, ForceMode::VelocityChange);
                     rb.addForce({0, 0, 4}, ForceMode::VelocityChange);
                 },
                 {10, 0, 4}, {10, 0, 4}},
        BodyCase{"FrozenXKeepsTheRest",
                 [](Rigidbody& rb, PhysicsSystem&) {
                     rb.useGravity = false;
                     rb.constraints = RigidbodyConstraints::FreezePositionX;
                     rb.velocity = {3, 0, 3};
                 },
                 {0, 0, 3}, {0, 0, 3}},
        BodyCase{"Drag",
                 [](Rigidbody& rb, PhysicsSystem&) {
                     rb.useGravity = false;
                     rb.drag = 5.0f;
                     rb.velocity = {10, 0, 0};
                 },
                 {10.0f / 1.1f, 0, 0}, {10.0f / 1.1f / 1.1f, 0, 0}},
        BodyCase{"KinematicIgnoresForces",
                 [](Rigidbody& rb, PhysicsSystem&) {
                     rb.isKinematic = true;
                     rb.addForce({10, 0, 0}, ForceMode::VelocityChange);
                 },
                 vec3(0), vec3(0)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsTest, AngularVelocityTurnsTheBodyUnlessRotationIsFrozen) {
    Rigidbody* spinning = body(make("Spinning", boxAt({0, 0, 0})));
    Rigidbody* frozen = body(make("Frozen", boxAt({5, 0, 0})));
    spinning->angularDrag = frozen->angularDrag = 0.0f;
    spinning->angularVelocity = frozen->angularVelocity = {0, glm::radians(90.0f), 0};
    frozen->setFreezeRotation(true);
    EXPECT_TRUE(frozen->freezeRotation());
    Rigidbody* turned = body(make("Turned", boxAt({-5, 0, 0})), true);
    turned->moveRotation(engine::quatFromEuler({0, -90, 0}));
    steps();
    expectNear(turned->transform().forward(), {-1, 0, 0});
    steps(49);  // one second in all
    expectNear(spinning->transform().forward(), {1, 0, 0});
    expectNear(frozen->transform().forward(), {0, 0, 1});
    EXPECT_FALSE(spinning->freezeRotation());
}

TEST_F(PhysicsTest, CollisionEnterOncePerTouchOnBothSides) {
    Collider* floor = make("Floor", boxAt({0, -0.5f, 0}, {10, 1, 10}));
    Collider* ball = make("Ball", sphereAt({0, 2, 0}));
    Rigidbody* rb = body(ball, false, true);
    std::shared_ptr<ContactLog> floorLog = recorder(floor);
    std::shared_ptr<ContactLog> ballLog = recorder(ball);
    float heightInHandler = -1.0f;
    ballLog->whenCollided = [&](const Collision&) { heightInHandler = ball->transform().position().y; };
    steps(150);  // falls 1.5 m, then rests for over two seconds
    ASSERT_THAT(ballLog->events, ElementsAre("collide:Floor"));
    ASSERT_THAT(floorLog->events, ElementsAre("collide:Ball"));
    EXPECT_NEAR(heightInHandler, 0.5f, 1e-4f);  // told after the step had pushed it out

    const Collision& seenByBall = ballLog->collisions[0];
    EXPECT_EQ(seenByBall.collider.get(), floor);
    EXPECT_EQ(seenByBall.gameObject.get(), &floor->gameObject());
    EXPECT_TRUE(seenByBall.rigidbody.empty());
    expectNear(seenByBall.normal, {0, 1, 0});
    // Midway into the overlap of the step it landed in, about 0.1 m deep.
    expectNear(seenByBall.point, {0, -0.05f, 0}, 0.01f);
    EXPECT_LT(seenByBall.relativeVelocity.y, -5.0f);  // about 5.4 m/s after 1.5 m
    const Collision& seenByFloor = floorLog->collisions[0];
    EXPECT_EQ(seenByFloor.collider.get(), ball);
    EXPECT_EQ(seenByFloor.rigidbody.get(), rb);
    expectNear(seenByFloor.normal, {0, -1, 0});
    expectNear(seenByFloor.relativeVelocity, -seenByBall.relativeVelocity);

    // Lifted off and dropped again: a second touch.
    ball->transform().setPosition({0, 1, 0});
    rb->velocity = vec3(0.0f);
    steps(50);
    EXPECT_THAT(ballLog->events, ElementsAre("collide:Floor", "collide:Floor"));
    EXPECT_THAT(floorLog->events, ElementsAre("collide:Ball", "collide:Ball"));
}

TEST_F(PhysicsTest, CollisionReachesTheBodysObjectFromAChildCollider) {
    GameObject* fighterRoot = world->createObject("Fighter");
    fighterRoot->transform().setPosition({0, 2, 0});
    auto* rb = fighterRoot->addComponent<Rigidbody>();
    std::shared_ptr<ContactLog> rootLog = recorder(fighterRoot);
    GameObject* torso = world->createObject("Torso", fighterRoot);
    torso->addComponent<SphereCollider>();
    std::shared_ptr<ContactLog> torsoLog = recorder(torso);
    make("Floor", boxAt({0, -0.5f, 0}, {10, 1, 10}));
    steps(60);
    EXPECT_THAT(torsoLog->events, ElementsAre("collide:Floor"));
    EXPECT_THAT(rootLog->events, ElementsAre("collide:Floor"));
    EXPECT_NEAR(fighterRoot->transform().position().y, 0.5f, 1e-4f);  // the body moved, the child with it
    EXPECT_NEAR(rb->velocity.y, 0.0f, 1e-4f);
}

struct PushCase {
    const char* name;
    std::optional<float> otherMass;  // empty: the other is static; below 0: kinematic
    float firstMoves, otherMoves;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class PushShare : public PhysicsTest, public testing::WithParamInterface<PushCase> {};

TEST_P(PushShare, OverlapIsSharedByMass) {
    Collider* first = make("First", sphereAt({0, 0, 0}));
    body(first);
    Collider* other = make("Other", sphereAt({0.6f, 0, 0}));  // 0.4 m deep
    if (const auto m = GetParam().otherMass) {
        Rigidbody* rb = body(other, *m < 0.0f);
        rb->mass = std::max(*m, 1.0f);
    }
    steps();
    EXPECT_NEAR(x(first), -GetParam().firstMoves, 1e-4f);
    EXPECT_NEAR(x(other), 0.6f + GetParam().otherMoves, 1e-4f);
    EXPECT_GE(x(other) - x(first), 1.0f - 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Physics, PushShare,
                         testing::Values(PushCase{"EqualMasses", 1.0f, 0.2f, 0.2f},
                                         PushCase{"ThreeTimesHeavier", 3.0f, 0.3f, 0.1f},
                                         PushCase{"Kinematic", -1.0f, 0.4f, 0.0f},
                                         PushCase{"Static", std::nullopt, 0.4f, 0.0f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsTest, AKinematicBodyPushesAndIsNotPushed) {
    Collider* pusher = make("Pusher", capsuleAt({-2, 1, 0}, 0.4f, 1.8f));
    Rigidbody* kin = body(pusher, true);
    Collider* ball = make("Ball", sphereAt({0, 1, 0}, 0.3f));
    Rigidbody* ballBody = body(ball);
    std::shared_ptr<ContactLog> ballLog = recorder(ball);
    for (int i = 1; i <= 50; ++i) {
        kin->movePosition({-2 + 0.05f * static_cast<float>(i), 1, 0});
        steps();
        ASSERT_NEAR(x(pusher), -2 + 0.05f * static_cast<float>(i), 1e-5f) << "step " << i;
        ASSERT_GE(x(ball) - x(pusher), 0.7f - 1e-4f) << "step " << i;
    }
    EXPECT_NEAR(x(ball), 0.5f + 0.7f, 1e-3f);
    EXPECT_THAT(ballLog->events, ElementsAre("collide:Pusher"));
    // It took on the pusher's speed along the contact (2.5 m/s), and was told how fast they met.
    EXPECT_NEAR(ballBody->velocity.x, 2.5f, 1e-2f);
    EXPECT_NEAR(ballLog->collisions[0].relativeVelocity.x, -2.5f, 1e-2f);
}

struct WalkCase {
    const char* name;
    bool byTransform;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class FightersMeet : public PhysicsTest, public testing::WithParamInterface<WalkCase> {};

TEST_P(FightersMeet, TwoFightersWalkingIntoEachOtherStayApart) {
    Rigidbody* a = fighter("A", {-3, 1, 0});
    Rigidbody* b = fighter("B", {3, 1, 0});
    for (Rigidbody* rb : {a, b}) {
        auto* w = rb->gameObject().addComponent<Walker>();
        w->byTransform = GetParam().byTransform;
        w->target = rb == a ? vec3(3, 1, 0) : vec3(-3, 1, 0);
    }
    float closest = 100.0f;
    for (int i = 0; i < 150; ++i) {
        steps();
        closest = std::min(closest, glm::distance(a->position(), b->position()));
    }
    EXPECT_GE(closest, 0.8f - 1e-4f);
    EXPECT_LT(glm::distance(a->position(), b->position()), 0.85f);  // they did meet
    EXPECT_LT(a->position().x, b->position().x);                      // and did not pass through
    EXPECT_FLOAT_EQ(a->position().y, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Physics, FightersMeet,
                         testing::Values(WalkCase{"ByVelocity", false}, WalkCase{"ByMovingTheTransform", true}),
                         [](const auto& test) { return std::string(test.param.name); });

struct WallCase {
    const char* name;
    std::function<void(Rigidbody&)> move;  // done once, before the steps
    bool walks;                            // keeps walking into the wall by moving its transform
};
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

class RopeWall : public PhysicsTest, public testing::WithParamInterface<WallCase> {};

// A rope wall 0.2 m thick whose inner face is at x = 1.9; the fighter's radius is 0.4, so it can
// come no further than x = 1.5.
TEST_P(RopeWall, AFighterStaysInsideTheRopes) {
    make("Ropes", boxAt({2, 1, 0}, {0.2f, 2, 6}));
    Rigidbody* f = fighter("Fighter", {1.2f, 1, 0});
    steps();
    GetParam().move(*f);
    if (GetParam().walks) {
        auto* w = f->gameObject().addComponent<Walker>();
        w->byTransform = true;
        w->speed = 5.0f;
        w->target = {10, 1, 0};
    }
    for (int i = 0; i < 30; ++i) {
        steps();
        ASSERT_LE(f->position().x, 1.5f + 1e-4f) << "step " << i;
    }
    EXPECT_NEAR(f->position().x, 1.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, RopeWall,
    testing::Values(
        WallCase{"RunsIntoThem", [](Rigidbody& rb) { rb.velocity = {8, 0, 0}; }, false},
        WallCase{"WalksIntoThemByRootMotion", [](Rigidbody&) {}, true},
        WallCase{"TeleportedPartlyIn", [](Rigidbody& rb) { rb.transform().setPosition({1.8f, 1, 0}); }, false},
        // Past the middle of the wall the nearest way out is the far side; it goes back to its own.
        WallCase{"TeleportedPastTheMiddle", [](Rigidbody& rb) { rb.transform().setPosition({2.05f, 1, 0}); }, false},
        WallCase{"TeleportedThroughToTheFarFace", [](Rigidbody& rb) { rb.transform().setPosition({2.3f, 1, 0}); },
                 false},
        WallCase{"MovedInByMovePosition", [](Rigidbody& rb) { rb.movePosition({2.1f, 1, 0.5f}); }, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsTest, AFighterPinnedBetweenAnotherAndTheRopesStaysIn) {
    make("Ropes", boxAt({2, 1, 0}, {0.2f, 2, 6}));
    Rigidbody* pinned = fighter("Pinned", {1.4f, 1, 0});
    Rigidbody* pusher = fighter("Pusher", {0.0f, 1, 0});
    pusher->mass = 5.0f;
    auto* w = pusher->gameObject().addComponent<Walker>();
    w->target = {10, 1, 0};
    for (int i = 0; i < 100; ++i) steps();
    EXPECT_LE(pinned->position().x, 1.5f + 2e-3f);
    EXPECT_GE(pinned->position().x - pusher->position().x, 0.8f - 2e-3f);
}

TEST_F(PhysicsTest, LayersThatIgnoreEachOtherPassThrough) {
    Collider* a = make("A", sphereAt({0, 0, 0}));
    Collider* b = make("B", sphereAt({0.5f, 0, 0}));
    body(a);
    body(b);
    a->gameObject().setLayer(3);
    b->gameObject().setLayer(4);
    std::shared_ptr<ContactLog> aLog = recorder(a);
    physics().ignoreLayerCollision(3, 4);
    steps(3);
    EXPECT_FLOAT_EQ(x(a), 0.0f);
    EXPECT_FLOAT_EQ(x(b), 0.5f);
    EXPECT_THAT(aLog->events, IsEmpty());
}

TEST_F(PhysicsTest, AColliderDestroyedWhileTouchingLeavesNothingBehind) {
    Collider* floor = make("Floor", boxAt({0, -0.5f, 0}, {10, 1, 10}));
    Collider* ball = make("Ball", sphereAt({0, 0.5f, 0}));
    body(ball, false, true);
    std::shared_ptr<ContactLog> floorLog = recorder(floor);
    steps(5);
    ASSERT_THAT(floorLog->events, ElementsAre("collide:Ball"));
    world->destroy(&ball->gameObject());
    steps(5);
    Collider* again = make("Ball", sphereAt({0, 0.5f, 0}));
    body(again, false, true);
    steps(5);
    EXPECT_THAT(floorLog->events, ElementsAre("collide:Ball", "collide:Ball"));
    EXPECT_EQ(physics().liveColliders().size(), 2u);
}

// ---------------------------------------------------------------- queries

class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        far = make("Far", boxAt({0, 0, 10}));
        near = make("Near", boxAt({0, 0, 5}));
        make("Aside", sphereAt({2, 0, 3}));
    }
    Collider* far = nullptr;
    Collider* near = nullptr;
};

TEST_F(QueryTest, RaycastFindsTheNearestHit) {
    RaycastHit hit;
    ASSERT_TRUE(engine::physics::raycast(*world, {0, 0, 0}, {0, 0, 2}, 100.0f, hit));
    EXPECT_EQ(hit.collider.get(), near);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    expectNear(hit.point, {0, 0, 4.5f});
    expectNear(hit.normal, {0, 0, -1});
    EXPECT_FALSE(engine::physics::raycast(*world, {0, 0, 0}, {0, 0, 1}, 4.4f, hit));
    EXPECT_FALSE(engine::physics::raycast(*world, {0, 0, 0}, {0, 0, 0}, 100.0f, hit));

    const auto all = engine::physics::raycastAll(*world, {0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider.get(), near);
    EXPECT_EQ(all[1].collider.get(), far);
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-5f);
}

TEST_F(QueryTest, RaycastHonoursLayersTriggersAndActivity) {
    RaycastHit hit;
    near->gameObject().setLayer(3);
    ASSERT_TRUE(engine::physics::raycast(*world, {0, 0, 0}, {0, 0, 1}, 100.0f, hit, ~(1 << 3)));
    EXPECT_EQ(hit.collider.get(), far);
    ASSERT_TRUE(engine::physics::raycast(*world, {0, 0, 0}, {0, 0, 1}, 100.0f, hit, 1 << 3));
    EXPECT_EQ(hit.collider.get(), near);

    near->isTrigger = true;
    ASSERT_TRUE(engine::physics::raycast(*world, {0, 0, 0}, {0, 0, 1}, 100.0f, hit));
    EXPECT_EQ(hit.collider.get(), far);
    ASSERT_TRUE(engine::physics::raycast(*world, {0, 0, 0}, {0, 0, 1}, 100.0f, hit, engine::kAllLayers,
                                         QueryTriggers::Collide));
    EXPECT_EQ(hit.collider.get(), near);

    near->isTrigger = false;
    near->setEnabled(false);
    ASSERT_TRUE(engine::physics::raycast(*world, {0, 0, 0}, {0, 0, 1}, 100.0f, hit));
    EXPECT_EQ(hit.collider.get(), far);
    near->setEnabled(true);
    near->gameObject().setActive(false);
    ASSERT_TRUE(engine::physics::raycast(*world, {0, 0, 0}, {0, 0, 1}, 100.0f, hit));
    EXPECT_EQ(hit.collider.get(), far);
    near->gameObject().setActive(true);
    world->destroy(&near->gameObject());  // leaves at once, before the end of the frame
    ASSERT_TRUE(engine::physics::raycast(*world, {0, 0, 0}, {0, 0, 1}, 100.0f, hit));
    EXPECT_EQ(hit.collider.get(), far);
}

struct RayCase {
    const char* name;
    ShapeSpec shape;
    vec3 origin, direction;
    std::optional<float> distance;  // empty: a miss
    vec3 normal{0.0f};
};
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class RayShapes : public PhysicsTest, public testing::WithParamInterface<RayCase> {};

TEST_P(RayShapes, DistanceAndNormal) {
    make("Shape", GetParam().shape);
    RaycastHit hit;
    const bool hitIt = engine::physics::raycast(*world, GetParam().origin, GetParam().direction, 50.0f, hit);
    ASSERT_EQ(hitIt, GetParam().distance.has_value());
    if (!hitIt) return;
    EXPECT_NEAR(hit.distance, *GetParam().distance, 1e-4f);
    expectNear(hit.normal, GetParam().normal);
    expectNear(hit.point, GetParam().origin + glm::normalize(GetParam().direction) * hit.distance);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, RayShapes,
    testing::Values(
        RayCase{"Sphere", sphereAt({0, 0, 5}, 1.0f), {0, 0, 0}, {0, 0, 1}, 4.0f, {0, 0, -1}},
        RayCase{"SphereMissed", sphereAt({0, 1.1f, 5}, 1.0f), {0, 0, 0}, {0, 0, 1}, std::nullopt},
        RayCase{"SphereBehind", sphereAt({0, 0, -5}, 1.0f), {0, 0, 0}, {0, 0, 1}, std::nullopt},
        RayCase{"FromInsideASphere", sphereAt({0, 0, 0.5f}, 1.0f), {0, 0, 0}, {0, 0, 1}, std::nullopt},
        RayCase{"CapsuleSide", capsuleAt({0, 0, 5}), {0, 0.3f, 0}, {0, 0, 1}, 4.5f, {0, 0, -1}},
        RayCase{"CapsuleCapFromAbove", capsuleAt({0, 0, 0}), {0, 5, 0}, {0, -1, 0}, 4.0f, {0, 1, 0}},
        RayCase{"CapsuleCapRounded", capsuleAt({0, 0, 5}), {0, 0.8f, 0}, {0, 0, 1}, 5.0f - 0.4f,
                {0, 0.6f, -0.8f}},
        RayCase{"CapsuleAlongX", capsuleAt({0, 0, 0}, 0.5f, 3.0f, 0), {5, 0, 0}, {-1, 0, 0}, 3.5f, {1, 0, 0}},
        RayCase{"FromInsideACapsule", capsuleAt({0, 0, 0}), {0, 0.9f, 0}, {1, 0, 0}, std::nullopt},
        RayCase{"Box", boxAt({5, 0, 0}, {2, 2, 2}), {0, 0, 0}, {1, 0, 0}, 4.0f, {-1, 0, 0}},
        RayCase{"TurnedBoxEdgeOn", boxAt({5, 0, 0}, {2, 2, 2}).rotated({0, 45, 0}), {0, 0, 0.2f}, {1, 0, 0},
                5.0f - 2 * kDiag + 0.2f, {-kDiag, 0, kDiag}},
        RayCase{"BoxSeenSlantwise", boxAt({0, 0, 0}, {2, 2, 2}), {-3, 3, 0}, {1, -1, 0}, 2.0f * 1.41421356f,
                {-1, 0, 0}},
        RayCase{"FromInsideABox", boxAt({0, 0, 0}, {2, 2, 2}), {0, 0, 0}, {1, 0, 0}, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsTest, OverlapSphereAndBoxFindTheCollidersTheyTouch) {
    Collider* a = make("A", sphereAt({1.6f, 0, 0}, 0.3f));
    Collider* b = make("B", boxAt({0, 0, 3}));
    Collider* zone = make("Zone", sphereAt({-1, 0, 0}, 0.5f));
    zone->isTrigger = true;
    using engine::physics::overlapBox;
    using engine::physics::overlapSphere;
    EXPECT_THAT(overlapSphere(*world, {0, 0, 0}, 1.35f), ElementsAre(a));
    EXPECT_THAT(overlapSphere(*world, {0, 0, 0}, 1.35f, engine::kAllLayers, QueryTriggers::Collide),
                UnorderedElementsAre(a, zone));
    EXPECT_THAT(overlapSphere(*world, {0, 0, 0}, 3.0f), UnorderedElementsAre(a, b));
    b->gameObject().setLayer(5);
    EXPECT_THAT(overlapSphere(*world, {0, 0, 0}, 3.0f, 1 << 5), ElementsAre(b));

    // A unit-half box turned 45 degrees reaches x = 1.41, past the sphere's near side at 1.3.
    const engine::quat turned = engine::quatFromEuler({0, 45, 0});
    EXPECT_THAT(overlapBox(*world, {0, 0, 0}, vec3(1.0f)), IsEmpty());
    EXPECT_THAT(overlapBox(*world, {0, 0, 0}, vec3(1.0f), turned), ElementsAre(a));
    a->setEnabled(false);
    EXPECT_THAT(overlapBox(*world, {0, 0, 0}, vec3(1.0f), turned), IsEmpty());
}

class BoxCastTest : public PhysicsTest {
protected:
    // Casts a box of half size 0.5 from the origin along +x.
    std::optional<RaycastHit> cast(engine::quat rotation = engine::quat(1, 0, 0, 0), float maxDistance = 20.0f,
                                   int mask = engine::kAllLayers) {
        RaycastHit hit;
        if (!engine::physics::boxCast(*world, {0, 0, 0}, vec3(0.5f), {2, 0, 0}, rotation, maxDistance, hit, mask))
            return std::nullopt;
        return hit;
    }
};

TEST_F(BoxCastTest, StopsAtTheFirstWall) {
    Collider* wall = make("Wall", boxAt({5, 0, 0}, {1, 4, 4}));
    make("FurtherWall", boxAt({8, 0, 0}, {1, 4, 4}));
    auto hit = cast();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.get(), wall);
    EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
    expectNear(hit->normal, {-1, 0, 0});
    EXPECT_NEAR(hit->point.x, 4.5f, 1e-2f);

    EXPECT_FALSE(cast(engine::quat(1, 0, 0, 0), 3.9f));
    wall->gameObject().setLayer(2);
    hit = cast(engine::quat(1, 0, 0, 0), 20.0f, ~(1 << 2));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7.0f, 1e-3f);
}

TEST_F(BoxCastTest, TurnedBoxLeadsWithItsEdge) {
    make("Wall", boxAt({5, 0, 0}, {1, 4, 4}));
    const auto hit = cast(engine::quatFromEuler({0, 45, 0}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f - kDiag, 1e-3f);
}

TEST_F(BoxCastTest, FindsThinRoundAndGrazedShapes) {
    make("Sheet", boxAt({3, 0, 0}, {0.02f, 4, 4}));
    auto hit = cast();
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.0f - 0.01f - 0.5f, 1e-3f);

    world->destroy(world->find("Sheet"));
    make("Post", capsuleAt({3, 0, 0}));
    hit = cast();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->name(), "Post");
    EXPECT_NEAR(hit->distance, 2.0f, 1e-3f);
    expectNear(hit->normal, {-1, 0, 0});

    // A ball to one side that the box only clips with its edge: its outline at z = 0.5 lies at
    // x = 3 - sqrt(0.5^2 - 0.4^2) = 2.7.
    world->destroy(world->find("Post"));
    make("Ball", sphereAt({3, 0, 0.9f}));
    hit = cast();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->name(), "Ball");
    EXPECT_NEAR(hit->distance, 2.2f, 1e-3f);
}

TEST_F(BoxCastTest, LeavesOutWhatItStartsIn) {
    make("Around", boxAt({0, 0, 0}, vec3(3.0f)));
    make("Floor", boxAt({0, -1, 0}, {20, 1, 20}));  // the box rests on it and slides along
    EXPECT_FALSE(cast());
    Collider* wall = make("Wall", boxAt({5, 0, 0}, {1, 4, 4}));
    const auto hit = cast();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.get(), wall);
}

}  // namespace
