// The small behaviours scenes place on their objects: event relays, the scrolling texture, the press
// bounce, the panel switch, turning, sharing, timed removal, the back key, focus recovery, the
// video's pause, the fighter's sounds and the diagnostics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/sim/physics.h"
#include "engine/sim/renderer.h"
#include "engine/ui/ui.h"
#include "game/common/AudioControl.h"
#include "game/common/ButtonAnimation.h"
#include "game/common/CustomEvents.h"
#include "game/common/Disabler.h"
#include "game/common/Inert.h"
#include "game/common/MaterialType.h"
#include "game/common/MenuKeys.h"
#include "game/common/ShareApp.h"
#include "game/common/SwitchPanels.h"
#include "game/common/VideoPlayerController.h"
#include "game/common/rotating.h"
#include "game/common/waterTitlingeffect.h"
#include "tests/support/service_doubles.h"

namespace game {
namespace {

using engine::GameObject;
using engine::vec3;
using testing::ElementsAre;

// The end of an event list: notes the argument it was called with.
class EventNotes : public engine::Component {
public:
    // Borrowed from the fixture, not owned. Note dereferences it without a check, so it has to be
    // set before an event list fires; notesObject does this right after adding the component.
    std::vector<std::string>* notes = nullptr;
    const engine::OpTable& operations() const override {
        // The name registered here is the one relay passes to the event lists, so the two strings
        // must stay the same. The table is static and is built once, on the first call.
        static const engine::OpTable table{engine::op("Note", &EventNotes::Note)};
        return table;
    }
    void Note(const std::string& what) { notes->push_back(what); }
};

// Relays from several event lists end up in one vector, so a test can check the order between
// lists as well as whether each one fired.
class UtilitiesTest : public testing_support::ServicesTest {
protected:
    // Makes the receiving object on the first relay, so tests that relay nothing get no extra
    // object in their world. The pointer is kept for the rest of the test: a relay made after
    // freshWorld would still hand out the object created before it.
    GameObject* notesObject() {
        if (!notes_) {
            notes_ = world->createObject("Notes");
            notes_->addComponent<EventNotes>()->notes = &notes;
        }
        return notes_;
    }
    // Adds a call of Note with a fixed argument. The argument is the label that later shows up in
    // notes, so each list needs its own label to be told apart.
    void relay(engine::EventList& list, const std::string& what) { list.add(notesObject(), "", "Note", what); }

    std::vector<std::string> notes;

private:
    GameObject* notes_ = nullptr;
};

// The delay is not set here, so the test pins the component's own default: nothing after one frame
// plus 4.8 seconds, fired once 0.3 more have passed, which puts it at about five seconds.
TEST_F(UtilitiesTest, CustomEventsRelaysItsLifeAndItsAnimationAndFiresTheAfterTimeListOnceAfterTheDelay) {
    CustomEvents* events = nullptr;
    // The lists are filled inside the build callback, after the component is added, and the awake
    // entry is still expected. Awake therefore has to run after the callback has wired everything
    // up.
    world->build([&] {
        events = world->createObject("Relay")->addComponent<CustomEvents>();
        relay(events->OnAwakeEvent, "awake");
        relay(events->OnEnableEvent, "enable");
        relay(events->OnStartEvent, "start");
        relay(events->OnDisableEvent, "disable");
        relay(events->EventAfterTime, "after");
        relay(events->OnAnimationStartEvent, "animation start");
        relay(events->OnAnimationEndEvent, "animation end");
    });
    frames(1);
    EXPECT_THAT(notes, ElementsAre("awake", "enable", "start"));
    // Clip events reach it by name.
    EXPECT_EQ(world->call("Relay", "AnimationStartEvent", {}), "");
    EXPECT_EQ(world->call("Relay", "AnimationEndEvent", {}), "");
    seconds(4.8);
    EXPECT_THAT(notes, ElementsAre("awake", "enable", "start", "animation start", "animation end"));
    seconds(0.3);
    EXPECT_EQ(notes.back(), "after");
    // Six more seconds is longer than the delay itself, so a timer that started over would add a
    // second "after" and fail the count.
    seconds(6.0);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "after"), 1);
    // No frame runs between the switch-off and the check, so the disable list has to fire inside
    // setActive and not at the next update.
    events->gameObject().setActive(false);
    EXPECT_EQ(notes.back(), "disable");
}

