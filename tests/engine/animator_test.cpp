// Animator controllers as data (parsing and its errors) and the Animator that plays them: states,
// transitions, triggers, clip events, curves, root motion and what a receiver may do mid-step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/sim/animation_asset.h"
#include "engine/sim/animator.h"
#include "engine/core/assets.h"
#include "tests/support/world_fixture.h"

using engine::Animator;
using engine::AnimatorController;
using engine::AssetError;
using engine::Component;
using engine::GameObject;
using engine::vec3;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::WorldTest;
using testing_support::expectNear;

namespace {

using ControllerPtr = std::shared_ptr<const AnimatorController>;

// Parses under the fixed source name test.json. That name is part of what these tests can look
// for: the missing-operation test expects the logged error to contain it. A document that does not
// parse throws AssetError here, and the calling test fails with it.
ControllerPtr parse(const std::string& doc) { return AnimatorController::parse(doc, "test.json"); }

// ---------------------------------------------------------------- parse errors

struct BrokenCase {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique in the table and a valid googletest name: letters, digits and underscores,
    // with no spaces or dashes.
    const char* name;
    // The document, with '@' just before the value the error must point at.
    std::string doc;
    // Matched with HasSubstr against e.problem(), so it may be a fragment such as "out of range",
    // but what is given must match character for character, including the quotes around names.
    std::string problem;  // part of the reported problem
};

class BrokenDocumentTest : public testing::TestWithParam<BrokenCase> {};

// The expected line is worked out from the document itself, so a case can be edited without
// keeping a line number in step. The text before '@' gives the line, the marker is taken out, and
// the parser must then fail at that line with the file's name in front and the case's problem in
// its text.
TEST_P(BrokenDocumentTest, FailsAtLoadNamingFileAndLine) {
    const BrokenCase& c = GetParam();
    // Finds the first '@' and one character is erased later, so a document may hold no other '@'.
    // A case written without the marker stops at the assertion below instead of being counted from
    // npos.
    const auto marker = c.doc.find('@');
    ASSERT_NE(marker, std::string::npos);
    const int line = 1 + static_cast<int>(std::count(c.doc.begin(), c.doc.begin() + static_cast<long>(marker), '\n'));
    std::string doc = c.doc;
    // The marker has to go before parsing, since a bare '@' is not JSON and would be a syntax
    // error of its own. Erasing one character on the same line leaves the line numbers as counted.
    doc.erase(marker, 1);
    try {
        AnimatorController::parse(doc, "animation/Broken.json");
        // Reached when parse() returns normally. Without this line a parser that accepted the
        // broken document would run no check at all and the case would pass.
        ADD_FAILURE() << "parsed without error";
    } catch (const AssetError& e) {
        // The line is checked twice, as a number in the exception and as text in its message,
        // because the two could drift apart. The message has to begin with the form file:line: and
        // a space, for example "animation/Broken.json:3: ".
        EXPECT_EQ(e.line(), line) << e.what();
        EXPECT_THAT(e.what(), testing::StartsWith(fmt::format("animation/Broken.json:{}: ", line)));
        EXPECT_THAT(e.problem(), HasSubstr(c.problem));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenDocumentTest,
    testing::Values(
        BrokenCase{"SyntaxMissingComma", R"({
  "name": "T"
  @"clips": []
})",
                   "syntax error"},
        BrokenCase{"SyntaxTrailingComma", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1},
            {"name": "d", "length": 1},
  @],
  "states": []
})",
                   "syntax error"},
        BrokenCase{"SyntaxCutShort", R"({
  "name": "T",
  "clips": [{"name": "c",@)",
                   "syntax error"},
        BrokenCase{"NumberBeyondADouble", "{\n  \"name\": \"1e999\",\n  \"clips\": [{\"name\": \"c\", \"length\": @1e999}]\n}",
                   "the JSON number 1e999 is out of range"},
        BrokenCase{"NegativeNumberBeyondADouble", "{\n  \"name\": \"T\",\n\n  \"clips\": [{\"name\": \"c\", \"length\": @-4e400}]\n}",
                   "out of range"},
        BrokenCase{"SyntaxNewlineInsideAString", "{\n  \"name\": @\"Combo\n1\",\n  \"clips\": []\n}", "syntax error"},
        BrokenCase{"ByteOrderMarkKeepsTheLines",
                   "\xEF\xBB\xBF{\n  \"name\": \"T\",\n  \"clips\": [{\"name\": \"c\", \"length\": @-1}],\n"
                   "  \"states\": [{\"name\": \"A\", \"clip\": \"c\"}]\n}",
                   "negative length"},
        BrokenCase{"MissingStateClip", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1}],
  "states": [
    @{"name": "A",
     "speed": 2}
  ]
})",
                   "state \"A\" has no \"clip\""},
        BrokenCase{"LengthOfWrongType", R"({
  "name": "T",
  "clips": [{"name": "c",
             "length": @"2"}],
  "states": [{"name": "A", "clip": "c"}]
})",
                   "\"length\" must be a number, not a string"},
        BrokenCase{"StateWithUndeclaredClip", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"},
             {"name": "B", "clip": @"walk"}]
})",
                   "state \"B\" plays clip \"walk\", which is not declared"},
        BrokenCase{"TransitionToUndeclaredState", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}],
  "transitions": [{"from": "A",
                   "to": @"Throw", "exitTime": 1}]
})",
                   "goes to a state that is not declared"},
        BrokenCase{"TransitionFromUndeclaredState", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}],
  "transitions": [
    {"from": @"Walk", "to": "A", "exitTime": 1}]
})",
                   "leaves a state that is not declared"},
        BrokenCase{"ConditionOnUndeclaredParameter", R"({
  "name": "T",
  "parameters": [{"name": "go", "type": "bool"}],
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
  "transitions": [{"from": "A", "to": "B", "conditions": [
      {"parameter": "go", "mode": "if"},
      {"parameter": @"combo", "mode": "if"}]}]
})",
                   "names parameter \"combo\", which is not declared"},
        BrokenCase{"GreaterOnABool", R"({
  "name": "T",
  "parameters": [{"name": "go", "type": "bool"}],
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
  "transitions": [{"from": "A", "to": "B",
    "conditions": [{"parameter": "go", "mode": @"greater", "threshold": 0}]}]
})",
                   "mode \"greater\" does not suit the bool parameter \"go\""},
        BrokenCase{"IfOnAnInt", R"({
  "name": "T",
  "parameters": [{"name": "Zoom", "type": "int"}],
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
  "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Zoom",
                                                          "mode": @"if"}]}]
})",
                   "mode \"if\" does not suit the int parameter \"Zoom\""},
        BrokenCase{"ComparisonWithoutThreshold", R"({
  "name": "T",
  "parameters": [{"name": "x", "type": "float"}],
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
  "transitions": [{"from": "A", "to": "B", "conditions": [
    @{"parameter": "x", "mode": "less"}]}]
})",
                   "has no \"threshold\""},
        BrokenCase{"UnknownMode", R"({
  "name": "T",
  "parameters": [{"name": "x", "type": "float"}],
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
  "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "x", "mode": @"above", "threshold": 1}]}]
})",
                   "unknown mode \"above\""},
        BrokenCase{"EventOutsideTheClip", R"({
  "name": "T",
  "clips": [{"name": "punch", "length": 0.8, "events": [
    {"time": 0.2, "function": "soundEffects"},
    {"time": @0.9, "function": "HitReact", "int": 2}]}],
  "states": [{"name": "A", "clip": "punch"}]
})",
                   "lies outside the clip"},
        BrokenCase{"EventBeforeTheClip", R"({
  "name": "T",
  "clips": [{"name": "punch", "length": 0.8, "events": [{"time": @-0.1, "function": "HitReact"}]}],
  "states": [{"name": "A", "clip": "punch"}]
})",
                   "lies outside the clip"},
        BrokenCase{"EventWithTwoArguments", R"({
  "name": "T",
  "clips": [{"name": "punch", "length": 0.8, "events": [
    @{"time": 0.1, "function": "HitReact", "int": 2, "string": "x"}]}],
  "states": [{"name": "A", "clip": "punch"}]
})",
                   "takes at most one"},
        BrokenCase{"NegativeLength", R"({
  "name": "T",
  "clips": [{"name": "c", "length": @-1}],
  "states": [{"name": "A", "clip": "c"}]
})",
                   "clip \"c\" has a negative length"},
        BrokenCase{"DuplicateState", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"},
             {"name": "B", "clip": "c"},
             {"name": @"A", "clip": "c"}]
})",
                   "duplicate state \"A\""},
        BrokenCase{"DuplicateParameter", R"({
  "name": "T",
  "parameters": [{"name": "x", "type": "float"},
                 {"name": @"x", "type": "int"}],
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}]
})",
                   "duplicate parameter \"x\""},
        BrokenCase{"DuplicateClip", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1},
            {"name": @"c", "length": 2}],
  "states": [{"name": "A", "clip": "c"}]
})",
                   "duplicate clip \"c\""},
        BrokenCase{"CurveOnAnIntParameter", R"({
  "name": "T",
  "parameters": [{"name": "Zoom", "type": "int"}],
  "clips": [{"name": "c", "length": 1,
             "curves": [{"parameter": @"Zoom", "keys": [[0, 0], [1, 1]]}]}],
  "states": [{"name": "A", "clip": "c"}]
})",
                   "names parameter \"Zoom\", which is an int, not a float"},
        BrokenCase{"CurveOnAnUndeclaredParameter", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1,
             "curves": [{"parameter": @"Attacking", "keys": [[0, 0]]}]}],
  "states": [{"name": "A", "clip": "c"}]
})",
                   "names parameter \"Attacking\", which is not declared"},
        BrokenCase{"CurveKeysOutOfOrder", R"({
  "name": "T",
  "parameters": [{"name": "Attacking", "type": "float"}],
  "clips": [{"name": "c", "length": 1,
             "curves": [{"parameter": "Attacking", "keys": [[0, 0],
                                                            [0.6, 1],
                                                            @[0.3, 0]]}]}],
  "states": [{"name": "A", "clip": "c"}]
})",
                   "comes before the key ahead of it"},
        BrokenCase{"RootMotionOnABoolParameter", R"({
  "name": "T",
  "parameters": [{"name": "X", "type": "float"}, {"name": "run", "type": "bool"}],
  "clips": [{"name": "c", "length": 1, "rootMotion": {"velocity": [0, 0, 1],
             "perParameter": {"X": [1, 0, 0],
                              "run": @[0, 0, 2]}}}],
  "states": [{"name": "A", "clip": "c"}]
})",
                   "names parameter \"run\", which is a bool, not a float"},
        BrokenCase{"RootMotionOnAnUndeclaredParameter", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1,
             "rootMotion": {"perParameter": {"Y": @[0, 0, 2]}}}],
  "states": [{"name": "A", "clip": "c"}]
})",
                   "names parameter \"Y\", which is not declared"},
        BrokenCase{"UndeclaredSpeedParameter", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c", "speedParameter": @"Pace"}]
})",
                   "names parameter \"Pace\", which is not declared"},
        BrokenCase{"UndeclaredDefaultState", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}],
  "defaultState": @"Idle"
})",
                   "default state \"Idle\" is not declared"},
        BrokenCase{"UnknownFieldIsATypo", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
  "transitions": [{"from": "A", "to": "B",
                   "exittime": @0.5}]
})",
                   "unknown field \"exittime\""},
        BrokenCase{"AnyStateWithoutConditions", R"({
  "name": "T",
  "clips": [{"name": "c", "length": 1}],
  "states": [{"name": "A", "clip": "c"}],
  "transitions": [@{"from": "*", "to": "A", "exitTime": 0.5}]
})",
                   "has no conditions"},
        BrokenCase{"LineCountSkipsStringsAndEscapes", R"({
  "_note": "braces } ] [ { and an \"escaped\" quote, a \\ and \u00e9 do not confuse the count",
  "name": "T",
  "clips": [{"name": "c\"x", "length": 1}],
  "states": [{"name": "A", "clip": "c\"x"}],
  "defaultState": @"B"
})",
                   "default state \"B\" is not declared"},
        BrokenCase{"NoStatesAtAll", R"(@{
  "name": "T",
  "clips": [{"name": "c", "length": 1}]
})",
                   "has no \"states\""}),
    [](const testing::TestParamInfo<BrokenCase>& p) { return p.param.name; });

