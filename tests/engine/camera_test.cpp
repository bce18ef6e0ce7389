// Finding the main camera.
#include <gtest/gtest.h>

#include "engine/sim/camera.h"
#include "tests/support/world_fixture.h"

using engine::Camera;
using testing_support::WorldTest;

namespace {

TEST_F(WorldTest, MainCameraIsTheLiveOneTaggedMainCameraElseTheFirstLiveOne) {
    EXPECT_EQ(Camera::main(*world), nullptr);
    auto* preview = world->createObject("PreviewCamera")->addComponent<Camera>();
    auto* fight = world->createObject("_Camera")->addComponent<Camera>();
    EXPECT_EQ(Camera::main(*world), preview) << "no tag: the first live camera";
    EXPECT_FLOAT_EQ(fight->fieldOfView, 60.0f);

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

}  // namespace
