// Scenes, the build list, loads at the end of the frame and the objects that survive them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/world_fixture.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using testing_support::WorldTest;

namespace {

// Checks how scenes registered with builder functions and ordered by a build list replace one
// another, and what outlives the change. A test either loads at once with loadSceneNow, or asks
// with loadScene and steps a frame so that the request takes effect. Keeper marks its own object
// as a survivor in start, so a frame is stepped between adding it and the load it has to outlive.
// Loader makes the same request from inside a frame, using a name the test has set on it.
class Keeper : public Component {
public:
    Ref<GameObject> other;
    int ticks = 0;
    void Tick() { ++ticks; }
    void start() override { world().dontDestroyOnLoad(&gameObject()); }
    const engine::OpTable& operations() const override {
        static const engine::OpTable table{engine::op("Tick", &Keeper::Tick)};
        return table;
    }
};

class Loader : public Component {
public:
    std::string next;
    void update() override {
        if (!next.empty()) world().loadScene(next);
        // Cleared so that one name makes one request; a name left in place would ask for the load
        // again at every update.
        next.clear();
    }
};

class SceneTest : public WorldTest {
protected:
    SceneTest() {
        world->registerScene("First", [](engine::World& w) {
            w.createObject("ring");
            w.createObject("loader")->addComponent<Loader>();
        });
        world->registerScene("Second", [](engine::World& w) { w.createObject("menu"); });
        world->registerScene("Later", {});
        // The order here gives the build indices: First is 0, Second 1 and Later 2, so 7 and -1
        // lie outside the list.
        world->setBuildList({"First", "Second", "Later"});
    }
};

TEST_F(SceneTest, RefIntoTheOldSceneIsEmptyAfterALoadWhileASurvivorLivesOn) {
    world->loadSceneNow("First");
    GameObject* keeperObject = world->createObject("keeper");
    auto* keeper = keeperObject->addComponent<Keeper>();
    keeper->other = world->find("ring");
    // This frame lets Keeper::start run, which must happen before the load or the keeper would go
    // with its scene.
    frames(1);
    // Due only after the load below, so the tick counted at the end shows that a pending call
    // crosses the change of scene.
    keeper->invoke("Tick", 0.5f);
    ASSERT_TRUE(keeper->other);

    world->loadScene(1);
    EXPECT_EQ(world->activeSceneName(), "First") << "a load waits for the end of the frame";
    frames(1);
    EXPECT_EQ(world->activeSceneName(), "Second");
    EXPECT_EQ(world->activeSceneBuildIndex(), 1);
    EXPECT_FALSE(keeper->other);
    EXPECT_EQ(world->find("ring"), nullptr);
    EXPECT_NE(world->find("menu"), nullptr);
    EXPECT_EQ(world->find("keeper"), keeperObject);
    seconds(0.5);
    EXPECT_EQ(keeper->ticks, 1) << "the survivor's timed call goes on";
}

TEST_F(SceneTest, ComponentAsksForALoadByNameAndTheTranscriptSaysSo) {
    world->loadSceneNow("First");
    world->find("loader")->getComponent<Loader>()->next = "Second";
    frames(1);
    EXPECT_EQ(world->activeSceneName(), "Second");
    EXPECT_TRUE(transcriptHas("scene \"First\" loaded (build index 0)"));
    EXPECT_TRUE(transcriptHas("scene \"Second\" loaded (build index 1)"));
    EXPECT_EQ(world->sceneLoadCount(), 2);
}

TEST_F(SceneTest, EmptySceneSaysItIsNotBuiltYet) {
    world->loadSceneNow("Later");
    EXPECT_TRUE(transcriptHas("scene \"Later\" is empty: its content is not built yet"));
    EXPECT_TRUE(world->sceneIsEmpty("Later"));
    EXPECT_FALSE(world->sceneIsEmpty("First"));
}

TEST_F(SceneTest, UnknownSceneOrIndexIsLoggedAndNothingChanges) {
    world->loadSceneNow("First");
    world->loadScene("Nowhere");
    world->loadScene(7);
    world->loadScene(-1);
    frames(1);
    EXPECT_EQ(world->activeSceneName(), "First");
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Scene \"Nowhere\" cannot be loaded"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "build index 7 cannot be loaded"));
}

TEST_F(SceneTest, BuilderThatThrowsIsLoggedAndLeavesWhatItBuilt) {
    world->registerScene("Broken", [this](engine::World& w) {
        auto* r = w.createObject("half")->addComponent<testing_support::HookRecorder>();
        r->journal = &journal;
        r->label = "half";
        // Thrown once the object and its recorder exist, so the test can tell a half-built scene
        // that is kept from one that is rolled back.
        throw std::runtime_error("missing asset");
    });
    world->loadSceneNow("Broken");
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Building scene \"Broken\" failed: missing asset"));
    EXPECT_NE(world->find("half"), nullptr);
    frames(1);
    EXPECT_THAT(journal, testing::ElementsAre("half.awake", "half.onEnable", "half.start", "half.update",
                                              "half.lateUpdate"));
}

}  // namespace