// ---------------------------------------------------------------- parsing what is right

const char* const kFullDocument = R"({
  "name": "Combo1",
  "parameters": [ {"name": "playerCombo", "type": "bool", "default": true},
                  {"name": "Zoom", "type": "int", "default": 3},
                  {"name": "X", "type": "float", "default": 0.25},
                  {"name": "Hit", "type": "trigger"} ],
  "defaultState": "Throw",
  "states": [ {"name": "Approach", "clip": "walk_in", "speed": 1.5, "speedParameter": "X", "tags": ["Busy", "Moving"]},
              {"name": "Throw", "clip": "throw"} ],
  "transitions": [ {"from": "Approach", "to": "Throw",
                    "conditions": [{"parameter": "playerCombo", "mode": "if"},
                                   {"parameter": "Zoom", "mode": "notEqual", "threshold": 2}],
                    "exitTime": null},
                   {"from": "*", "to": "Approach", "conditions": [{"parameter": "Hit", "mode": "if"}],
                    "canTransitionToSelf": true},
                   {"from": "Throw", "to": "Approach", "exitTime": 0.75} ],
  "clips": [ {"name": "walk_in", "length": 2.0, "frameRate": 24, "loop": true, "pose": "walk",
              "events": [{"time": 1.2, "function": "InitiationOfParticle", "string": "RightHand"},
                         {"time": 0.5, "function": "soundEffects"},
                         {"time": 1.0, "function": "HitReact", "int": 2},
                         {"time": 0.1, "function": "SetDamage", "float": 4},
                         {"time": 0.5, "function": "Show", "bool": false}],
              "curves": [{"parameter": "X", "keys": [[0, 0], [0.3, 1], [0.6, 0]]}],
              "rootMotion": {"velocity": [0, 0, 0.8], "perParameter": {"X": [1.5, 0, 0]}} },
             {"name": "throw", "length": 1} ]
})";

// The document sets a field on one item and leaves it out on another, so written values and
// defaults are checked side by side: Approach has a speed and a speed parameter while Throw has
// neither, and walk_in gives pose, frame rate and loop while throw gives just its name and length.
TEST(AnimatorControllerData, ParsesEveryPartWithItsDefaults) {
    const ControllerPtr c = AnimatorController::parse(kFullDocument, "animation/Combo1.json");
    EXPECT_EQ(c->name(), "Combo1");
    EXPECT_EQ(c->source(), "animation/Combo1.json");

    // An ASSERT, not an EXPECT, because the lines below index up to [3]; with a shorter list they
    // would read past its end. The same guard stands before the curves, the root motion parameters
    // and the transitions.
    ASSERT_EQ(c->parameters().size(), 4u);
    EXPECT_EQ(c->parameters()[0].type, engine::AnimParameterType::Bool);
    EXPECT_TRUE(c->parameters()[0].defaultBool);
    EXPECT_EQ(c->parameters()[1].defaultInt, 3);
    EXPECT_FLOAT_EQ(c->parameters()[2].defaultFloat, 0.25f);
    EXPECT_EQ(c->parameters()[3].type, engine::AnimParameterType::Trigger);

    // Throw is the second state in the document, so this would fail if the parser ignored
    // "defaultState" and took the first one.
    EXPECT_EQ(c->defaultState(), c->stateIndex("Throw"));
    const engine::AnimState* approach = c->findState("Approach");
    ASSERT_NE(approach, nullptr);
    EXPECT_FLOAT_EQ(approach->speed, 1.5f);
    // The name in the document has been resolved to an index into parameters(). A state without a
    // speed parameter holds -1, checked for Throw below, so code that uses the index must test for
    // that before reading the list.
    EXPECT_EQ(approach->speedParameter, c->parameterIndex("X"));
    EXPECT_TRUE(approach->hasTag("Moving"));
    EXPECT_FALSE(approach->hasTag("Idle"));
    EXPECT_EQ(c->findState("Throw")->speedParameter, -1);
    EXPECT_FLOAT_EQ(c->findState("Throw")->speed, 1.0f);

    const engine::AnimClip& walk = c->clipOf(*approach);
    EXPECT_EQ(walk.pose, "walk");
    EXPECT_FLOAT_EQ(walk.frameRate, 24.0f);
    EXPECT_TRUE(walk.loop);
    const engine::AnimClip* thr = c->findClip("throw");
    ASSERT_NE(thr, nullptr);
    // With no "pose" given, the clip's own name is used; with no "frameRate", 30; with no "loop",
    // the clip plays once. The walk_in clip above has a pose that differs from its name, which
    // shows that a written pose wins over this fallback.
    EXPECT_EQ(thr->pose, "throw");
    EXPECT_FLOAT_EQ(thr->frameRate, 30.0f);
    EXPECT_FALSE(thr->loop);

    // Events in time order, file order among equal times; a float argument written as 4 stays a float.
    std::vector<std::string> order;
    // The file lists the times 1.2, 0.5, 1.0, 0.1, 0.5. Sorted they are 0.1, 0.5, 0.5, 1.0, 1.2,
    // and soundEffects stays ahead of Show at 0.5 because it is written first, so the sort must be
    // a stable one.
    for (const auto& e : walk.events) order.push_back(e.function);
    EXPECT_THAT(order, ElementsAre("SetDamage", "soundEffects", "Show", "HitReact", "InitiationOfParticle"));
    // std::get throws when the variant holds another type, so these two lines check the stored
    // type as well as the value. The indexes follow the sorted order: [0] is SetDamage, which is
    // fourth in the file, and [3] is HitReact, which is third.
    EXPECT_FLOAT_EQ(std::get<float>(walk.events[0].argument), 4.0f);
    EXPECT_EQ(std::get<int>(walk.events[3].argument), 2);

    ASSERT_EQ(walk.curves.size(), 1u);
    // The keys are (0, 0), (0.3, 1), (0.6, 0) with straight lines between them: 0.15 is halfway up
    // and 0.45 halfway down, both 0.5. Before the first key and after the last the curve holds
    // that key's value, here 0 at both ends.
    EXPECT_FLOAT_EQ(walk.curves[0].evaluate(0.15f), 0.5f);
    EXPECT_FLOAT_EQ(walk.curves[0].evaluate(0.45f), 0.5f);
    EXPECT_FLOAT_EQ(walk.curves[0].evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(walk.curves[0].evaluate(2.0f), 0.0f);
    expectNear(walk.rootMotion.velocity, {0, 0, 0.8f});
    ASSERT_EQ(walk.rootMotion.perParameter.size(), 1u);
    expectNear(walk.rootMotion.perParameter[0].velocity, {1.5f, 0, 0});

    ASSERT_EQ(c->transitions().size(), 3u);
    // The document writes "exitTime": null for this transition, and that must read as no exit time
    // at all, not as 0 or as a value of the wrong type.
    EXPECT_FALSE(c->transitions()[0].exitTime.has_value());
    EXPECT_EQ(c->transitions()[0].conditions[1].mode, engine::AnimConditionMode::NotEqual);
    EXPECT_FLOAT_EQ(c->transitions()[0].conditions[1].threshold, 2.0f);
    // A transition from "*" keeps -1 as its source, since it belongs to no single state.
    EXPECT_EQ(c->transitions()[1].from, -1);
    EXPECT_TRUE(c->transitions()[1].canTransitionToSelf);
    // The lists hold indexes into transitions(), in two separate places: number 1 is from "*" and
    // stands in the any-state list, number 2 leaves Throw and stands in that state's list. An
    // any-state transition is not repeated in the state's own list, so whoever looks for a way out
    // must go through both.
    EXPECT_THAT(c->anyStateTransitions(), ElementsAre(1));
    EXPECT_THAT(c->findState("Throw")->transitions, ElementsAre(2));
    EXPECT_FLOAT_EQ(*c->transitions()[2].exitTime, 0.75f);
}

// eventUses() pairs a clip and a function with the type of argument passed, so a caller can
// compare a controller with the operations that exist without playing it. The entries follow the
// sorted events, and an event without an argument is reported as "nothing". The clip throw has no
// events and adds no entry.
TEST(AnimatorControllerData, ListsEveryEventWithItsArgumentType) {
    const ControllerPtr c = AnimatorController::parse(kFullDocument, "animation/Combo1.json");
    std::vector<std::string> uses;
    for (const auto& u : c->eventUses())
        uses.push_back(fmt::format("{} {} {}", u.clip, u.function, engine::argTypeName(u.argumentType)));
    EXPECT_THAT(uses, ElementsAre("walk_in SetDamage a float", "walk_in soundEffects nothing", "walk_in Show a bool",
                                  "walk_in HitReact an int", "walk_in InitiationOfParticle a string"));
}

// Adds files to the global catalogue for one test and takes them out again.
class CatalogFiles {
public:
    // Takes the files out first and then empties the controller cache. Without the second step a
    // controller loaded from a removed file would still be handed out by load() in a later test of
    // the same process.
    ~CatalogFiles() {
        for (const auto& p : paths_) engine::AssetCatalog::global().remove(p);
        AnimatorController::clearCache();
    }
    // Adding a path again replaces what load() will read, which the test uses to put a mended file
    // in place of a broken one. The path is then listed twice in paths_, and the destructor calls
    // remove() for both entries.
    void add(const std::string& path, const std::string& text) {
        engine::AssetCatalog::global().add(path, text);
        paths_.push_back(path);
    }

private:
    std::vector<std::string> paths_;
};

// load() takes the bare name and makes the path from it: TestLoadIdle becomes
// animation/TestLoadIdle.json, which is also the controller's source. The test goes through a
// first load, a load from the cache, a load after clearing, a missing file, a broken file and the
// same file mended.
TEST(AnimatorControllerData, LoadsFromTheCatalogueOnceAndFailsLoudlyOnAMissingOrBrokenFile) {
    CatalogFiles files;
    files.add("animation/TestLoadIdle.json", R"({"name": "Idle", "clips": [{"name": "c", "length": 1}],
                                                 "states": [{"name": "A", "clip": "c"}]})");
    files.add("animation/TestLoadBroken.json",
              "{\"name\": \"B\",\n \"clips\": [],\n \"states\": [{\"name\": \"A\", \"clip\": \"c\"}]}");
    const ControllerPtr a = AnimatorController::load("TestLoadIdle");
    EXPECT_EQ(a->name(), "Idle");
    EXPECT_EQ(a->source(), "animation/TestLoadIdle.json");
    // Compares pointers, not contents: the second load has to return the very same controller
    // object.
    EXPECT_EQ(AnimatorController::load("TestLoadIdle"), a);
    AnimatorController::clearCache();
    // The variable a still holds the old controller, so its address cannot be used again for the
    // new one. The pointers therefore differ exactly when load() has parsed the file anew.
    EXPECT_NE(AnimatorController::load("TestLoadIdle"), a);

    EXPECT_THAT([] { AnimatorController::load("TestLoadNowhere"); },
                testing::ThrowsMessage<AssetError>(HasSubstr("animation/TestLoadNowhere.json: no such file")));
    EXPECT_THAT([] { AnimatorController::load("TestLoadBroken"); },
                testing::ThrowsMessage<AssetError>(
                    testing::StartsWith("animation/TestLoadBroken.json:3: state \"A\" plays clip \"c\"")));
    // Nothing broken is cached: the fixed file loads.
    files.add("animation/TestLoadBroken.json", R"({"name": "B", "clips": [{"name": "c", "length": 1}],
                                                   "states": [{"name": "A", "clip": "c"}]})");
    EXPECT_EQ(AnimatorController::load("TestLoadBroken")->name(), "B");

    // assetNames() gives names in the form load() takes, without folder and ending. The check asks
    // for a superset because the global catalogue may hold other controllers besides the two added
    // here.
    const auto names = AnimatorController::assetNames(engine::AssetCatalog::global());
    EXPECT_THAT(names, testing::IsSupersetOf({"TestLoadIdle", "TestLoadBroken"}));
}

