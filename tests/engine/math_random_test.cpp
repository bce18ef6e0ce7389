// Rotations in the game's frame, the transform hierarchy, and the random-number conventions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/world_fixture.h"

using engine::vec3;
using testing_support::WorldTest;
using testing_support::expectNear;

namespace {

// Angles are in degrees: x is pitch, y is yaw, z is roll.
struct EulerCase {
    vec3 euler;
    vec3 forwardAfter;  // where +z points after the rotation
};

TEST(Rotation, EulerAnglesTurnTheLeftHandedFrameAndReadBack) {
    // The last row by hand: a pitch of 30 gives y = -sin 30 = -0.5 and leaves cos 30 = 0.866
    // level, which a yaw of 45 splits into 0.866 * 0.7071 = 0.6124 on both x and z. Roll turns
    // about forward and does not change it.
    const std::vector<EulerCase> cases{
        {{0, 90, 0}, {1, 0, 0}},     // yaw right
        {{0, -90, 0}, {-1, 0, 0}},
        {{90, 0, 0}, {0, -1, 0}},    // pitch down
        {{0, 0, 90}, {0, 0, 1}},     // roll keeps forward
        {{30, 45, 10}, {0.6124f, -0.5f, 0.6124f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        const engine::quat q = engine::quatFromEuler(c.euler);
        expectNear(q * engine::kForward, c.forwardAfter);
        // Different angles can give the same rotation, and -90 cannot come back as it went in,
        // since read angles lie from 0 up to but not including 360. So the rotations are compared,
        // not the angles.
        const vec3 back = engine::eulerFromQuat(q);
        const engine::quat again = engine::quatFromEuler(back);
        // q and -q are the same rotation, so the dot product may be 1 or -1.
        EXPECT_NEAR(std::fabs(glm::dot(q, again)), 1.0f, 1e-4f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST_F(WorldTest, ChildFollowsItsParentsPositionRotationAndScale) {
    auto* parent = world->createObject("pivot");
    auto* child = world->createObject("camera", parent);
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    parent->transform().setLocalScale(vec3(2.0f));
    child->transform().setLocalPosition({0, 1, 1});
    // The local (0, 1, 1) is scaled to (0, 2, 2), turned by the yaw to (2, 2, 0), then moved by
    // (10, 0, 0).
    expectNear(child->transform().position(), {12, 2, 0});
    expectNear(child->transform().forward(), {1, 0, 0});

    // Re-parenting keeps the world placement unless told otherwise.
    child->transform().setParent(nullptr);
    expectNear(child->transform().position(), {12, 2, 0});
    // The parent's scale of 2 has gone into the child's own, or the child would have shrunk on
    // leaving.
    expectNear(child->transform().lossyScale(), vec3(2.0f));
    // With false the local values stay as they are and the world placement changes instead: the
    // numbers that were a world position are now read in the parent's frame.
    child->transform().setParent(&parent->transform(), false);
    expectNear(child->transform().localPosition(), {12, 2, 0});
}

TEST_F(WorldTest, LookAtPointsForwardAtTheTarget) {
    auto* cam = world->createObject("cam");
    cam->transform().setPosition({0, 5, -10});
    cam->transform().lookAt(vec3(0, 5, 0));
    expectNear(cam->transform().forward(), {0, 0, 1});
    // The target is now straight along +x. The new rotation replaces the last one instead of
    // adding to it, and up stays +y, so no roll creeps in.
    cam->transform().lookAt(vec3(10, 5, -10));
    expectNear(cam->transform().forward(), {1, 0, 0});
    expectNear(cam->transform().up(), {0, 1, 0});
}

TEST(RandomDraws, IntegerRangesExcludeTheTopAndFloatRangesIncludeBothEnds) {
    engine::Random r(42);
    std::set<int> seen;
    // With 2000 draws from three values, a value missing by chance is out of the question, and the
    // fixed seed makes the run repeatable.
    for (int i = 0; i < 2000; ++i) seen.insert(r.range(1, 4));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    // An empty range gives its lower end instead of failing.
    EXPECT_EQ(r.range(5, 5), 5);
    for (int i = 0; i < 2000; ++i) {
        const float f = r.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    // Scripted values are used in order, one per draw: 1.0 goes to the float range, 3 to the
    // integer range, and then none is left.
    r.script({1.0, 3});
    EXPECT_FLOAT_EQ(r.range(0.0f, 1.0f), 1.0f) << "the top of a float range can be drawn";
    EXPECT_EQ(r.range(0, 4), 3);
    EXPECT_FALSE(r.hasScripted());
}

TEST(RandomDraws, ScriptedDrawOutsideTheRangeIsATestError) {
    engine::Random r;
    // 4 is the excluded top of the range, so the draw throws instead of being clamped to 3.
    r.script({4});
    EXPECT_THROW(r.range(0, 4), std::logic_error);
    // An integer draw cannot take a value that is not whole, even one between the ends.
    r.script({0.5});
    EXPECT_THROW(r.range(0, 4), std::logic_error);
}

TEST(RandomDraws, SameSeedSameSequence) {
    engine::Random a(9), b(9), c(10);
    std::vector<int> va, vb, vc;
    for (int i = 0; i < 20; ++i) {
        va.push_back(a.range(0, 1000));
        vb.push_back(b.range(0, 1000));
        vc.push_back(c.range(0, 1000));
    }
    EXPECT_EQ(va, vb);
    // Twenty draws from a thousand values would hardly agree by chance, so equal lists would mean
    // the seed is ignored.
    EXPECT_NE(va, vc);
}

}  // namespace

// A transform set to the very bits it holds keeps what it and its children have worked out; any
// other bits, a zero's sign included, go down to them. After each set the child's world values are
// those of a twin built afresh with the same local values.
TEST_F(WorldTest, ASetToTheSameBitsKeepsTheWorldValuesAndAnyOtherBitsGoDown) {
    using engine::quat;
    using engine::Transform;
    struct Case {
        const char* what;
        // A plain function pointer, so the setters below capture nothing. With false it writes the
        // base placement, with true one that differs from it in at least one component.
        void (*set)(Transform&, bool other);
    };
    const Case cases[] = {
        {"local position", [](Transform& t, bool o) { t.setLocalPosition({o ? -0.0f : 0.0f, 2, 3}); }},
        {"world position", [](Transform& t, bool o) { t.setPosition({1, 2, o ? 3.5f : 3.0f}); }},
        {"local rotation",
         [](Transform& t, bool o) { t.setLocalRotation(o ? quat(0.0f, 0.0f, 1.0f, 0.0f) : quat(1.0f, 0.0f, 0.0f, 0.0f)); }},
        {"world rotation",
         [](Transform& t, bool o) { t.setRotation(o ? quat(0.0f, 1.0f, 0.0f, 0.0f) : quat(1.0f, 0.0f, 0.0f, 0.0f)); }},
        {"local euler angles", [](Transform& t, bool o) { t.setLocalEulerAngles({0, o ? 45.0f : 0.0f, 0}); }},
        {"local scale", [](Transform& t, bool o) { t.setLocalScale({1, o ? -1.0f : 1.0f, 1}); }},
    };
    // Compares bytes because == takes -0.0 and 0.0 as equal, and the local position case differs
    // in just that sign.
    const auto bitsEqual = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Case& c : cases) {
        for (const bool other : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (other ? ", other bits" : ", the same bits"));
            auto* parent = world->createObject("parent");
            auto* child = world->createObject("child", parent);
            c.set(parent->transform(), false);  // the placement the same bits are set to again
            child->transform().setLocalPosition({0, 1, 1});
            (void)child->transform().localToWorldMatrix();  // worked out and kept
            // Read after the child's own position is set, so only the set on the parent that
            // follows can change it.
            const std::uint64_t version = child->transform().placementVersion();

            c.set(parent->transform(), other);
            // The child is not touched in between: its version must stay when the parent gets the
            // same bits and change when it gets others.
            EXPECT_EQ(child->transform().placementVersion() != version, other);

            auto* twinParent = world->createObject("twin parent");
            auto* twin = world->createObject("twin", twinParent);
            // The local values are read back from the parent, so the twin matches whichever setter
            // was used, world or local. The child's rotation and scale were never set, so its
            // position is all that needs copying.
            twinParent->transform().setLocalPosition(parent->transform().localPosition());
            twinParent->transform().setLocalRotation(parent->transform().localRotation());
            twinParent->transform().setLocalScale(parent->transform().localScale());
            twin->transform().setLocalPosition(child->transform().localPosition());
            EXPECT_TRUE(bitsEqual(child->transform().position(), twin->transform().position()));
            EXPECT_TRUE(bitsEqual(child->transform().rotation(), twin->transform().rotation()));
            EXPECT_TRUE(bitsEqual(child->transform().localToWorldMatrix(), twin->transform().localToWorldMatrix()));
        }
    }
}