// The trigger tag is left at the component's default, which the expectations show to be Player.
// Both balls make the same trip, so the tag is the difference that matters.
TEST_F(UtilitiesTest, CustomEventsHearsOnlyCollidersOfItsTriggerTag) {
    world->build([&] {
        GameObject* zone = world->createObject("Zone");
        auto* box = zone->addComponent<engine::BoxCollider>();
        // A box of size 2 around the origin reaches 1 unit each way. The balls wait at x -4 and 4,
        // well outside, and enter when they are put at the origin.
        box->size = vec3(2.0f);
        box->isTrigger = true;
        auto* events = zone->addComponent<CustomEvents>();
        relay(events->OnTriggerEnterEvent, "enter");
        relay(events->OnTriggerStayEvent, "stay");
        relay(events->OnTriggerExitEvent, "exit");
        for (const char* tag : {"Enemy", "Player"}) {
            GameObject* ball = world->createObject(std::string(tag) + "Ball");
            ball->setTag(tag);
            // The first letter of the tag picks the side, so the enemy starts on the left and the
            // player on the right and the two never share a spot at the start.
            ball->transform().setLocalPosition({tag[0] == 'E' ? -4.0f : 4.0f, 0.0f, 0.0f});
            ball->addComponent<engine::SphereCollider>();
            auto* body = ball->addComponent<engine::Rigidbody>();
            // Kinematic bodies stay where the test puts them; gravity and collisions would
            // otherwise move them between the steps.
            body->isKinematic = true;
        }
    });
    frames(2);
    // The enemy walks through the zone and out: nothing.
    world->find("EnemyBall")->transform().setPosition({0.0f, 0.0f, 0.0f});
    // A moved transform is noticed by the physics when it next steps, so a few frames pass after
    // every move before the notes are read.
    frames(3);
    world->find("EnemyBall")->transform().setPosition({-4.0f, 0.0f, 0.0f});
    frames(3);
    EXPECT_TRUE(notes.empty());
    // The player does the same: enter, stay, exit.
    world->find("PlayerBall")->transform().setPosition({0.0f, 0.0f, 0.0f});
    frames(3);
    world->find("PlayerBall")->transform().setPosition({4.0f, 0.0f, 0.0f});
    frames(3);
    // Stay repeats for as long as the ball is inside, so the length of the list is not fixed. The
    // test checks the first, second and last entries; the assertion keeps those accesses within
    // bounds.
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes.front(), "enter");
    EXPECT_EQ(notes[1], "stay");
    EXPECT_EQ(notes.back(), "exit");
}

// Each 0.1 seconds adds 0.2 to the offset. After 249 steps it is 249 * 0.2 = 49.8; step 250 would
// reach 50 and goes back to 0 instead.
TEST_F(UtilitiesTest, TheWaterScrollsOnRealTimeAndWrapsToTheStartAfter250StepsOfPointTwo) {
    waterTitlingeffect* water = nullptr;
    auto slot = std::make_shared<engine::MaterialSlot>();
    world->build([&] {
        GameObject* o = world->createObject("Water");
        auto* rend = o->addComponent<engine::MeshRenderer>();
        // The renderer gets two materials and the checks read the second one, so the scroll has to
        // act on index 1 and not on the first slot.
        rend->materials = {std::make_shared<engine::MaterialSlot>(), slot};
        water = o->addComponent<waterTitlingeffect>();
        water->time = 0.1f;
    });
    world->time().timeScale = 0.0f;  // real time goes on
    frames(1);
    // The extra 0.05 is half a step. It places the check midway between steps 249 and 250, so
    // small frame rounding cannot push it over either edge.
    seconds(0.1 * 249 + 0.05);
    EXPECT_NEAR(slot->mainTextureOffset.x, 49.8f, 0.05f);
    EXPECT_EQ(slot->mainTextureOffset.y, 0.0f);
    seconds(0.1);
    // Compared exactly, because the wrap sets the offset to zero; a remainder carried over from
    // adding 0.2 250 times would fail here.
    EXPECT_EQ(slot->mainTextureOffset.x, 0.0f);
    EXPECT_EQ(water->offset(), 0.0f);
    // One more step shows that the scroll carries on from zero after the wrap and does not stop
    // there.
    seconds(0.1);
    EXPECT_NEAR(slot->mainTextureOffset.x, 0.2f, 1e-4f);
}