// ---------------------------------------------------------------- the animator in a world

// Receives clip events; "Interrupt" runs whatever the test set.
class Receiver : public Component {
public:
    // One line of text per operation received, with its argument formatted in, so a test can check
    // names, arguments and order with a single ElementsAre. It goes away with the receiver; a test
    // that destroys the object must read the journal instead.
    std::vector<std::string> calls;
    std::vector<long> frames;                     // the frame of each call
    std::vector<std::string>* journal = nullptr;  // a copy of the calls that outlives this receiver
    // Runs in the middle of the animator's step, since clip events are delivered from there. It
    // may be left empty, and then Interrupt just records its call.
    std::function<void(Receiver&)> interrupt;

    void Mark(const std::string& label) { note(label); }
    void HitReact(int n) { note(fmt::format("HitReact {}", n)); }
    void SetDamage(float d) { note(fmt::format("SetDamage {:.1f}", d)); }
    void InitiationOfParticle(const std::string& where) { note("Particle " + where); }
    void Show(bool on) { note(on ? "Show on" : "Show off"); }
    void soundEffects() { note("soundEffects"); }
    // The call is recorded before the callback runs, because the callback may destroy this object
    // or unload its scene. For the same reason nothing follows the callback in this body; a line
    // added after it could touch a receiver that is gone.
    void Interrupt() {
        note("Interrupt");
        if (interrupt) interrupt(*this);
    }

    const engine::OpTable& operations() const override {
        // These names are what a clip event's "function" is matched against, so a method that is
        // not listed here cannot be reached by an event and ends in the error the NobodyListens
        // event provokes. The table is static: it is built on first use and shared by the
        // receivers, with the object supplied at the call.
        static const engine::OpTable table{engine::op("Mark", &Receiver::Mark),
                                           engine::op("HitReact", &Receiver::HitReact),
                                           engine::op("SetDamage", &Receiver::SetDamage),
                                           engine::op("InitiationOfParticle", &Receiver::InitiationOfParticle),
                                           engine::op("Show", &Receiver::Show),
                                           engine::op("soundEffects", &Receiver::soundEffects),
                                           engine::op("Interrupt", &Receiver::Interrupt)};
        return table;
    }

private:
    // The journal gets its copy first because the next line moves the string away; in the other
    // order the journal would receive a moved-from string. The frame number is pushed in step with
    // calls, so frames[i] belongs to calls[i].
    void note(std::string what) {
        if (journal) journal->push_back(what);
        calls.push_back(std::move(what));
        frames.push_back(world().time().frameCount);
    }
};

class AnimatorTest : public WorldTest {
protected:
    // Plain pointers into the world, which made the objects. Copying a Rig copies just the
    // pointers, and they are good until the object is destroyed or its scene is unloaded.
    struct Rig {
        GameObject* object = nullptr;
        Animator* animator = nullptr;
        Receiver* receiver = nullptr;
    };
    // Builds an object with a receiver and an animator and starts the controller on it. Setting
    // the controller puts the animator in its default state at once, so a test can set parameters
    // right after make(), before the first frame. The name matters where a test looks the object
    // up again in the world.
    Rig make(const std::string& doc, const char* name = "fighter") {
        Rig r;
        r.object = world->createObject(name);
        r.receiver = r.object->addComponent<Receiver>();
        r.animator = r.object->addComponent<Animator>();
        r.animator->setController(parse(doc));
        return r;
    }
    static std::string stateOf(const Animator* a) { return a->getCurrentAnimatorStateInfo().name(); }
    // Normalised time is counted in clip lengths and is not wrapped for a looping clip: 1.6 means
    // 60% into the second cycle. Several tests depend on the whole part to tell the cycles apart.
    static float timeOf(const Animator* a) { return a->getCurrentAnimatorStateInfo().normalizedTime; }
};

// Two states A and B on 1 s clips, A -> B on the given conditions.
std::string twoStates(const std::string& conditions) {
    // Doubled braces are literal ones for fmt; the single pair takes the text of `conditions`
    // unchanged. That text need not end with the array: the exit time test passes an array
    // followed by a further "exitTime" field. The defaults n = 2 and f = 0.5 are the thresholds
    // used in the condition table, so an untouched parameter sits exactly on the threshold.
    return fmt::format(R"({{
  "name": "T",
  "parameters": [{{"name": "b", "type": "bool"}}, {{"name": "n", "type": "int", "default": 2}},
                 {{"name": "f", "type": "float", "default": 0.5}}, {{"name": "t", "type": "trigger"}}],
  "clips": [{{"name": "c", "length": 1}}],
  "states": [{{"name": "A", "clip": "c"}}, {{"name": "B", "clip": "c"}}],
  "transitions": [{{"from": "A", "to": "B", "conditions": {}}}]
}})",
                       conditions);
}

struct ConditionCase {
    const char* name;
    std::string conditions;
    // Left null when the parameters are to stay at their defaults. The test has to check for that,
    // as calling an empty std::function throws.
    std::function<void(Animator&)> set;
    bool moves;
};

class ConditionTest : public AnimatorTest, public testing::WithParamInterface<ConditionCase> {};

// One document per case, with a single transition from A to B. Two frames are run, which leaves
// the one-second clip far from its end, so a change of state can come from the conditions alone.
TEST_P(ConditionTest, TransitionFiresExactlyWhenItsConditionsHold) {
    const ConditionCase& c = GetParam();
    Rig r = make(twoStates(c.conditions));
    if (c.set) c.set(*r.animator);
    frames(2);
    EXPECT_EQ(stateOf(r.animator), c.moves ? "B" : "A");
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, ""));
}

// The cases go in pairs around an edge. Greater and less are strict: n stays at its default 2 for
// the AtThreshold cases and neither fires. FloatEquals can compare exactly because 0.5 has an
// exact binary form. AllConditionsNeeded sets b but leaves n at 2, which is not greater than 2, so
// one condition that fails is enough to hold the transition back.
INSTANTIATE_TEST_SUITE_P(
    Table, ConditionTest,
    testing::Values(
        ConditionCase{"IfWhenSet", R"([{"parameter": "b", "mode": "if"}])", [](Animator& a) { a.setBool("b", true); },
                      true},
        ConditionCase{"IfWhenUnset", R"([{"parameter": "b", "mode": "if"}])", nullptr, false},
        ConditionCase{"IfNotWhenUnset", R"([{"parameter": "b", "mode": "ifNot"}])", nullptr, true},
        ConditionCase{"IfNotWhenSet", R"([{"parameter": "b", "mode": "ifNot"}])",
                      [](Animator& a) { a.setBool("b", true); }, false},
        ConditionCase{"IntGreaterAbove", R"([{"parameter": "n", "mode": "greater", "threshold": 2}])",
                      [](Animator& a) { a.setInt("n", 3); }, true},
        ConditionCase{"IntGreaterAtThreshold", R"([{"parameter": "n", "mode": "greater", "threshold": 2}])", nullptr,
                      false},
        ConditionCase{"IntLessBelow", R"([{"parameter": "n", "mode": "less", "threshold": 2}])",
                      [](Animator& a) { a.setInt("n", 1); }, true},
        ConditionCase{"IntLessAtThreshold", R"([{"parameter": "n", "mode": "less", "threshold": 2}])", nullptr, false},
        ConditionCase{"IntEquals", R"([{"parameter": "n", "mode": "equals", "threshold": 2}])", nullptr, true},
        ConditionCase{"IntEqualsOther", R"([{"parameter": "n", "mode": "equals", "threshold": 2}])",
                      [](Animator& a) { a.setInt("n", 4); }, false},
        ConditionCase{"IntNotEqual", R"([{"parameter": "n", "mode": "notEqual", "threshold": 2}])",
                      [](Animator& a) { a.setInt("n", -2); }, true},
        ConditionCase{"IntNotEqualSame", R"([{"parameter": "n", "mode": "notEqual", "threshold": 2}])", nullptr, false},
        ConditionCase{"FloatGreater", R"([{"parameter": "f", "mode": "greater", "threshold": 0.5}])",
                      [](Animator& a) { a.setFloat("f", 0.51f); }, true},
        ConditionCase{"FloatGreaterAtThreshold", R"([{"parameter": "f", "mode": "greater", "threshold": 0.5}])",
                      nullptr, false},
        ConditionCase{"FloatLess", R"([{"parameter": "f", "mode": "less", "threshold": 0.5}])",
                      [](Animator& a) { a.setFloat("f", 0.49f); }, true},
        ConditionCase{"FloatEquals", R"([{"parameter": "f", "mode": "equals", "threshold": 0.5}])", nullptr, true},
        ConditionCase{"TriggerSet", R"([{"parameter": "t", "mode": "if"}])", [](Animator& a) { a.setTrigger("t"); },
                      true},
        ConditionCase{"TriggerUnset", R"([{"parameter": "t", "mode": "if"}])", nullptr, false},
        ConditionCase{"AllConditionsNeeded",
                      R"([{"parameter": "b", "mode": "if"}, {"parameter": "n", "mode": "greater", "threshold": 2}])",
                      [](Animator& a) { a.setBool("b", true); }, false},
        ConditionCase{"AllConditionsMet",
                      R"([{"parameter": "b", "mode": "if"}, {"parameter": "n", "mode": "greater", "threshold": 2}])",
                      [](Animator& a) {
                          a.setBool("b", true);
                          a.setInt("n", 5);
                      },
                      true}),
    [](const testing::TestParamInfo<ConditionCase>& p) { return p.param.name; });

