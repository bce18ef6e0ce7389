// The orbit camera around a focus that moves or stands still, and pulling in in front of a wall.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/sim/camera.h"
#include "engine/sim/physics.h"
#include "game/fight/OrbitCamera.h"
#include "tests/support/world_fixture.h"

namespace {

class OrbitCameraTest : public testing_support::WorldTest {
protected:
    void build(float focusRadius) {
        world->build([&] {
            target = world->createObject("Focus");
            engine::GameObject* cam = world->createObject("OrbitCam");
            cam->addComponent<engine::Camera>();
            orbit = cam->addComponent<game::OrbitCamera>();
            orbit->focus = target;
            orbit->focusRadius = focusRadius;
        });
        frames(1);
    }
    engine::GameObject* target = nullptr;
    game::OrbitCamera* orbit = nullptr;
};

TEST_F(OrbitCameraTest, WithNoSlackItFollowsTheFocusExactlyAtItsDistance) {
    build(0.0f);
    target->transform().setPosition({3.0f, 1.0f, -2.0f});
    frames(1);
    EXPECT_EQ(orbit->focusPointNow(), target->transform().position());
    EXPECT_NEAR(glm::distance(orbit->transform().position(), target->transform().position()), 5.0f, 1e-4f);
}

TEST_F(OrbitCameraTest, AFocusStandingStillNeverSwingsTheCamera) {
    build(5.0f);
    seconds(8.0);
    EXPECT_FLOAT_EQ(orbit->angles().y, 0.0f);
    EXPECT_FLOAT_EQ(orbit->angles().x, 45.0f);
}

TEST_F(OrbitCameraTest, AfterTheAlignDelayItSwingsRoundBehindAMovingFocus) {
    build(0.0f);
    seconds(5.1);
    // The focus walks along +x: the camera's yaw turns towards 90 degrees.
    for (int i = 0; i < 240; ++i) {
        target->transform().setPosition(target->transform().position() + engine::vec3(0.05f, 0.0f, 0.0f));
        frames(1);
    }
    EXPECT_GT(orbit->angles().y, 20.0f);
    EXPECT_LE(orbit->angles().y, 90.0f);
}

TEST_F(OrbitCameraTest, AFocusMovingStraightAtTheCameraGetsNoTurn) {
    build(0.0f);
    seconds(5.1);
    for (int i = 0; i < 60; ++i) {
        target->transform().setPosition(target->transform().position() - engine::vec3(0.0f, 0.0f, 0.05f));
        frames(1);
    }
    EXPECT_NEAR(orbit->angles().y, 0.0f, 1e-3f) << "180 degrees off: the smoothing ramp gives nothing";
}

TEST_F(OrbitCameraTest, AWallBetweenFocusAndCameraPullsItIn) {
    build(0.0f);
    world->build([&] {
        engine::GameObject* wall = world->createObject("Wall");
        wall->transform().setPosition({0.0f, 0.0f, -2.0f});
        wall->addComponent<engine::BoxCollider>()->size = {20.0f, 20.0f, 0.2f};
    });
    frames(2);
    // Looking down at 45 degrees from 5 m behind, the camera would stand at z -3.5: the wall at
    // z -2 brings it in to about 2 / cos 45 from the focus.
    EXPECT_NEAR(glm::distance(orbit->transform().position(), target->transform().position()), 2.83f, 0.1f);
    EXPECT_GT(orbit->transform().position().z, -2.0f) << "in front of the wall";
}

}  // namespace