// The factor shrinks x and y and leaves z alone: 2.0 * 0.8 = 1.6 and 1.5 * 0.8 = 1.2, with z still
// 1. The uneven start scale shows that the button's own size is remembered, not a scale of one.
TEST_F(UtilitiesTest, APressBounceSqueezesTheButtonAndGrowsItBackToItsOwnSize) {
    ButtonAnimation* bounce = nullptr;
    world->build([&] {
        GameObject* o = world->createObject("Play");
        o->transform().setLocalScale({2.0f, 1.5f, 1.0f});
        bounce = o->addComponent<ButtonAnimation>();
        bounce->factor = 0.8f;
        bounce->speed = 1.05f;
    });
    frames(1);
    EXPECT_EQ(world->call("Play", "Go", {}), "");
    EXPECT_TRUE(bounce->GO);
    // Read straight after the call with no frame between, so the squeeze has to happen in Go
    // itself and the growth in later updates.
    testing_support::expectNear(bounce->transform().localScale(), {1.6f, 1.2f, 1.0f});
    seconds(0.03);  // a step or two: grown by 1.05 each, in proportion
    const vec3 growing = bounce->transform().localScale();
    // One step gives 1.2 * 1.05 = 1.26 and two give 1.323, so the bounds 1.25 and 1.33 accept
    // either. A third step, about 1.389, would be too much.
    EXPECT_GT(growing.y, 1.25f);
    EXPECT_LT(growing.y, 1.33f);
    EXPECT_NEAR(growing.x / growing.y, 2.0f / 1.5f, 1e-4f);
    seconds(1.0);
    EXPECT_FALSE(bounce->GO);
    // Four steps from 1.2 give about 1.459 and a fifth about 1.532, past the original 1.5. The
    // growth therefore has to end on the remembered size, not on the last product.
    testing_support::expectNear(bounce->transform().localScale(), {2.0f, 1.5f, 1.0f});
}