// Three animators run side by side through the same seconds: one that leaves halfway through its
// clip, one whose exit time of 1.5 lies in the second cycle of a loop, and one that needs both a
// bool and an exit time. The samples are taken a little before and after each exit time, so the
// rounding to whole frames does not matter.
TEST_F(AnimatorTest, ExitTimeWaitsForTheNormalisedTimeAndCountsLoops) {
    Rig once = make(R"({"name": "T", "clips": [{"name": "c", "length": 1}],
        "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
        "transitions": [{"from": "A", "to": "B", "exitTime": 0.5}]})",
                    "once");
    Rig looping = make(R"({"name": "T", "clips": [{"name": "c", "length": 1, "loop": true}],
        "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
        "transitions": [{"from": "A", "to": "B", "exitTime": 1.5}]})",
                       "looping");
    // The argument closes the conditions array and goes on with a further field, which twoStates()
    // pastes into the transition as it stands. The bool is set at the start, so at 0.45 s it is
    // the exit time alone that keeps this animator in A.
    Rig gated = make(twoStates(R"([{"parameter": "b", "mode": "if"}], "exitTime": 0.5)"), "gated");
    gated.animator->setBool("b", true);

    seconds(0.45);
    EXPECT_EQ(stateOf(once.animator), "A");
    EXPECT_EQ(stateOf(gated.animator), "A");
    seconds(0.1);
    EXPECT_EQ(stateOf(once.animator), "B");
    EXPECT_EQ(stateOf(gated.animator), "B");
    // The looping animator is at 0.55, past the half of its first cycle. It must still be in A:
    // the exit time 1.5 is compared with the whole normalised time, not with its fraction, which
    // would have passed 0.5 here already.
    EXPECT_EQ(stateOf(looping.animator), "A");
    EXPECT_NEAR(timeOf(looping.animator), 0.55f, 0.02f);
    seconds(0.9);
    EXPECT_EQ(stateOf(looping.animator), "A");
    EXPECT_NEAR(timeOf(looping.animator), 1.45f, 0.02f);
    // Brings the total to about 1.55 s, which is past 1.5 on a one-second clip.
    seconds(0.1);
    EXPECT_EQ(stateOf(looping.animator), "B");
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatTakesItAndWaitsOtherwise) {
    Rig r = make(R"({"name": "T",
        "parameters": [{"name": "go", "type": "bool"}, {"name": "t", "type": "trigger"}],
        "clips": [{"name": "c", "length": 1}],
        "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}, {"name": "C", "clip": "c"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "go", "mode": "if"}]},
                        {"from": "B", "to": "C", "conditions": [{"parameter": "t", "mode": "if"}]},
                        {"from": "C", "to": "B", "conditions": [{"parameter": "t", "mode": "if"}]}]})");
    Animator* a = r.animator;
    a->setTrigger("t");
    frames(3);
    EXPECT_EQ(stateOf(a), "A");  // nothing out of A uses it: it stays set
    // getBool() also reads a trigger, and gives whether it is still waiting. Here no transition
    // has used it for three frames, so it is still set.
    EXPECT_TRUE(a->getBool("t"));

    a->setBool("go", true);
    // The trigger is already waiting when go opens the way, yet after one frame the animator is in
    // B and not in C. So one step takes a single transition, and the next one is looked for on the
    // following frame.
    frames(1);
    EXPECT_EQ(stateOf(a), "B");
    frames(1);
    EXPECT_EQ(stateOf(a), "C");  // B -> C took the trigger, so C -> B does not fire too
    EXPECT_FALSE(a->getBool("t"));
    frames(3);
    EXPECT_EQ(stateOf(a), "C");

    a->setTrigger("t");
    // A trigger taken back before a step has run leaves no trace, so C -> B, which waits for it,
    // does not fire.
    a->resetTrigger("t");
    frames(2);
    EXPECT_EQ(stateOf(a), "C");
}

const char* const kAnyState = R"({"name": "T",
    "parameters": [{"name": "go", "type": "bool"}, {"name": "hit", "type": "trigger"},
                   {"name": "again", "type": "trigger"}],
    "clips": [{"name": "c", "length": 1, "loop": true},
              {"name": "react", "length": 1, "loop": true,
               "events": [{"time": 0, "function": "Mark", "string": "enter"}]}],
    "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}, {"name": "Hit", "clip": "react"}],
    "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "go", "mode": "if"}]},
                    {"from": "*", "to": "Hit", "conditions": [{"parameter": "hit", "mode": "if"}]},
                    {"from": "*", "to": "Hit", "conditions": [{"parameter": "again", "mode": "if"}],
                     "canTransitionToSelf": true}]})";

// In A both ways out are open on the same frame: A to B on go, and any state to Hit on hit. The
// any-state one must win although it stands later in the document. The second part tells the two
// transitions into Hit apart by whether they may restart the state they are already in.
TEST_F(AnimatorTest, AnyStateTransitionComesFirstAndReentersOnlyWhenAllowed) {
    Rig r = make(kAnyState);
    Animator* a = r.animator;
    a->setBool("go", true);
    a->setTrigger("hit");
    frames(1);
    EXPECT_EQ(stateOf(a), "Hit");
    // The event at time 0 is delivered on the very frame that enters the state. The tests count
    // these "enter" marks to see how often the state was started.
    EXPECT_THAT(r.receiver->calls, ElementsAre("enter"));

    seconds(0.5);
    a->setTrigger("hit");  // already in Hit, and this one may not re-enter
    frames(2);
    EXPECT_EQ(stateOf(a), "Hit");
    // The time has run on past half the clip, so the state was not restarted. It is also still
    // below 1, so the loop has not come round to the event at time 0 and added a mark of its own.
    EXPECT_GT(timeOf(a), 0.5f);
    // A transition that is refused does not use up its trigger. The trigger would stay set into
    // whatever comes next, so it is cleared before the other one is tried.
    EXPECT_TRUE(a->getBool("hit"));
    a->resetTrigger("hit");

    a->setTrigger("again");
    frames(1);
    EXPECT_EQ(stateOf(a), "Hit");
    // Re-entering sets the time back to 0 and the same frame then plays on from there, so a single
    // 1/60 s step on a one-second clip leaves 0.0167, neither 0 nor the old time.
    EXPECT_NEAR(timeOf(a), 1.0f / 60.0f, 1e-4f);
    EXPECT_FALSE(a->getBool("again"));
    EXPECT_THAT(r.receiver->calls, ElementsAre("enter", "enter"));
}

// ---- clip events

// A 1.01 s clip with events at its start, inside and at its very end.
const char* const kOnceClip = R"({"name": "T", "clips": [{"name": "c", "length": 1.01, "events": [
    {"time": 0, "function": "Mark", "string": "start"}, {"time": 0.105, "function": "Mark", "string": "a"},
    {"time": 0.372, "function": "Mark", "string": "b"}, {"time": 0.618, "function": "Mark", "string": "c"},
    {"time": 1.01, "function": "Mark", "string": "end"}]}],
    "states": [{"name": "A", "clip": "c"}]})";

struct SpeedCase {
    const char* name;
    float speed;
    // Must be enough to play the 1.01 s clip to its end at the given speed in the crossing test.
    // At half speed that takes 1.01 × 60 / 0.5 = 121.2, so 122 frames, and the case runs 130. The
    // loop test uses the number for the time played as well.
    int frames;
};

class EventCrossingTest : public AnimatorTest, public testing::WithParamInterface<SpeedCase> {};

// Checks both that an event is neither lost nor repeated and that it comes on the right frame. The
// runs go on for some frames after the end of the clip, so an end event that fired again while the
// clip rests there would show as an extra call.
TEST_P(EventCrossingTest, EachEventOfAClipFiresOnceOnTheFrameItIsCrossed) {
    const SpeedCase& c = GetParam();
    Rig r = make(kOnceClip);
    r.animator->speed = c.speed;
    frames(c.frames);
    EXPECT_THAT(r.receiver->calls, ElementsAre("start", "a", "b", "c", "end"));
    // The first frame whose clip time reaches the event's time, 1/60 s × speed a frame.
    const float times[] = {0.0f, 0.105f, 0.372f, 0.618f, 1.01f};
    std::vector<long> expected;
    // Example at normal speed: 0.372 × 60 = 22.32, so the event comes on frame 23; at triple speed
    // it is 7.44, so frame 8. The lower bound of 1 is for the event at time 0, which comes on the
    // first frame. Apart from that one, no time falls on a whole frame at the speeds in the table,
    // so rounding cannot move an event by a frame; keep to that when changing times or speeds.
    for (float t : times) expected.push_back(std::max(1L, static_cast<long>(std::ceil(t * 60.0f / c.speed))));
    EXPECT_EQ(r.receiver->frames, expected);
}

// OneHugeStep plays 1000 / 60, about 16.7 s, in the first frame. The clip does not loop, so all
// five events must come in order on frame 1 and not again on the two frames after it.
INSTANTIATE_TEST_SUITE_P(Speeds, EventCrossingTest,
                         testing::Values(SpeedCase{"Half", 0.5f, 130}, SpeedCase{"Normal", 1.0f, 70},
                                         SpeedCase{"Triple", 3.0f, 25}, SpeedCase{"OneHugeStep", 1000.0f, 3}),
                         [](const testing::TestParamInfo<SpeedCase>& p) { return p.param.name; });

// A 0.46 s looping clip with events at 0, 0.1 and 0.4.
const char* const kLoopClip = R"({"name": "T", "clips": [{"name": "c", "length": 0.46, "loop": true, "events": [
    {"time": 0.4, "function": "Mark", "string": "b"}, {"time": 0, "function": "Mark", "string": "z"},
    {"time": 0.1, "function": "Mark", "string": "a"}]}],
    "states": [{"name": "A", "clip": "c"}]})";

class LoopEventTest : public AnimatorTest, public testing::WithParamInterface<SpeedCase> {};

