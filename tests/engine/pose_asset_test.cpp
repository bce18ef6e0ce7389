// Pose libraries as data: what they read, what a move looks like at a time, what a pose name shows,
// and that a broken file fails at load naming the file and the line of the offending value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/assets.h"
#include "engine/sim/pose_asset.h"

namespace {

using engine::AssetError;
using engine::PoseLibrary;
using testing::HasSubstr;

// Field paths such as "armL.pitch" name one number of a part, while a bare "armL" takes four:
// pitch, roll, twist, bend. "reach" therefore keeps rest's roll of 20 and bend of 100 and replaces
// just the pitch, 40 becoming 90. The expected numbers in the tests below come from this document,
// so changing a value here means working them out again.
constexpr const char* kSmall = R"({
  "keyPoses": {
    "rest": {"spine": [10, 0, 0], "armL": [40, 20, 0, 100]},
    "reach": {"from": "rest", "armL.pitch": 90, "shift.z": 0.2},
    "half": {"mix": ["rest", "reach", 0.5]}
  },
  "moves": {
    "stand": {"keys": [[0, "rest"]], "waves": [{"field": "spine.x", "amplitude": 2, "offset": 1}]},
    "punch": {"keys": [[0, "rest"], [0.5, "reach"], [1, {"from": "rest", "lift": 0.1}]]},
    "ahead": {"keys": [[0, "rest"]], "waves": [{"field": "legL.pitch", "amplitude": 10}]},
    "right": {"keys": [[0, "rest"]], "waves": [{"field": "legR.roll", "offset": 30, "amplitude": 0}]},
    "left": {"keys": [[0, "rest"]], "waves": [{"field": "legL.roll", "offset": 30, "amplitude": 0}]},
    "walk": {"steer": {"forward": "ahead", "right": "right", "left": "left", "parameters": ["X", "Y"]}}
  },
  "poses": {
    "idle": {"move": "stand"},
    "jab": {"move": "punch"},
    "walk": {"move": "walk"},
    "shake": {"shake": {"amplitude": 0.5, "rate": 2}},
    "still": {}
  },
  "families": [{"prefix": "punch", "move": "punch"}],
  "otherwise": "stand"
})";

// Parses the document anew on each call, so the tests share no library; the path given here serves
// as the source name, and nothing is read from the catalogue.
std::shared_ptr<const PoseLibrary> small() { return PoseLibrary::parse(kSmall, "poses/Small.json"); }

// Key times are fractions of the clip, from 0 to 1. Between two keys the value follows the
// smoothstep curve 3u² - 2u³, where u is how far the time has come from one key to the next.
TEST(PoseLibraryData, KeyPosesBuildOnEachOtherAndMovesEaseBetweenThem) {
    const auto l = small();
    const int punch = l->moveIndex("punch");
    // Stops the test on a negative index, before poseAt is asked to use it.
    ASSERT_GE(punch, 0);
    EXPECT_FLOAT_EQ(l->poseAt(punch, 0.0f, false).armL.pitch, 40.0f);
    EXPECT_FLOAT_EQ(l->poseAt(punch, 0.5f, false).armL.pitch, 90.0f) << "at the key";
    EXPECT_FLOAT_EQ(l->poseAt(punch, 0.5f, false).armL.bend, 100.0f) << "the rest comes from the pose it starts from";
    EXPECT_FLOAT_EQ(l->poseAt(punch, 0.25f, false).armL.pitch, 65.0f) << "half way, eased";
    // Time 0.1 is u = 0.2 of the way from the key at 0 to the key at 0.5, and 3 * 0.04 - 2 * 0.008
    // = 0.104, so the pitch is 45.2. A straight line would give 50.
    EXPECT_FLOAT_EQ(l->poseAt(punch, 0.1f, false).armL.pitch, 40.0f + 50.0f * 0.104f) << "slow out of a key";
    EXPECT_FLOAT_EQ(l->poseAt(punch, 1.0f, false).lift, 0.1f) << "a key pose written in place";
    EXPECT_FLOAT_EQ(l->poseAt(punch, 3.0f, false).lift, 0.1f) << "a one-shot holds its end";
    // Looped, 1.5 wraps to 0.5, which is exactly the "reach" key; unlooped it would hold the last
    // key, with the pitch back at 40.
    EXPECT_FLOAT_EQ(l->poseAt(punch, 1.5f, true).armL.pitch, 90.0f) << "a loop wraps";
    EXPECT_FLOAT_EQ(l->poseAt(punch, NAN, false).armL.pitch, 40.0f) << "a broken time starts the clip";
}

