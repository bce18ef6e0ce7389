// The round keeper's and the camera rig's kept component look-ups: after every change to the
// objects asked about, the kept answer is the one getComponent gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/match/kept_component.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::GameObject;
using testing_support::WorldTest;

// Runs a script of component changes on three objects and, after each step, compares the kept
// look-up with a fresh getComponent on the same object. One look-up object lives through the whole
// script, so an answer kept at an earlier step can still go stale at a later one. The steps build
// on the components left by those before them, so their order matters.
struct KeptLookupMarker : engine::Component {};
struct KeptLookupOther : engine::Component {};

TEST_F(WorldTest, KeptComponentsAnswerAsGetComponentAfterEveryChange) {
    game::KeptComponents<KeptLookupMarker> kept;  // two kept, three objects asked in turn
    GameObject* a = world->createObject("A");
    GameObject* b = world->createObject("B");
    GameObject* c = world->createObject("C");
    struct Step {
        std::string label;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"none has one", [] {}},
        {"one added to A", [&] { a->addComponent<KeptLookupMarker>(); }},
        {"another kind added to B", [&] { b->addComponent<KeptLookupOther>(); }},
        {"one added to B", [&] { b->addComponent<KeptLookupMarker>(); }},
        {"a second one on A", [&] { a->addComponent<KeptLookupMarker>(); }},
        {"A's first one destroyed", [&] {
             world->destroy(a->getComponent<KeptLookupMarker>());
             frames(1);
         }},
        {"C put under A", [&] { c->transform().setParent(&a->transform()); }},
        {"A's one switched off", [&] { a->getComponent<KeptLookupMarker>()->setEnabled(false); }},
        {"B destroyed and another made", [&] {
             world->destroy(b);
             frames(1);
             // The step captures b by reference, so from here on the loop asks about the new
             // object and no longer touches the destroyed one.
             b = world->createObject("B again");
             b->addComponent<KeptLookupMarker>();
         }},
        {"A's last one destroyed", [&] {
             world->destroy(a->getComponent<KeptLookupMarker>());
             frames(1);
         }},
    };
    for (const Step& step : steps) {
        step.change();
        // The list is built after the change, so it reads the current b. It asks about a again
        // after two others, puts a null in the middle and ends with b twice running, which covers
        // an evicted, an empty and a repeated question.
        for (GameObject* o : {a, b, c, a, static_cast<GameObject*>(nullptr), c, b, b}) {
            KeptLookupMarker* const expected = o ? o->getComponent<KeptLookupMarker>() : nullptr;
            EXPECT_EQ(kept.of(o), expected) << step.label << ", asked about " << (o ? o->name() : "nothing");
        }
    }
}

}  // namespace