// Counts the calls by label and compares them with the number of cycles that fit into the time
// played. A step may span several cycles, so the animator has to deliver the events of the cycles
// it jumps over as well as those of the one it lands in.
TEST_P(LoopEventTest, EventsOfALoopingClipFireOnEveryCycle) {
    const SpeedCase& c = GetParam();
    Rig r = make(kLoopClip);
    r.animator->speed = c.speed;
    frames(c.frames);
    const double played = static_cast<double>(c.speed) * c.frames / 60.0;
    std::map<std::string, int> counts;
    for (const auto& call : r.receiver->calls) ++counts[call];
    // An event at t fires on each cycle k with k × 0.46 + t within the time played.
    auto cycles = [&](double t) { return static_cast<int>(std::floor((played - t) / 0.46)) + 1; };
    EXPECT_EQ(counts["z"], cycles(0.0));
    EXPECT_EQ(counts["a"], cycles(0.1));
    EXPECT_EQ(counts["b"], cycles(0.4));
    // The next check takes the first four calls by iterator, which would run past the end of a
    // shorter list.
    ASSERT_GE(r.receiver->calls.size(), 4u);
    // The document lists b, z, a, while the calls must come as z, a, b and then z again: in time
    // order within a cycle, with the start of the next cycle after the end of this one.
    EXPECT_THAT(std::vector<std::string>(r.receiver->calls.begin(), r.receiver->calls.begin() + 4),
                ElementsAre("z", "a", "b", "z"));
    EXPECT_NEAR(timeOf(r.animator), played / 0.46, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Speeds, LoopEventTest,
                         testing::Values(SpeedCase{"Half", 0.5f, 120}, SpeedCase{"Normal", 1.0f, 120},
                                         SpeedCase{"Triple", 3.0f, 120}, SpeedCase{"OneHugeStep", 240.0f, 1}),
                         [](const testing::TestParamInfo<SpeedCase>& p) { return p.param.name; });

TEST_F(AnimatorTest, EventsReachNamedOperationsWithTheirArgumentsAndAMissingOneIsLoggedOnce) {
    Rig r = make(R"({"name": "T", "clips": [{"name": "c", "length": 0.5, "loop": true, "events": [
        {"time": 0.05, "function": "HitReact", "int": 2}, {"time": 0.1, "function": "SetDamage", "float": 4},
        {"time": 0.15, "function": "InitiationOfParticle", "string": "RightHand"},
        {"time": 0.2, "function": "Show", "bool": true}, {"time": 0.25, "function": "soundEffects"},
        {"time": 0.3, "function": "NobodyListens"}]}],
        "states": [{"name": "A", "clip": "c"}]})");
    auto* second = r.object->addComponent<Receiver>();  // every component with the operation gets it
    // 1.13 s is 2.26 cycles of the 0.5 s clip. The third cycle has reached 0.13 s, past the events
    // at 0.05 and 0.1 but not the one at 0.15, hence five calls, five calls and two.
    seconds(1.13);                                      // two cycles and a bit
    EXPECT_THAT(r.receiver->calls, ElementsAre("HitReact 2", "SetDamage 4.0", "Particle RightHand", "Show on",
                                               "soundEffects", "HitReact 2", "SetDamage 4.0", "Particle RightHand",
                                               "Show on", "soundEffects", "HitReact 2", "SetDamage 4.0"));
    EXPECT_EQ(second->calls, r.receiver->calls);
    // NobodyListens is crossed twice, at 0.3 s and 0.8 s, on an object with two receivers, and
    // still leaves one error. The message names the event and the controller's source, which is
    // enough to find the line in the data.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "clip event \"NobodyListens\""));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "test.json"));
}

// ---- curves and root motion

TEST_F(AnimatorTest, CurveDrivesItsFloatParameterFromTheClipTime) {
    Rig r = make(R"({"name": "T", "parameters": [{"name": "Attacking", "type": "float"}],
        "clips": [{"name": "c", "length": 1,
                   "curves": [{"parameter": "Attacking", "keys": [[0.2, 0], [0.5, 1], [0.8, 0]]}]}],
        "states": [{"name": "A", "clip": "c"}]})");
    Animator* a = r.animator;
    std::vector<float> seen;
    // Each wait is worked out from the world's own clock and not from the previous sample, so the
    // rounding of one wait to whole frames does not add up over the samples.
    for (double until : {0.1, 0.35, 0.5, 0.65, 0.9, 1.5}) {
        seconds(until - world->time().time);
        seen.push_back(a->getFloat("Attacking"));
    }
    // The curve rises from 0 at 0.2 to 1 at 0.5 and falls to 0 at 0.8, so 0.35 and 0.65 give 0.5.
    // The last sample lies after the end of the clip, which does not loop, and the value stays at
    // that of the last key. One frame changes the value by about 0.056 on the slopes, so the
    // tolerance of 0.03 is less than a frame.
    const float expected[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 0.03f) << "sample " << i;

    // A value written by hand is overwritten by the curve on the next step.
    a->play("A", 0.5f);
    a->setFloat("Attacking", 7.0f);
    frames(1);
    // One frame after 0.5 the time is 0.517 and the curve has dropped to about 0.944, which is why
    // the tolerance is wider here. The 7 written by hand is far outside it.
    EXPECT_NEAR(a->getFloat("Attacking"), 1.0f, 0.06f);
}

const char* const kWalk = R"({"name": "T",
    "parameters": [{"name": "X", "type": "float"}, {"name": "Y", "type": "float"}],
    "clips": [{"name": "walk", "length": 1, "loop": true,
               "rootMotion": {"velocity": [0, 0, 2], "perParameter": {"X": [1, 0, 0], "Y": [0, 0, 1.5]}}},
              {"name": "lunge", "length": 0.5, "rootMotion": {"velocity": [0, 0, 2]}}],
    "states": [{"name": "Walk", "clip": "walk"}, {"name": "Lunge", "clip": "lunge"}]})";

// The bodies are turned by 90 degrees about y, which takes their forward axis z to world +x and
// their x axis to world -z. The motion is the clip's base velocity plus, for each listed
// parameter, its velocity times the parameter's value, all scaled by the animator's speed.
TEST_F(AnimatorTest, RootMotionMovesTheBodyWhereItFacesScaledByParametersAndSpeed) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> set;
        vec3 after;  // position after one second, facing +x
    };
    // ForwardParameter: 2 + 1.5 × 2 = 5 along the facing. SidewaysParameter: 1 × 0.5 along the
    // body's x, which is world -z, hence -0.5. ClipEndsAndStops: the lunge lasts 0.5 s at 2 a
    // second and does not loop, so the body moves 1 and then stands still for the rest of the
    // second.
    const std::vector<Case> cases{
        {"Base", nullptr, {2, 0, 0}},
        {"SidewaysParameter", [](Animator& a) { a.setFloat("X", 0.5f); }, {2, 0, -0.5f}},
        {"ForwardParameter", [](Animator& a) { a.setFloat("Y", 2.0f); }, {5, 0, 0}},
        {"HalfSpeed", [](Animator& a) { a.speed = 0.5f; }, {1, 0, 0}},
        {"Off", [](Animator& a) { a.applyRootMotion = false; }, {0, 0, 0}},
        {"ClipEndsAndStops", [](Animator& a) { a.play("Lunge"); }, {1, 0, 0}},
    };
    std::vector<Rig> rigs;
    // The rigs are all built first and then share a single second of the world's time. They start
    // at the same point, so this depends on the bodies not pushing each other.
    for (const Case& c : cases) {
        Rig r = make(kWalk, c.name);
        r.object->transform().setEulerAngles({0, 90, 0});
        r.object->transform().setPosition({0, 0, 0});
        if (c.set) c.set(*r.animator);
        rigs.push_back(r);
    }
    seconds(1.0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        expectNear(rigs[i].object->transform().position(), cases[i].after, 0.01f);
    }
}

TEST_F(AnimatorTest, RootMotionFollowsTheParentsTurnToo) {
    GameObject* ring = world->createObject("ring");
    ring->transform().setEulerAngles({0, -90, 0});
    ring->transform().setPosition({10, 0, 0});
    Rig r = make(kWalk);
    // With false the child keeps its local values, so it starts at the ring's own position with no
    // turn of its own. The ring's turn of -90 degrees takes forward to world -x: after one second
    // at 2 a second the body is at 10 - 2 = 8, while its local position reads (0, 0, 2).
    r.object->transform().setParent(&ring->transform(), false);
    seconds(1.0);
    expectNear(r.object->transform().position(), {8, 0, 0}, 0.01f);
    expectNear(r.object->transform().localPosition(), {0, 0, 2}, 0.01f);
}

// ---- freezing, disabling, resetting

TEST_F(AnimatorTest, SpeedZeroTimeScaleZeroAndADisabledAnimatorFreezeEverything) {
    struct Case {
        const char* name;
        // Gets both the world and the animator because the cases stop time in different places: on
        // the animator, in the world's clock, or by switching the component off.
        std::function<void(engine::World&, Animator&, bool)> freeze;  // true: freeze, false: thaw
    };
    const std::vector<Case> cases{
        {"SpeedZero", [](engine::World&, Animator& a, bool on) { a.speed = on ? 0.0f : 1.0f; }},
        {"TimeScaleZero", [](engine::World& w, Animator&, bool on) { w.time().timeScale = on ? 0.0f : 1.0f; }},
        {"Disabled", [](engine::World&, Animator& a, bool on) { a.setEnabled(!on); }},
    };
    // Built so that anything that ran on during the freeze would show: an event at 0.5, a steady
    // root motion and a transition that waits for go.
    const std::string doc = R"({"name": "T", "parameters": [{"name": "go", "type": "bool"}],
        "clips": [{"name": "walk", "length": 1, "loop": true,
                   "events": [{"time": 0.5, "function": "Mark", "string": "step"}],
                   "rootMotion": {"velocity": [0, 0, 1]}}],
        "states": [{"name": "A", "clip": "walk"}, {"name": "B", "clip": "walk"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "go", "mode": "if"}]}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r = make(doc, c.name);
        // Stops at 0.3 s, before the event at 0.5. The frozen second that follows would carry a
        // running clip across that event, so an empty call list proves that no time was played.
        seconds(0.3);
        const float t0 = timeOf(r.animator);
        const vec3 p0 = r.object->transform().position();
        c.freeze(*world, *r.animator, true);
        // Set while frozen. The write has to be kept, but the transition it allows must wait: the
        // state is still A a second later, and B on the first frame after the thaw.
        r.animator->setBool("go", true);
        seconds(1.0);
        EXPECT_EQ(stateOf(r.animator), "A");
        EXPECT_FLOAT_EQ(timeOf(r.animator), t0);
        expectNear(r.object->transform().position(), p0);
        EXPECT_TRUE(r.receiver->calls.empty());
        EXPECT_TRUE(r.animator->getBool("go"));

        c.freeze(*world, *r.animator, false);  // goes on where it stopped, with what was set meanwhile
        frames(1);
        EXPECT_EQ(stateOf(r.animator), "B");
        // Takes the object out before the next case builds its own, and runs a frame for the world
        // to follow. The world, its clock and its log are shared by the three cases.
        world->destroy(r.object);
        frames(1);
    }
}

