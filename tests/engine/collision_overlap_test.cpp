// Whether two shapes meet, asked without where: the very answer of the full contact test, for
// every kind of pair, both ways round, at the margin's edge, moved through a box and with a
// shape that is not a number.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/sim/collision.h"

namespace {

using engine::quat;
using engine::vec3;
using engine::collision::Shape;

// Holds the yes-or-no overlap test to the answer of the full contact test. No expected results are
// written down: contact() is the reference, and the cases only supply pairs of shapes near the
// places where the two could part. Each pair runs through every margin and motion, in both orders,
// so a change to the rules of one function has to be made in the other as well.
struct OverlapCase {
    std::string name;
    Shape a, b;
};
// GoogleTest finds this through the argument's namespace, so it must stay beside OverlapCase. A
// failure then shows the case's name instead of its raw bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class OverlapAnswer : public testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapAnswer, IsTheContactTestsAnswer) {
    const OverlapCase& c = GetParam();
    const float margins[] = {0.0f, 0.01f, 0.5f};
    // No motion, straight down, sideways at a slant, and one so short that it is nearly zero
    // without being equal to it.
    const vec3 motions[] = {vec3(0.0f), vec3(0.0f, -3.0f, 0.0f), vec3(2.5f, 0.0f, 0.5f), vec3(1e-7f, 0.0f, 0.0f)};
    for (const float margin : margins) {
        for (const vec3 motion : motions) {
            SCOPED_TRACE(testing::Message() << "margin " << margin << ", motion " << motion.x << " " << motion.y << " "
                                            << motion.z);
            engine::collision::Contact k;
            const bool there = engine::collision::contact(c.a, c.b, margin, k, motion);
            EXPECT_EQ(engine::collision::overlaps(c.a, c.b, margin, motion), there);
            engine::collision::Contact back;
            // Swapping the shapes flips the motion: moving the first by m against the second is
            // the same as moving the second by -m against the first. Each order is compared with
            // contact() in that same order, not with the other order's result.
            EXPECT_EQ(engine::collision::overlaps(c.b, c.a, margin, -motion),
                      engine::collision::contact(c.b, c.a, margin, back, -motion));
        }
    }
}

const quat kTurned = engine::quatFromEuler({0.0f, 45.0f, 10.0f});
// Every ordered comparison with NaN is false, so "too far, so no" and "near enough, so yes" give
// opposite answers. The NaN cases make both functions fall the same way.
const float kOverlapNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<OverlapCase> overlapCases() {
    // The centre at -0.1 and half height of 0.1 put the mat's top at y = 0, so a fighter's feet
    // height is its gap to the mat, or its depth when negative.
    const Shape mat = Shape::box({0.0f, -0.1f, 0.0f}, {3.5f, 0.1f, 3.5f}, quat(1, 0, 0, 0));
    // Spans x from 3.0 to 3.2. A fighter of radius 0.3 at 2.75 reaches 3.05 and touches it; one at
    // 3.6 begins at 3.3, a gap of 0.1 that only the 0.5 margin covers.
    const Shape wall = Shape::box({3.1f, 1.0f, 0.0f}, {0.1f, 1.0f, 3.2f}, quat(1, 0, 0, 0));
    const auto fighter = [](vec3 feet, float radius = 0.3f) {
        // The end centres are set in by the radius, so the capsule runs exactly from the feet to
        // 1.8 above them: with radius 0.3 the centres lie at 0.3 and 1.5.
        return Shape::capsule(feet + vec3(0.0f, radius, 0.0f), feet + vec3(0.0f, 1.8f - radius, 0.0f), radius);
    };
    // Several gaps fall between two margins, so the answer changes within one case: spheres of
    // radius 0.5 placed 1.005 apart leave 0.005, which is outside margin 0 and inside 0.01.
    return {
        {"a fighter standing on the mat", fighter({0.5f, -0.01f, 0.2f}), mat},
        {"a fighter just above the mat", fighter({0.5f, 0.005f, 0.2f}), mat},
        {"a fighter well above the mat", fighter({0.5f, 1.0f, 0.2f}), mat},
        {"a fighter sunk into the mat", fighter({0.5f, -0.5f, 0.2f}), mat},
        {"a fighter at the ropes", fighter({2.75f, 0.0f, 0.0f}), wall},
        {"a fighter through the ropes", fighter({3.1f, 0.0f, 0.0f}), wall},
        {"a fighter beyond the ropes", fighter({3.6f, 0.0f, 0.0f}), wall},
        {"a fighter against a turned box", fighter({1.2f, 0.0f, 0.0f}), Shape::box({0, 1, 0}, vec3(1.0f), kTurned)},
        {"two fighters clinched", fighter({0.0f, 0.0f, 0.0f}), fighter({0.5f, 0.0f, 0.1f})},
        {"two fighters apart", fighter({0.0f, 0.0f, 0.0f}), fighter({1.0f, 0.0f, 0.0f})},
        {"two fighters on one spot", fighter({0.0f, 0.0f, 0.0f}), fighter({0.0f, 0.0f, 0.0f})},
        {"spheres exactly touching", Shape::sphere({0, 0, 0}, 0.5f), Shape::sphere({1, 0, 0}, 0.5f)},
        {"spheres within the margin", Shape::sphere({0, 0, 0}, 0.5f), Shape::sphere({1.005f, 0, 0}, 0.5f)},
        {"a sphere on a box's face", Shape::sphere({1.4f, 0, 0}, 0.5f), Shape::box({0, 0, 0}, vec3(1.0f), kTurned)},
        {"a sphere at a box's centre", Shape::sphere({0, 0, 0}, 0.2f), Shape::box({0, 0, 0}, vec3(1.0f), kTurned)},
        {"a sphere exactly on a face", Shape::sphere({1.5f, 0, 0}, 0.5f), Shape::box({0, 0, 0}, vec3(1.0f), quat(1, 0, 0, 0))},
        {"boxes face to face", Shape::box({0.9f, 0, 0}, vec3(0.5f), quat(1, 0, 0, 0)),
         Shape::box({0, 0, 0}, vec3(0.5f), quat(1, 0, 0, 0))},
        {"boxes apart", Shape::box({2.0f, 0, 0}, vec3(0.5f), quat(1, 0, 0, 0)),
         Shape::box({0, 0, 0}, vec3(0.5f), kTurned)},
        {"boxes within the margin", Shape::box({1.5f, 0, 0}, vec3(0.5f), quat(1, 0, 0, 0)),
         Shape::box({0, 0, 0}, vec3(0.5f), kTurned)},
        {"boxes edge to edge", Shape::box({0, 0, 0}, vec3(0.5f), engine::quatFromEuler({0, 0, 45})),
         Shape::box({0, 1.4f, 0}, vec3(0.5f), engine::quatFromEuler({45, 0, 0}))},
        {"a shape that is not a number", Shape::sphere({kOverlapNaN, 0, 0}, 0.5f), mat},
        {"a box that is not a number", fighter({0, 0, 0}), Shape::box({0, 0, 0}, {kOverlapNaN, 1, 1}, quat(1, 0, 0, 0))},
    };
}

// The case names contain spaces, which test names may not, so the tests keep their default
// numbering and the name appears only as the printed parameter.
INSTANTIATE_TEST_SUITE_P(Cases, OverlapAnswer, testing::ValuesIn(overlapCases()));

}  // namespace
