// Finding the main camera.
#include <gtest/gtest.h>

#include "engine/sim/camera.h"
#include "tests/support/world_fixture.h"

using engine::Camera;
using testing_support::WorldTest;

namespace {

// Looks up the main camera again after each change to tags, enabled state, active state or
// lifetime. Nearly all lookups follow the change with no frame run between, so the answer has to
// come from the world's present state and not from one refreshed per frame.
TEST_F(WorldTest, MainCameraIsTheLiveOneTaggedMainCameraElseTheFirstLiveOne) {
    EXPECT_EQ(Camera::main(*world), nullptr);
    auto* preview = world->createObject("PreviewCamera")->addComponent<Camera>();
    auto* fight = world->createObject("_Camera")->addComponent<Camera>();
    EXPECT_EQ(Camera::main(*world), preview) << "no tag: the first live camera";
    EXPECT_FLOAT_EQ(fight->fieldOfView, 60.0f);

    // This camera's object was made second, so only the tag can put it first.
    fight->gameObject().setTag("MainCamera");
    EXPECT_EQ(Camera::main(*world), fight);
    fight->setEnabled(false);
    EXPECT_EQ(Camera::main(*world), preview) << "a disabled camera on the tagged object does not count";
    fight->setEnabled(true);
    fight->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(*world), preview);
    preview->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(*world), nullptr);
}

// The first object made wins, however late its camera was added, and a camera destroyed or one
// whose tag is taken away stops counting at once.
TEST_F(WorldTest, MainCameraFollowsSceneOrderTagsAndDestroys) {
    engine::GameObject* older = world->createObject("Older");
    engine::GameObject* newer = world->createObject("Newer");
    // Cameras are added in the opposite order to their objects, so that the two orders give
    // different answers.
    auto* onNewer = newer->addComponent<Camera>();
    auto* onOlder = older->addComponent<Camera>();
    EXPECT_EQ(Camera::main(*world), onOlder) << "untagged: the camera on the object made first";
    newer->setTag("MainCamera");
    EXPECT_EQ(Camera::main(*world), onNewer);
    older->setTag("MainCamera");
    EXPECT_EQ(Camera::main(*world), onOlder);
    auto* second = older->addComponent<Camera>();
    EXPECT_EQ(Camera::main(*world), onOlder) << "on one object, the camera added first";
    world->destroy(onOlder);
    EXPECT_EQ(Camera::main(*world), second) << "a camera whose destroy was asked no longer counts";
    // The newer object still has the tag, so its camera beats the untagged one on the older
    // object. Once it is destroyed, the untagged camera is the fallback.
    older->setTag("Untagged");
    EXPECT_EQ(Camera::main(*world), onNewer);
    world->destroy(newer);
    world->runFrames(1);
    EXPECT_EQ(Camera::main(*world), second);
}

}  // namespace