TEST_F(AnimatorTest, AnAnimatorOnUnscaledTimePlaysOnWhileTheTimeScaleIsZero) {
    const std::string doc = R"({"name": "T", "clips": [{"name": "c", "length": 1, "loop": true,
        "events": [{"time": 0.5, "function": "Mark", "string": "half"}]}],
        "states": [{"name": "A", "clip": "c"}]})";
    Rig paused = make(doc, "paused");
    Rig unscaled = make(doc, "unscaled");
    // This animator follows the clock that ignores timeScale. At 0.75 s it has crossed the event
    // at 0.5 once, while its twin, with the same document, has not moved from 0.
    unscaled.animator->unscaledTime = true;
    world->time().timeScale = 0.0f;
    seconds(0.75);
    EXPECT_FLOAT_EQ(timeOf(paused.animator), 0.0f);
    EXPECT_NEAR(timeOf(unscaled.animator), 0.75f, 0.02f);
    EXPECT_TRUE(paused.receiver->calls.empty());
    EXPECT_EQ(unscaled.receiver->calls.size(), 1u);
}

TEST_F(AnimatorTest, DeactivatingTheObjectStartsTheAnimatorAfreshWhenItComesBack) {
    Rig r = make(twoStates(R"([{"parameter": "b", "mode": "if"}])"));
    Animator* a = r.animator;
    a->setBool("b", true);
    a->setInt("n", 9);
    seconds(0.5);
    EXPECT_EQ(stateOf(a), "B");

    r.object->setActive(false);
    seconds(0.5);
    r.object->setActive(true);
    // Read without running a frame in between, so the animator must already be reset when
    // setActive(true) returns. The parameters are back at the document's defaults too: b is false
    // and n is 2 again, not 9.
    EXPECT_EQ(stateOf(a), "A");
    EXPECT_FLOAT_EQ(timeOf(a), 0.0f);
    EXPECT_FALSE(a->getBool("b"));
    EXPECT_EQ(a->getInt("n"), 2);
    // Were b still true, A would be left on the first of these frames. Staying in A shows that the
    // reset values are also the ones the transitions read.
    frames(3);
    EXPECT_EQ(stateOf(a), "A");

    // Disabling just the component keeps everything.
    a->setBool("b", true);
    frames(1);
    // The contrast to the object being deactivated: switching off the component alone keeps the
    // state and the parameters, so code that wants a pause must use this and not setActive().
    a->setEnabled(false);
    a->setEnabled(true);
    EXPECT_EQ(stateOf(a), "B");
    EXPECT_TRUE(a->getBool("b"));
}

TEST_F(AnimatorTest, SwappingTheControllerStartsTheNewOneFromItsDefaults) {
    Rig r = make(twoStates(R"([{"parameter": "b", "mode": "if"}])"));
    Animator* a = r.animator;
    // Holds the first controller alive while another one is in use, so the same object can be set
    // again further down.
    const ControllerPtr first = a->controller();
    a->setBool("b", true);
    a->setFloat("f", 3.0f);
    seconds(0.5);
    ASSERT_EQ(stateOf(a), "B");

    const ControllerPtr second =
        parse(R"({"name": "Other", "parameters": [{"name": "f", "type": "float", "default": 1.5}],
        "clips": [{"name": "k", "length": 2}], "defaultState": "Y",
        "states": [{"name": "X", "clip": "k"}, {"name": "Y", "clip": "k"}]})");
    a->setController(second);
    EXPECT_EQ(a->controller(), second);
    EXPECT_EQ(stateOf(a), "Y");
    EXPECT_FLOAT_EQ(timeOf(a), 0.0f);
    // Both controllers have a float called f, and 3 was written to the first one's. The value does
    // not carry over by name; the new controller's own default of 1.5 counts.
    EXPECT_FLOAT_EQ(a->getFloat("f"), 1.5f);

    // Going back to the earlier controller is a fresh start as well: the state B and the values it
    // had when it was swapped out are not remembered.
    a->setController(first);
    EXPECT_EQ(stateOf(a), "A");
    EXPECT_FALSE(a->getBool("b"));
    EXPECT_FLOAT_EQ(a->getFloat("f"), 0.5f);

    // Without a controller the queries still answer, each with its own form of nothing: an invalid
    // state, an empty list, a null clip with weight 0, a null state. Frames may go on running and
    // log no error.
    a->setController(nullptr);
    EXPECT_FALSE(a->getCurrentAnimatorStateInfo().valid());
    EXPECT_TRUE(a->getCurrentAnimatorClipInfo().empty());
    EXPECT_EQ(a->currentClip().clip, nullptr);
    EXPECT_FLOAT_EQ(a->currentClip().weight, 0.0f);
    EXPECT_EQ(a->currentState(), nullptr);
    frames(2);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

TEST_F(AnimatorTest, ParameterOfAnotherTypeOrNameIsRefusedWithOneWarningPerName) {
    Rig r = make(twoStates("[]"));
    Animator* a = r.animator;
    a->setFloat("n", 4.0f);  // n is an int
    a->setFloat("n", 5.0f);
    a->setInt("f", 1);      // f is a float
    a->setBool("t", true);  // t is a trigger
    a->setTrigger("b");     // b is a bool
    a->setBool("nope", true);
    EXPECT_EQ(a->getInt("n"), 2);
    EXPECT_FLOAT_EQ(a->getFloat("f"), 0.5f);
    EXPECT_FALSE(a->getBool("t"));
    EXPECT_FALSE(a->getBool("b"));
    EXPECT_EQ(a->getInt("nope"), 0);
    // Six writes are refused but five names are involved, and setFloat on n came twice: one
    // warning for each of n, f, t, b and nope. The count is taken after the reads above, so getInt
    // on nope, which returned 0, added none.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 5);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "setFloat(\"n\") ignored: it is an int parameter"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "setBool(\"t\") ignored: it is a trigger parameter"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "controller \"T\" has no such parameter"));
}

// Guards the lookup by name against remembering a name by where its characters lie. A lookup
// remembered that way would pass with string literals and go wrong as soon as a caller reuses a
// string.
TEST_F(AnimatorTest, AParameterAskedForAgainByNameIsTheOneOfThatNameNow) {
    Rig r = make(twoStates("[]"));
    Animator* a = r.animator;
    // One buffer, one length, two names: the second must not reach the first one's parameter.
    std::string name = "n";
    a->setInt(name, 7);
    // Writes the new name into the same string object: same buffer, same length, other contents. A
    // lookup that compared address and length alone would take f for n and refuse the float write.
    name = "f";
    a->setFloat(name, 2.5f);
    EXPECT_FLOAT_EQ(a->getFloat(name), 2.5f);
    name = "n";
    EXPECT_EQ(a->getInt(name), 7);
    EXPECT_FLOAT_EQ(a->getFloat("f"), 2.5f);

    // The same names in a swapped controller sit at other places and are of other types.
    a->setController(parse(R"({"name": "Other", "parameters": [{"name": "f", "type": "int", "default": 3},
        {"name": "x", "type": "bool"}, {"name": "n", "type": "float", "default": 4}],
        "clips": [{"name": "k", "length": 2}], "states": [{"name": "X", "clip": "k"}]})"));
    // The variable still says n. In the first controller that was an int, second in the list; here
    // it is a float, third in the list, so a remembered index or type would give a wrong answer or
    // a warning.
    EXPECT_FLOAT_EQ(a->getFloat(name), 4.0f);
    EXPECT_EQ(a->getInt("f"), 3);
    a->setInt("f", 9);
    EXPECT_EQ(a->getInt("f"), 9);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
    // Asked with the other type, a name that was found before is still refused.
    EXPECT_EQ(a->getInt(name), 0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "getInt(\"n\") ignored: it is a float parameter"));
}

struct KeptParamCase {
    const char* name;
    // Gets both animators so that a case can hand the second one's controller to the first. Most
    // cases change just the first one and leave the second alone.
    std::function<void(Animator& first, Animator& second)> change;
    bool onSecond;  // the change leaves the kept parameter to be asked of the second animator
};

class KeptParamTest : public AnimatorTest, public testing::WithParamInterface<KeptParamCase> {};

// A parameter found once and kept answers, after each change, as the same call by name would:
// the same values, the same writes, and the same warnings.
TEST_P(KeptParamTest, AnswersAsTheCallByNameAfterEachChange) {
    const KeptParamCase& c = GetParam();
    // The two controllers declare the same four names in different places: b, n, f, t here and t,
    // f, b, n in the other. No name has the same index in both, so a kept place used on the wrong
    // controller cannot come out right by luck.
    Rig one = make(twoStates("[]"), "one");
    Rig two = make(R"({"name": "Other", "parameters": [{"name": "t", "type": "trigger"}, {"name": "f", "type": "float",
        "default": 4}, {"name": "b", "type": "bool", "default": true}, {"name": "n", "type": "int", "default": 8}],
        "clips": [{"name": "k", "length": 2}], "states": [{"name": "X", "clip": "k"}]})",
                   "two");
    // Made from names alone, before any animator is involved. The place is looked up on use, so
    // one Param can be used on several animators and across a change of controller.
    const Animator::Param b{"b"}, n{"n"}, f{"f"}, t{"t"};
    // Found and used once, on the first animator.
    one.animator->setBool(b, true);
    one.animator->setFloat(f, 1.25f);
    EXPECT_EQ(one.animator->getInt(n), 2);
    c.change(*one.animator, *two.animator);
    Animator& a = c.onSecond ? *two.animator : *one.animator;
    // Counted from here because the change itself may log. The kept parameters are read first and
    // must give the warnings that are due; the reads by name come after.
    const std::size_t warningsBefore = log.count(engine::LogLevel::Warning);
    const bool keptBool = a.getBool(b);
    const int keptInt = a.getInt(n);
    const float keptFloat = a.getFloat(f);
    const bool keptTrigger = a.getBool(t);
    const std::size_t keptWarnings = log.count(engine::LogLevel::Warning) - warningsBefore;
    EXPECT_EQ(keptBool, a.getBool("b"));
    EXPECT_EQ(keptInt, a.getInt("n"));
    EXPECT_FLOAT_EQ(keptFloat, a.getFloat("f"));
    EXPECT_EQ(keptTrigger, a.getBool("t"));
    // The by-name calls warned no more: each name had had its one warning already.
    EXPECT_EQ(log.count(engine::LogLevel::Warning) - warningsBefore, keptWarnings);
    // A write through the kept parameter reaches the parameter of that name.
    a.setFloat(f, -3.5f);
    // Compares the two ways of reading instead of expecting -3.5, because in the cases with no
    // controller, or without these names, the write is refused and both must then answer alike.
    EXPECT_FLOAT_EQ(a.getFloat("f"), a.getFloat(f));
    // Writes the opposite of the present value, so a write that reached some other parameter would
    // show whatever the value was before.
    a.setBool(b, !a.getBool("b"));
    EXPECT_EQ(a.getBool(b), a.getBool("b"));
}