// On shows the menu and hides the panel; off does the reverse. The toggle starts off, so the first
// click turns it on and the second turns it off again.
TEST_F(UtilitiesTest, TheToggleSwitchesBetweenTheMenuAndThePanel) {
    engine::Toggle* toggle = nullptr;
    GameObject *menu = nullptr, *panel = nullptr;
    world->build([&] {
        GameObject* canvas = world->createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        menu = world->createObject("Menu", canvas);
        panel = world->createObject("Panel", canvas);
        GameObject* t = world->createObject("Switch", canvas);
        t->addComponent<engine::RectTransform>()->place(engine::vec2(0.5f), engine::vec2(0.0f), {100.0f, 50.0f});
        t->addComponent<engine::Image>();
        toggle = t->addComponent<engine::Toggle>();
        auto* sw = t->addComponent<SwitchPanels>();
        sw->Menu = menu;
        sw->Panel = panel;
    });
    frames(1);
    EXPECT_EQ(world->click("Switch"), "");
    frames(1);
    // Asserted, not just expected, because the panel checks below mean nothing if the click did
    // not reach the toggle.
    ASSERT_TRUE(toggle->isOn());
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(world->click("Switch"), "");
    frames(1);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(UtilitiesTest, RotatingTurnsByItsAnglesEachFrameWhateverTheFrameLength) {
    struct Case {
        bool is_self;
        vec3 expectedForward;
    };
    // The object is turned 90 degrees about y; 90 degrees a frame about its own x (pointing along
    // world -z) or the world's x tip its forward (world +x) two different ways.
    for (const Case& c : {Case{true, {0.0f, -1.0f, 0.0f}}, Case{false, {1.0f, 0.0f, 0.0f}}}) {
        SCOPED_TRACE(c.is_self ? "own axes" : "world axes");
        // Each case gets its own world, so an object named Spinner from the previous case cannot
        // affect this one.
        freshWorld();
        rotating* spin = nullptr;
        world->build([&] {
            GameObject* o = world->createObject("Spinner");
            o->transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
            spin = o->addComponent<rotating>();
            spin->xAngle = 90.0f;
            spin->is_self = c.is_self;
        });
        // A turn scaled by frame time would give 45 degrees for this half second. Expecting the
        // full 90 pins the angle as an amount per frame.
        world->runFrames(1, 0.5);  // one long frame still turns 90
        testing_support::expectNear(spin->transform().forward(), c.expectedForward);
    }
}

// The application double records what it is handed. The body contains a web address, yet the list
// of opened links must stay empty: sharing passes text on and does not open anything.
TEST_F(UtilitiesTest, ShareAppHandsItsSubjectAndBodyToTheApplication) {
    world->build([&] {
        auto* share = world->createObject("Share")->addComponent<ShareApp>();
        share->subject = "A wrestling game";
        share->body = "Climb the ladder with me: https://example.test/wrestle";
    });
    frames(1);
    EXPECT_EQ(world->call("Share", "shareText", {}), "");
    // The checks below index the first share, so the test has to stop here if nothing was
    // recorded.
    ASSERT_EQ(app().shares.size(), 1u);
    EXPECT_THAT(app().shares[0], testing::HasSubstr("A wrestling game"));
    EXPECT_THAT(app().shares[0], testing::HasSubstr("Climb the ladder with me"));
    EXPECT_TRUE(app().links.empty());
}

// The wait is the component's default. It still holds after about 1.0 scaled seconds and has ended
// by about 1.2, with the three paused seconds counting for nothing.
TEST_F(UtilitiesTest, TheDisablerWaitsItsScaledTimeAndHoldsWhileTheGameIsPaused) {
    GameObject* o = nullptr;
    world->build([&] { o = world->createObject("Hint"); o->addComponent<Disabler>(); });
    frames(1);
    seconds(1.0);
    EXPECT_TRUE(o->activeSelf());
    world->time().timeScale = 0.0f;
    // Three seconds is well past the whole wait, so a timer running on real time would have hidden
    // the object here.
    seconds(3.0);
    EXPECT_TRUE(o->activeSelf());
    world->time().timeScale = 1.0f;
    seconds(0.2);
    EXPECT_FALSE(o->activeSelf());
}

// With 4.0 the object is there at 3.9 seconds and gone by 4.1. Zero means no removal at all, not
// removal at once, so the same checks must find the object both times.
TEST_F(UtilitiesTest, SelfDestructRemovesItsObjectAfterItsTimeAndZeroKeepsIt) {
    for (float after : {4.0f, 0.0f}) {
        SCOPED_TRACE(after);
        freshWorld();
        world->build([&] { world->createObject("Spark")->addComponent<SelfDestruct>()->selfdestruct_in = after; });
        seconds(3.9);
        EXPECT_NE(world->find("Spark"), nullptr);
        seconds(0.2);
        EXPECT_EQ(world->find("Spark") != nullptr, after == 0.0f);
    }
}

TEST_F(UtilitiesTest, TheBackKeyLoadsTheFirstSceneOfTheBuildAndMouseLockHidesTheCursor) {
    world->registerScene("First", [](engine::World& w) { w.createObject("FirstThing"); });
    world->registerScene("Menu", [](engine::World& w) {
        w.createObject("Keys")->addComponent<ExitOut>();
        w.createObject("Cursor")->addComponent<MouseLock>();
    });
    // The order matters: the back key goes to the first entry of this list, not to the scene that
    // was loaded before.
    world->setBuildList({"First", "Menu"});
    world->loadSceneNow("Menu");
    frames(2);
    EXPECT_FALSE(world->input().cursorVisible());
    EXPECT_EQ(world->activeSceneName(), "Menu");
    // A different key comes first, to show that the scene change depends on escape and not on just
    // any key press.
    world->input().queueKey("a", true);
    frames(2);
    EXPECT_EQ(world->activeSceneName(), "Menu");
    world->input().queueKey("escape", true);
    frames(1);
    EXPECT_EQ(world->activeSceneName(), "First");
    EXPECT_NE(world->find("FirstThing"), nullptr);
}

TEST_F(UtilitiesTest, ControllerRefocusGivesAnActiveMenuBackItsFirstInput) {
    GameObject* menu = nullptr;
    engine::Button* first = nullptr;
    world->build([&] {
        menu = world->createObject("Menu");
        first = world->createObject("Play", menu)->addComponent<engine::Button>();
        // The component sits on an object outside the menu, so hiding the menu does not stop its
        // updates and it can notice the menu coming back.
        world->createObject("Focus")->addComponent<ControllerRefocus>()->Menu = menu;
    });
    auto& ui = world->system<engine::UiSystem>();
    ui.setFirstSelected(first);
    // The menu is hidden before the first frame, so the component has had no chance to select the
    // button by the time of the first check.
    menu->setActive(false);
    frames(2);
    EXPECT_EQ(ui.selected(), nullptr);  // a hidden menu is left alone
    menu->setActive(true);
    frames(1);
    EXPECT_EQ(ui.selected(), first);
    EXPECT_TRUE(log.contains("Reselecting first input"));
}

// At normal time the speed becomes 1 whether or not the video plays. At time scale 0 a stopped
// video drops to 0, while a playing one keeps the speed it had.
TEST_F(UtilitiesTest, TheVideoFollowsThePauseButAPlayingVideoPlaysOn) {
    struct Case {
        float timeScale;
        bool playing;
        // In the first three cases this differs from the expected result, so a controller that did
        // nothing would fail. In the last, 0.5 is neither 0 nor 1, so finding it again shows the
        // speed was left alone.
        float speedBefore;
        float speedAfter;
    };
    for (const Case& c : {Case{1.0f, false, 0.0f, 1.0f}, Case{1.0f, true, 0.5f, 1.0f}, Case{0.0f, false, 1.0f, 0.0f},
                          Case{0.0f, true, 0.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << (c.playing ? " playing" : " stopped"));
        freshWorld();
        engine::VideoPlayer* video = nullptr;
        world->build([&] {
            GameObject* o = world->createObject("Screen");
            video = o->addComponent<engine::VideoPlayer>();
            o->addComponent<VideoPlayerController>();
        });
        video->playbackSpeed = c.speedBefore;
        if (c.playing) video->play();
        world->time().timeScale = c.timeScale;
        frames(2);
        EXPECT_EQ(video->playbackSpeed, c.speedAfter);
    }
}

TEST_F(UtilitiesTest, AFightersSoundsPlayOnlyWhenTheirKindIsSwitchedOn) {
    AudioControl* sounds = nullptr;
    world->build([&] {
        GameObject* o = world->createObject("Player0");
        o->transform().setLocalPosition({1.0f, 0.0f, 2.0f});
        sounds = o->addComponent<AudioControl>();
        sounds->getupSFX = {"getup", 0.5f};
        sounds->swishSFX = {"swish", 0.3f};
        sounds->swashSFX = {"swash", 0.3f};
        sounds->pain1 = {"pain1", 0.4f};
        sounds->pain2 = {"pain2", 0.4f};
        sounds->pain3 = {"pain3", 0.4f};
        // Pain and movement are switched on and the third kind keeps its default. Of the six calls
        // below, the swish and the swash must therefore leave no play behind.
        sounds->PainSounds = true;
        sounds->MovementSounds = true;
    });
    frames(1);
    for (const char* op : {"SwishSFX", "SwashSFX", "GetUpSFX", "PainSFX1", "PainSFX2", "PainSFX3"})
        EXPECT_EQ(world->call("Player0", op, {}), "") << op;
    std::vector<std::string> played;
    for (const auto& p : audio->plays) played.push_back(p.clip.name);
    EXPECT_THAT(played, ElementsAre("getup", "pain1", "pain2", "pain3"));  // weapon sounds are off
    // The test sets no loudness, so 0.8 comes from the component. The 0.5 given with the clip is
    // not the play volume.
    EXPECT_FLOAT_EQ(audio->plays[0].volume, 0.8f);
    // The second play is pain1; it must sound where the fighter stands, not at the world's origin.
    testing_support::expectNear(audio->plays[1].position, {1.0f, 0.0f, 2.0f});
}

TEST_F(UtilitiesTest, ConditionalHideAttributeFillsWhatEachOfItsConstructorsNames) {
    using A = ConditionalHideAttribute;
    // C++ prefers turning a character pointer into a bool over building a std::string from it. The
    // class therefore needs a constructor that takes the pointer itself, or this line would pick
    // the bool one and lose the name.
    const A one("armed");
    EXPECT_EQ(one.ConditionalSourceField, "armed");  // a literal is a field name, not a bool
    EXPECT_FALSE(one.HideInInspector);
    const A two("armed", true);
    EXPECT_TRUE(two.HideInInspector);
    EXPECT_FALSE(two.Inverse);
    const A three("armed", true, true);
    EXPECT_TRUE(three.Inverse);
    const A hideOnly(true);
    EXPECT_EQ(hideOnly.ConditionalSourceField, "");
    EXPECT_TRUE(hideOnly.HideInInspector);
    // After the two lists come hide and then inverse, in that order; the differing values false
    // and true would reveal a swap.
    const A many(std::vector<std::string>{"a", "b"}, std::vector<bool>{true, false}, false, true);
    EXPECT_THAT(many.ConditionalSourceFields, ElementsAre("a", "b"));
    EXPECT_THAT(many.ConditionalSourceFieldInverseBools, ElementsAre(true, false));
    EXPECT_TRUE(many.Inverse);
    const A manyNoBools(std::vector<std::string>{"c"}, true, false);
    EXPECT_THAT(manyNoBools.ConditionalSourceFields, ElementsAre("c"));
    // When no inverse flags are given the list stays empty and is not padded to the number of
    // fields, so the two lists can differ in length.
    EXPECT_TRUE(manyNoBools.ConditionalSourceFieldInverseBools.empty());
    EXPECT_EQ(manyNoBools.ConditionalSourceField2, "");
}

TEST_F(UtilitiesTest, TheDiagnosticLogsHelloAndEverySkinnedMeshWithItsBlendShapes) {
    world->build([&] {
        GameObject* root = world->createObject("Wrestler");
        // The qualification is needed: inside a TEST_F body the plain name Test finds the
        // googletest base class first.
        root->addComponent<game::Test>();
        auto* face = world->createObject("Face", root)->addComponent<engine::SkinnedMeshRenderer>();
        face->meshName = "Head";
        face->blendShapes = {"Smile", "Blink"};
        auto* body = world->createObject("Body", root)->addComponent<engine::SkinnedMeshRenderer>();
        body->meshName = "Torso";
        world->createObject("Prop", root)->addComponent<engine::MeshRenderer>();
    });
    frames(1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "hello"));
    // All meshes go into one message: a line for each mesh name, then its shapes indented by four
    // spaces. Torso has no shapes and gets just its name line.
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Head\n    Smile\n    Blink\nTorso\n"));
}

TEST_F(UtilitiesTest, TheInertComponentsResolveTheirNamesAndKeepTheirRecords) {
    SimulateDeltatTime* clock = nullptr;
    world->build([&] {
        GameObject* fighter = world->createObject("Fighter");
        fighter->addComponent<SoundEffect>();
        fighter->addComponent<FPSParticleSystemScaler>();
        clock = fighter->addComponent<SimulateDeltatTime>();
        fighter->addComponent<MaterialType>()->TypeOfMaterial = MaterialTypeEnum::water;
    });
    frames(1);
    EXPECT_EQ(world->call("Fighter", "soundEffects", {}), "");
    seconds(1.0);
    // The clock may have been read up to one frame before the world's own value, so the tolerance
    // is a 60th of a second plus a little for rounding.
    EXPECT_NEAR(clock->lastRealTime(), world->time().realtimeSinceStartup, 1.0 / 60.0 + 1e-4);
    EXPECT_EQ(static_cast<int>(MaterialTypeEnum::water), 9);  // the tenth and last kind
}

}  // namespace
}  // namespace game
