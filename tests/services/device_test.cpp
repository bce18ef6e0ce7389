// The device service: the world's replaceable device and the real one.
#include <gtest/gtest.h>

#include "engine/services/system_device.h"
#include "tests/support/world_fixture.h"

using engine::DeviceSystem;
using engine::RecordingDevice;
using testing_support::WorldTest;

namespace {

TEST_F(WorldTest, AWorldHasADeviceThatTellsNothingUntilOneIsInstalled) {
    engine::World plain;  // the fixture's world has a double installed already
    engine::Device& stand_in = engine::device(plain);
    EXPECT_EQ(stand_in.systemMemoryMB(), 0);
    EXPECT_EQ(stand_in.deviceName(), "unknown");
    EXPECT_FALSE(stand_in.networkReachable());
    stand_in.vibrate();
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "vibrate"));

    auto fake = std::make_shared<RecordingDevice>();
    fake->reachable = false;
    plain.system<DeviceSystem>().install(fake);
    engine::device(plain).vibrate();
    engine::device(plain).vibrate();
    EXPECT_EQ(fake->vibrations, 2);
    EXPECT_FALSE(engine::device(plain).networkReachable());
    EXPECT_EQ(engine::device(plain).deviceName(), "Test Device");

    auto real = std::make_shared<engine::SystemDevice>();
    plain.system<DeviceSystem>().install(real);
    engine::device(plain).vibrate();
    EXPECT_EQ(real->vibrations(), 1);
}

TEST(SystemDevice, ReadsMemoryAndNameFromTheSystem) {
    engine::SystemDevice device;
    EXPECT_GT(device.systemMemoryMB(), 64);
    EXPECT_FALSE(device.deviceName().empty());
    EXPECT_NE(device.deviceName(), "unknown");
}

}  // namespace