// The cases cover the ways a kept place can go stale: another animator, another controller, none
// at all, one without the names, and a reset by deactivation. TheSameControllerSetAgain is the
// subtle one: the controller's address does not change, yet the values go back to their defaults,
// so 6 must not be read from f afterwards.
INSTANTIATE_TEST_SUITE_P(
    Table, KeptParamTest,
    testing::Values(
        KeptParamCase{"NothingChanges", [](Animator&, Animator&) {}, false},
        KeptParamCase{"ValuesWrittenByName",
                      [](Animator& a, Animator&) {
                          a.setBool("b", false);
                          a.setInt("n", -4);
                          a.setFloat("f", 9.0f);
                          a.setTrigger("t");
                      },
                      false},
        KeptParamCase{"AnotherAnimatorWithTheNamesElsewhere", [](Animator&, Animator&) {}, true},
        KeptParamCase{"TheControllerOfTheOtherAnimator",
                      [](Animator& a, Animator& other) { a.setController(other.controller()); }, false},
        KeptParamCase{"TheSameControllerSetAgain",
                      [](Animator& a, Animator&) {
                          a.setFloat("f", 6.0f);
                          a.setController(a.controller());
                      },
                      false},
        KeptParamCase{"NoControllerAtAll", [](Animator& a, Animator&) { a.setController(nullptr); }, false},
        KeptParamCase{"AControllerWithoutTheNames",
                      [](Animator& a, Animator&) {
                          a.setController(AnimatorController::parse(
                              R"({"name": "Bare", "clips": [{"name": "k", "length": 1}], "states": [{"name": "S", "clip": "k"}]})",
                              "test.json"));
                      },
                      false},
        KeptParamCase{"TheObjectLeftAndCameBack",
                      [](Animator& a, Animator&) {
                          a.setFloat("f", 7.0f);
                          a.gameObject().setActive(false);
                          a.gameObject().setActive(true);
                      },
                      false}),
    [](const testing::TestParamInfo<KeptParamCase>& p) { return p.param.name; });

// A parameter found through the call of its own type and then used through a call of another
// type answers as the calls by name would on a twin animator: the same result, the same values
// after it, the same warning. Its kept place must not let a parameter of the wrong type through.
TEST_F(AnimatorTest, AKeptParameterAskedAsAnotherTypeAnswersAsByName) {
    using Param = Animator::Param;
    // The same operation in two forms, by kept parameter and by name. The answers are turned into
    // float so that calls of different types fit one table; the setters return 0 and are judged by
    // the values they leave.
    struct Call {
        const char* what;
        std::function<float(Animator&, const Param&)> byParam;
        std::function<float(Animator&, std::string_view)> byName;
    };
    // The order counts: the table of parameters below refers to getBool, getInt and getFloat by
    // the indexes 0, 1 and 2. New calls belong at the end.
    const Call calls[] = {
        {"getBool", [](Animator& x, const Param& p) { return x.getBool(p) ? 1.0f : 0.0f; },
         [](Animator& x, std::string_view n) { return x.getBool(n) ? 1.0f : 0.0f; }},
        {"getInt", [](Animator& x, const Param& p) { return static_cast<float>(x.getInt(p)); },
         [](Animator& x, std::string_view n) { return static_cast<float>(x.getInt(n)); }},
        {"getFloat", [](Animator& x, const Param& p) { return x.getFloat(p); },
         [](Animator& x, std::string_view n) { return x.getFloat(n); }},
        {"setBool", [](Animator& x, const Param& p) { x.setBool(p, true); return 0.0f; },
         [](Animator& x, std::string_view n) { x.setBool(n, true); return 0.0f; }},
        {"setFloat", [](Animator& x, const Param& p) { x.setFloat(p, 8.5f); return 0.0f; },
         [](Animator& x, std::string_view n) { x.setFloat(n, 8.5f); return 0.0f; }},
    };
    // Reads each parameter through the call of its own type, so taking the snapshot causes no
    // refusal itself. It is taken after the warnings have been counted.
    const auto values = [](Animator& x) {
        return std::vector<float>{x.getFloat("f"), static_cast<float>(x.getInt("n")), x.getBool("b") ? 1.0f : 0.0f,
                                  x.getBool("t") ? 1.0f : 0.0f};
    };
    // Each parameter with the call that finds it as its own type.
    const std::pair<const char*, int> found[] = {{"b", 0}, {"t", 0}, {"n", 1}, {"f", 2}};
    for (const auto& [name, finder] : found) {
        for (const Call& call : calls) {
            // A new pair of animators for each of the 20 combinations. A refused name warns just
            // once, so both forms tried on the same animator would not show the same warnings; on
            // twins with the same history they can be compared one to one.
            Rig kept = make(twoStates("[]"), "kept");
            Rig named = make(twoStates("[]"), "named");
            kept.animator->setTrigger("t");
            named.animator->setTrigger("t");
            // Made anew for each pair, so it holds no place from an earlier animator. The line
            // after it then finds the place through the parameter's own type, which is the state
            // the next call must not rely on blindly.
            const Param p{name};
            calls[finder].byParam(*kept.animator, p);
            calls[finder].byName(*named.animator, name);
            std::size_t at = log.count(engine::LogLevel::Warning);
            const float keptAnswer = call.byParam(*kept.animator, p);
            const std::size_t keptWarnings = log.count(engine::LogLevel::Warning) - at;
            at = log.count(engine::LogLevel::Warning);
            const float namedAnswer = call.byName(*named.animator, name);
            const std::size_t namedWarnings = log.count(engine::LogLevel::Warning) - at;
            // Names the combination in a failure, for example "n found by getInt, then setFloat",
            // since the 60 checks all sit on the same three lines.
            const std::string where = std::string(name) + " found by " + calls[finder].what + ", then " + call.what;
            EXPECT_EQ(keptAnswer, namedAnswer) << where;
            EXPECT_EQ(keptWarnings, namedWarnings) << where;
            EXPECT_EQ(values(*kept.animator), values(*named.animator)) << where;
        }
    }
}

// ---- a look for a transition that found none, trusted while nothing it read has changed

// A rests in a looping clip: B needs "go", C needs n > 2 and just over half the clip, any state goes
// to D on "t", C goes back to A once its own curve drives "drive" above 0.71, B back to A on f < -1.
// (No threshold falls on a frame's end, so the fresh animator's time, set from a float, crosses
// each on the same frame.)
std::string quietStates(bool goAtFirst) {
    // goAtFirst sets the default of go and nothing else. With true, the first look from A leads to
    // B, which lets a swapped controller differ from the first one by its defaults alone. Doubled
    // braces are literal ones for fmt.
    return fmt::format(R"({{"name": "Q",
    "parameters": [{{"name": "go", "type": "bool", "default": {}}}, {{"name": "n", "type": "int"}},
                   {{"name": "f", "type": "float"}}, {{"name": "t", "type": "trigger"}},
                   {{"name": "drive", "type": "float"}}],
    "clips": [{{"name": "c", "length": 1, "loop": true}},
              {{"name": "ramp", "length": 1, "loop": true, "curves": [{{"parameter": "drive", "keys": [[0, 0], [1, 1]]}}]}}],
    "states": [{{"name": "A", "clip": "c"}}, {{"name": "B", "clip": "c"}}, {{"name": "C", "clip": "ramp"}},
               {{"name": "D", "clip": "c"}}],
    "transitions": [{{"from": "A", "to": "B", "conditions": [{{"parameter": "go", "mode": "if"}}]}},
                    {{"from": "A", "to": "C", "exitTime": 0.51,
                      "conditions": [{{"parameter": "n", "mode": "greater", "threshold": 2}}]}},
                    {{"from": "*", "to": "D", "conditions": [{{"parameter": "t", "mode": "if"}}]}},
                    {{"from": "C", "to": "A", "conditions": [{{"parameter": "drive", "mode": "greater", "threshold": 0.71}}]}},
                    {{"from": "B", "to": "A", "conditions": [{{"parameter": "f", "mode": "less", "threshold": -1}}]}}]}})",
                       goAtFirst ? "true" : "false");
}

// A case is one change made to an animator that has settled in A, and the state it must end in.
// The number of frames has to be long enough for the slowest threshold it waits for.
struct QuietCase {
    const char* name;
    std::function<void(Animator&)> change;  // made after A has been looked at and left alone
    int frames;                              // compared frame by frame this long
    const char* endsIn;                      // where the controller's rules lead by then
};

class QuietLookTest : public AnimatorTest, public testing::WithParamInterface<QuietCase> {};

// An animator may skip looking for a transition as long as nothing the last look read has changed.
// The warm one has had such looks; the fresh one is put in the same position without that past. If
// a change fails to wake the warm one, the two part ways and the frame lists differ.
TEST_P(QuietLookTest, AfterEachChangeTheAnimatorMovesAsAFreshOne) {
    const QuietCase& c = GetParam();
    Rig warm = make(quietStates(false), "warm");
    frames(5);  // A, its transitions looked at again and again, none holding
    ASSERT_EQ(stateOf(warm.animator), "A");
    c.change(*warm.animator);
    // A fresh animator in the same state, at the same time, with the same values.
    Rig fresh = make(quietStates(false), "fresh");
    Animator* a = fresh.animator;
    // Copies the state and the normalised time first, then the values, through the public calls.
    // The trigger is copied only when set, since there is no call that sets it to false, and a new
    // animator starts with it unset.
    a->play(stateOf(warm.animator), timeOf(warm.animator));
    a->setBool("go", warm.animator->getBool("go"));
    a->setInt("n", warm.animator->getInt("n"));
    a->setFloat("f", warm.animator->getFloat("f"));
    if (warm.animator->getBool("t")) a->setTrigger("t");
    a->setFloat("drive", warm.animator->getFloat("drive"));
    std::vector<std::string> warmStates, freshStates;
    for (int i = 0; i < c.frames; ++i) {
        frames(1);
        warmStates.push_back(stateOf(warm.animator));
        freshStates.push_back(stateOf(a));
        EXPECT_NEAR(timeOf(warm.animator), timeOf(a), 1e-4f) << "frame " << i;
    }
    EXPECT_EQ(warmStates, freshStates);
    // The comparison above would also pass if both animators were wrong in the same way, so the
    // end state is checked against the controller's rules as well.
    EXPECT_EQ(stateOf(warm.animator), c.endsIn);
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, ""));
}