// The wave adds offset + amplitude * sin(2π * time) to the keyed spine.x of 10: at 0 that is 10 +
// 1 + 0, at a quarter 10 + 1 + 2, at three quarters 10 + 1 - 2.
TEST(PoseLibraryData, WavesSwayOnTopOfTheKeys) {
    const auto l = small();
    const int stand = l->moveIndex("stand");
    EXPECT_FLOAT_EQ(l->poseAt(stand, 0.0f, true).spine.x, 11.0f);
    EXPECT_FLOAT_EQ(l->poseAt(stand, 0.25f, true).spine.x, 13.0f);
    EXPECT_NEAR(l->poseAt(stand, 0.75f, true).spine.x, 9.0f, 1e-4f);
}

// The steering pair is sideways first, forward second, in the order of the document's
// "parameters". Time 0.25 is where the forward move's wave peaks, so its leg pitch shows the full
// 10 and the sign tells the direction.
TEST(PoseLibraryData, ASteeredMoveGoesWhereItsParametersPoint) {
    const auto l = small();
    const int walk = l->moveIndex("walk");
    ASSERT_TRUE(l->moves()[static_cast<std::size_t>(walk)].steering);
    EXPECT_EQ(l->moves()[static_cast<std::size_t>(walk)].steering->sideways, "X");
    EXPECT_NEAR(l->poseAt(walk, 0.25f, true).legL.pitch, 10.0f, 1e-4f) << "forward with no direction";
    EXPECT_NEAR(l->poseAt(walk, 0.25f, true, {0.0f, -1.0f}).legL.pitch, -10.0f, 1e-4f) << "backwards";
    EXPECT_NEAR(l->poseAt(walk, 0.25f, true, {1.0f, 0.0f}).legR.roll, 30.0f, 1e-4f) << "to the right";
    // Sideways and forward are equally strong, so the left move gets half the weight: 0.5 * 30 =
    // 15.
    EXPECT_NEAR(l->poseAt(walk, 0.25f, true, {-1.0f, 1.0f}).legL.roll, 15.0f, 1e-4f) << "half left";
}

// A name is looked up among the listed poses, then by family prefix, and ends at "otherwise".
// "shake" is listed but gives no move, so it too ends at "stand".
TEST(PoseLibraryData, EveryPoseNameShowsAMoveOrAShake) {
    const auto l = small();
    // Uses the index unchecked, so moveForPose has to give a valid move even for a name the
    // library doesn't know.
    auto moveOf = [&](const char* pose) { return l->moves()[static_cast<std::size_t>(l->moveForPose(pose))].name; };
    EXPECT_EQ(moveOf("jab"), "punch");
    EXPECT_EQ(moveOf("punch_hook"), "punch") << "by its family";
    EXPECT_EQ(moveOf("shake"), "stand") << "a listed pose without a move";
    EXPECT_EQ(moveOf("moonwalk"), "stand") << "otherwise";
    EXPECT_TRUE(l->findPose("still"));
    EXPECT_FALSE(l->findPose("punch_hook")) << "a family is no listed pose";
    // The rate is in radians per unit of time: 2 * 0.25π = π/2, where the sine is 1 and the shake
    // reaches its amplitude of 0.5.
    EXPECT_FLOAT_EQ(l->shakeAt("shake", 0.25 * 3.14159265358979), 0.5f);
    EXPECT_EQ(l->shakeAt("still", 1.0), 0.0f);
    // An unlisted pose gives no shake rather than an error, the same as a listed one without a
    // shake.
    EXPECT_EQ(l->shakeAt("nothing", 1.0), 0.0f);
}

// The document with '@' just before the value the error must point at: the error names that line.
void expectBroken(std::string doc, const std::string& problem) {
    // Only the first '@' counts, and a document without one ends this helper before parsing, since
    // there would be no line to expect.
    const auto marker = doc.find('@');
    ASSERT_NE(marker, std::string::npos) << doc;
    // Lines count from 1, so the marker's line is one more than the newlines ahead of it. Taking
    // out the '@' afterwards leaves that line number as it was.
    const int line = 1 + static_cast<int>(std::count(doc.begin(), doc.begin() + static_cast<long>(marker), '\n'));
    doc.erase(marker, 1);
    try {
        PoseLibrary::parse(doc, "poses/Broken.json");
        ADD_FAILURE() << "parsed without error:\n" << doc;
    } catch (const AssetError& e) {
        // Compares the whole message, so file, line and problem must appear in exactly this form;
        // the next check looks for just a part of the problem's wording.
        EXPECT_EQ(std::string(e.what()), fmt::format("poses/Broken.json:{}: {}", line, e.problem()));
        EXPECT_THAT(e.problem(), HasSubstr(problem)) << doc;
    }
}