// AnIntThatWaitsForTheExitTime starts at frame 5 and passes 0.51 on frame 31, well within its 40.
// AnotherStateWhoseCurveLeadsOut starts C at 0 and exceeds 0.71 on the 43rd frame, so it needs 60.
// In AnotherStateQuietOnAFloat go is set and cleared again without a frame between, so it must
// have no effect. The swapped controller has go true by default, and A must be looked at anew.
INSTANTIATE_TEST_SUITE_P(
    Table, QuietLookTest,
    testing::Values(
        QuietCase{"NothingChanges", [](Animator&) {}, 40, "A"},
        QuietCase{"ABoolTheStateReads", [](Animator& a) { a.setBool("go", true); }, 3, "B"},
        QuietCase{"ABoolSetToWhatItWas", [](Animator& a) { a.setBool("go", false); }, 3, "A"},
        QuietCase{"AnIntThatWaitsForTheExitTime", [](Animator& a) { a.setInt("n", 3); }, 40, "C"},
        QuietCase{"AnIntSetAfterTheExitTimeWasPassed",
                  [](Animator& a) {
                      a.play("A", 0.8f);
                      a.setInt("n", 5);
                  },
                  3, "C"},
        QuietCase{"ATimeSetPastTheExitTimeWithTheIntAlreadyThere",
                  [](Animator& a) {
                      a.setInt("n", 5);
                      a.play("A", 0.1f);
                  },
                  40, "C"},
        QuietCase{"ATriggerOfAnAnyStateTransition", [](Animator& a) { a.setTrigger("t"); }, 3, "D"},
        QuietCase{"AFloatNoTransitionOfTheStateReads", [](Animator& a) { a.setFloat("f", -5.0f); }, 3, "A"},
        QuietCase{"AnotherStateWhoseCurveLeadsOut", [](Animator& a) { a.play("C", 0.0f); }, 60, "A"},
        QuietCase{"AnotherStateQuietOnAFloat",
                  [](Animator& a) {
                      a.setBool("go", true);
                      a.play("B", 0.0f);
                      a.setBool("go", false);
                  },
                  3, "B"},
        QuietCase{"TheFloatThatLeavesTheOtherStateSetWhileThere",
                  [](Animator& a) {
                      a.play("B", 0.0f);
                      a.setFloat("f", -2.0f);
                  },
                  3, "A"},
        QuietCase{"ASwappedControllerWhoseDefaultsHold",
                  [](Animator& a) { a.setController(AnimatorController::parse(quietStates(true), "test.json")); }, 3, "B"}),
    [](const testing::TestParamInfo<QuietCase>& p) { return p.param.name; });

TEST_F(AnimatorTest, AStateLeftAloneMovesOnAValueWrittenWhileQuietInAnotherState) {
    // B is looked at and left alone (it needs f < -1); back in A, f is written, which nothing of A
    // reads, and A is left alone too; sent to B again, the value written while in A must count.
    Rig r = make(quietStates(false));
    Animator* a = r.animator;
    a->play("B", 0.0f);
    frames(5);
    ASSERT_EQ(stateOf(a), "B");
    a->play("A", 0.0f);
    frames(3);
    a->setFloat("f", -3.0f);
    frames(3);
    // f is -3 by now and A has not moved, since it is B that reads f. This also makes sure that
    // the next play() really changes the state.
    ASSERT_EQ(stateOf(a), "A");
    a->play("B", 0.0f);
    frames(1);
    // -3 is below -1, so B is left on its first frame. A result kept from the five frames in B,
    // when f was 0, would hold the animator there.
    EXPECT_EQ(stateOf(a), "A");
}

// ---- what the game asks of it

TEST_F(AnimatorTest, StateAndClipInfoDescribeLayerZeroOnly) {
    Rig r = make(R"({"name": "T", "clips": [{"name": "jab", "length": 0.5, "frameRate": 24, "loop": true},
                                            {"name": "idle", "length": 2}],
        "states": [{"name": "Jab", "clip": "jab", "tags": ["Busy", "Attack"]}, {"name": "Idle", "clip": "idle"}]})");
    Animator* a = r.animator;
    // 0.8 s on a looping clip of 0.5 s gives a normalised time of 1.6, which is checked below. The
    // length reported stays that of the clip, in seconds.
    seconds(0.8);
    const engine::AnimatorStateInfo info = a->getCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.isName("Jab"));
    EXPECT_FALSE(info.isName("Idle"));
    EXPECT_TRUE(info.hasTag("Attack"));
    EXPECT_THAT(info.tags(), ElementsAre("Busy", "Attack"));
    EXPECT_FALSE(info.hasTag("Idle"));
    EXPECT_NEAR(info.normalizedTime, 1.6f, 0.01f);
    EXPECT_FLOAT_EQ(info.length, 0.5f);

    const auto clips = a->getCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clip->name, "jab");
    EXPECT_EQ(clips[0].clip->pose, "jab");
    EXPECT_FLOAT_EQ(clips[0].clip->frameRate, 24.0f);
    EXPECT_FLOAT_EQ(clips[0].weight, 1.0f);
    // The same without a list, as the game asks every frame.
    EXPECT_EQ(a->currentClip(0).clip, clips[0].clip);
    EXPECT_FLOAT_EQ(a->currentClip(0).weight, 1.0f);
    // The cheap query has to give the same state object as the full info, not a copy, so callers
    // may compare the pointers.
    EXPECT_EQ(a->currentState(0), info.state);

    // A layer other than 0 is answered as empty in all four queries and is not an error, so a
    // caller must check the result before reading from it.
    EXPECT_FALSE(a->getCurrentAnimatorStateInfo(1).valid());
    EXPECT_TRUE(a->getCurrentAnimatorClipInfo(1).empty());
    EXPECT_EQ(a->currentClip(1).clip, nullptr);
    EXPECT_EQ(a->currentState(1), nullptr);

    // play() takes effect at once, without a frame, and its second argument is a normalised time:
    // 0.25 of the 2 s clip is 0.5 s.
    a->play("Idle", 0.25f);
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo().isName("Idle"));
    ASSERT_NE(a->currentState(), nullptr);
    EXPECT_EQ(a->currentState()->name, "Idle");
    EXPECT_EQ(a->currentClip().clip, a->getCurrentAnimatorStateInfo().clip);
    EXPECT_FLOAT_EQ(timeOf(a), 0.25f);
    seconds(3.0);
    EXPECT_FLOAT_EQ(timeOf(a), 1.0f);  // a clip that does not loop stays at its end
    // An unknown state name is not fatal: it is reported as a warning and the call returns.
    a->play("Nowhere");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "cannot play \"Nowhere\""));
}

// A receiver that ends the animator's step: the rest of that step (its events, its root motion)
// is dropped, and nothing freed is touched (this runs under ASan too).
struct InterruptCase {
    const char* name;
    std::function<void(Receiver&)> interrupt;
    std::function<void(engine::World&)> after;  // checks once a few more frames have run
};

class InterruptTest : public AnimatorTest, public testing::WithParamInterface<InterruptCase> {};

const char* const kInterrupted = R"({"name": "T", "clips": [{"name": "c", "length": 1, "events": [
    {"time": 0.1, "function": "Mark", "string": "before"}, {"time": 0.2, "function": "Interrupt"},
    {"time": 0.3, "function": "Mark", "string": "after"}], "rootMotion": {"velocity": [0, 0, 1]}}],
    "states": [{"name": "A", "clip": "c"}]})";

// Both animators cross the events at 0.1, 0.2 and 0.3 in a single step, and the first one's
// receiver ends that step at 0.2. The calls are read from the journal, because the receiver may no
// longer exist when they are checked. What must be true of the world afterwards differs by case
// and is left to the case's own check.
TEST_P(InterruptTest, ReceiverThatEndsTheStepStopsTheRestOfIt) {
    world->registerScene("Empty", [](engine::World& w) { w.createObject("floor"); });
    Rig first = make(kInterrupted, "first");
    Rig other = make(kInterrupted, "other");  // stepped after the first
    first.receiver->journal = &journal;
    first.receiver->interrupt = GetParam().interrupt;
    // 30 × 1/60 s is 0.5 s of a one-second clip. All three events lie inside that one step, so
    // "after" is already due when the interrupt comes and has to be dropped.
    first.animator->speed = 30.0f;  // half the clip in one frame
    other.animator->speed = 30.0f;
    frames(1);
    EXPECT_THAT(journal, ElementsAre("before", "Interrupt"));
    // The dropped event must not turn up later either, for instance from a list of pending events
    // that survived the interruption. The cases' checks count on these three frames as well.
    frames(3);
    EXPECT_THAT(journal, ElementsAre("before", "Interrupt"));
    GetParam().after(*world);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// Looks among inactive objects too, since a case may have switched its object off. Gives null when
// there is no object of that name or it has no animator.
Animator* animatorOf(engine::World& w, const char* name) {
    GameObject* o = w.findIncludingInactive(name);
    return o ? o->getComponent<Animator>() : nullptr;
}

// Without the interruption the first step would move the body by 0.5 along z, so a position of
// zero shows that the root motion was dropped along with the event. The cases differ in what is
// left to look at: no object, an inactive one, a stopped animator, a new controller, or a new
// scene in which neither of the two objects remains.
INSTANTIATE_TEST_SUITE_P(
    Table, InterruptTest,
    testing::Values(InterruptCase{"DestroysTheObject", [](Receiver& r) { r.world().destroy(&r.gameObject()); },
                                  [](engine::World& w) {
                                      EXPECT_EQ(w.findIncludingInactive("first"), nullptr);
                                      // The second animator, stepped after the first, must be
                                      // untouched by the removal. Its receiver has no callback, so
                                      // Interrupt is just recorded and "after" follows.
                                      EXPECT_THAT(w.find("other")->getComponent<Receiver>()->calls,
                                                  ElementsAre("before", "Interrupt", "after"));
                                  }},
                    InterruptCase{"DeactivatesTheObject", [](Receiver& r) { r.gameObject().setActive(false); },
                                  [](engine::World& w) {
                                      GameObject* o = w.findIncludingInactive("first");
                                      EXPECT_FALSE(o->activeSelf());
                                      expectNear(o->transform().position(), {0, 0, 0});
                                  }},
                    InterruptCase{"DisablesTheAnimator",
                                  [](Receiver& r) { r.gameObject().getComponent<Animator>()->setEnabled(false); },
                                  [](engine::World& w) {
                                      // The time reads 0.5 and not 0: the clip time is moved on
                                      // before the events are delivered, and an interruption does
                                      // not take it back. The three later frames add nothing, as
                                      // the animator is off.
                                      EXPECT_FLOAT_EQ(
                                          animatorOf(w, "first")->getCurrentAnimatorStateInfo().normalizedTime, 0.5f);
                                      expectNear(w.find("first")->transform().position(), {0, 0, 0});
                                  }},
                    InterruptCase{"SwapsTheController",
                                  [](Receiver& r) {
                                      r.gameObject().getComponent<Animator>()->setController(
                                          parse(R"({"name": "U", "clips": [{"name": "k", "length": 1, "loop": true}],
                                        "states": [{"name": "B", "clip": "k"}]})"));
                                  },
                                  [](engine::World& w) {
                                      const auto now = animatorOf(w, "first")->getCurrentAnimatorStateInfo();
                                      EXPECT_TRUE(now.isName("B"));
                                      // The new controller starts at 0 and gets nothing from the
                                      // step that was cut short. The speed of 30 belongs to the
                                      // animator and survives the swap, so three frames of 0.5 s
                                      // make 1.5 on the looping one-second clip.
                                      EXPECT_NEAR(now.normalizedTime, 3.0f * 30.0f / 60.0f,
                                                  1e-3f);  // three frames in it
                                  }},
                    InterruptCase{"LoadsASceneAtOnce", [](Receiver& r) { r.world().loadSceneNow("Empty"); },
                                  [](engine::World& w) {
                                      EXPECT_NE(w.find("floor"), nullptr);
                                      EXPECT_EQ(w.findIncludingInactive("first"), nullptr);
                                      EXPECT_EQ(w.findIncludingInactive("other"), nullptr);
                                  }}),
    [](const testing::TestParamInfo<InterruptCase>& p) { return p.param.name; });

}  // namespace