TEST(PoseLibraryData, ABrokenFileFailsNamingItsLine) {
    // Closes a document with valid poses and a valid "otherwise", leaving the marked value as the
    // one mistake. Cases that break those two parts write their own ending.
    const std::string tail = R"(,
  "poses": {"idle": {"move": "stand"}},
  "otherwise": "stand"
})";
    expectBroken("{\n  \"moves\": {\"stand\": {\"keys\": [[0, {}]]}}\n  @\"poses\": {}\n}", "syntax error");
    expectBroken("{\n  \"moves\": {\"stand\": {\"keys\": [[0, @\"nowhere\"]]}}" + tail, "key pose \"nowhere\" is not declared");
    expectBroken("{\n  \"keyPoses\": {\"a\": {\"from\": \"b\"},\n   \"b\": {@\"from\": \"a\"}},\n"
                 "  \"moves\": {\"stand\": {\"keys\": [[0, \"a\"]]}}" + tail,
                 "is made from itself");
    expectBroken("{\n  \"keyPoses\": {\"a\": {@\"spine.w\": 1}},\n  \"moves\": {\"stand\": {\"keys\": [[0, \"a\"]]}}" + tail,
                 "unknown field \"spine.w\"");
    expectBroken("{\n  \"keyPoses\": {\"a\": {@\"armL\": [1, 2, 3]}},\n  \"moves\": {\"stand\": {\"keys\": [[0, \"a\"]]}}" + tail,
                 "[pitch, roll, twist, bend]");
    expectBroken("{\n  \"moves\": {\"stand\": {\"keys\": [[0.5, {}],\n    @[0.2, {}]]}}" + tail, "comes before the key ahead of it");
    expectBroken("{\n  \"moves\": {\"stand\": {\"keys\": [@[1.5, {}]]}}" + tail, "outside the clip");
    expectBroken("{\n  \"moves\": {\"stand\": {\"keys\": [[0, {}]],\n    \"waves\": [{\"field\": \"armL.bend\", \"amplitude\": 1, @\"wave\": \"square\"}]}}" + tail,
                 "unknown wave \"square\"");
    expectBroken("{\n  \"moves\": {\"stand\": {\"keys\": [[0, {}]],\n    \"waves\": [{@\"field\": \"tail\", \"amplitude\": 1}]}}" + tail,
                 "no part of a pose");
    expectBroken("{\n  \"moves\": {\"stand\": {\"keys\": [[0, {}]]},\n   \"walk\": {\"steer\": {\"forward\": \"stand\", @\"right\": \"run\", \"left\": \"stand\", \"parameters\": [\"X\", \"Y\"]}}}" + tail,
                 "names move \"run\"");
    expectBroken("{\n  \"moves\": {\"stand\": {\"keys\": [[0, {}]]}},\n  \"poses\": {\"jab\": {@\"move\": \"punch\"}},\n  \"otherwise\": \"stand\"\n}",
                 "pose \"jab\" names move \"punch\"");
    expectBroken("{\n  \"moves\": {\"stand\": {\"keys\": [[0, {}]]}},\n  \"poses\": {},\n  @\"otherwise\": \"sit\"\n}",
                 "names move \"sit\"");
    expectBroken("{\n  \"moves\": {\"stand\": {\"keys\": [[0, {}]]}},\n  \"poses\": {},\n  @\"shows\": {},\n  \"otherwise\": \"stand\"\n}",
                 "unknown field \"shows\"");
}

// The global catalogue and the library cache outlive this test, so what is added here has to be
// taken out again at the end.
TEST(PoseLibraryData, LoadsFromTheCatalogueOnceAndFailsLoudlyOnAMissingOrBrokenFile) {
    auto& catalog = engine::AssetCatalog::global();
    catalog.add("poses/TestSmall.json", kSmall);
    catalog.add("poses/TestBroken.json", "{\n \"moves\": {}\n}");
    const auto a = PoseLibrary::load("TestSmall");
    EXPECT_EQ(a->source(), "poses/TestSmall.json");
    // Compares pointers: the second load must hand back the same library, not an equal one parsed
    // again.
    EXPECT_EQ(PoseLibrary::load("TestSmall"), a);
    // A superset check, because the global catalogue may hold other pose libraries too.
    EXPECT_THAT(PoseLibrary::assetNames(catalog), testing::IsSupersetOf({"TestSmall", "TestBroken"}));
    EXPECT_THAT([] { PoseLibrary::load("TestNowhere"); },
                testing::ThrowsMessage<AssetError>(HasSubstr("poses/TestNowhere.json: no such file")));
    EXPECT_THAT([] { PoseLibrary::load("TestBroken"); },
                testing::ThrowsMessage<AssetError>(testing::StartsWith("poses/TestBroken.json:2: the pose library has no moves")));
    catalog.remove("poses/TestSmall.json");
    catalog.remove("poses/TestBroken.json");
    // Removing the files leaves loaded libraries in the cache, so that is emptied separately.
    PoseLibrary::clearCache();
}

}  // namespace
