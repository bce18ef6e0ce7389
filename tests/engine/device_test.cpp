// The device service: the world's replaceable device and the real one.
#include <gtest/gtest.h>

#include "engine/device.h"
#include "tests/support/world_fixture.h"

using engine::DeviceSystem;
using engine::RecordingDevice;
using testing_support::WorldTest;

namespace {

// Walks one world's device slot through its three states: the real device at first, a recording
// double after `setDevice`, and the real kind again after `setDevice(nullptr)`.
TEST_F(WorldTest, WorldUsesTheRealDeviceUntilADoubleIsInstalled) {
    engine::World plain;  // the fixture's world has a double installed already
    DeviceSystem& devices = plain.system<DeviceSystem>();
    // The cast gives null for another kind of device, so the assert below must stop the test
    // before `real` is used.
    auto* real = dynamic_cast<engine::SystemDevice*>(&devices.device());
    ASSERT_NE(real, nullptr);
    real->vibrate();
    EXPECT_EQ(real->vibrations(), 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "vibrate"));

    auto fake = std::make_shared<RecordingDevice>();
    fake->reachable = false;
    devices.setDevice(fake);
    // Looking the system up anew through the world shows that the double sits in the world's own
    // service.
    plain.system<DeviceSystem>().device().vibrate();
    plain.system<DeviceSystem>().device().vibrate();
    EXPECT_EQ(fake->vibrations, 2);
    EXPECT_FALSE(plain.system<DeviceSystem>().device().networkReachable());
    EXPECT_EQ(plain.system<DeviceSystem>().device().deviceName(), "Test Device");

    devices.setDevice(nullptr);
    EXPECT_NE(dynamic_cast<engine::SystemDevice*>(&devices.device()), nullptr);
}

TEST(SystemDevice, ReadsMemoryAndNameFromTheSystem) {
    engine::SystemDevice device;
    EXPECT_GT(device.systemMemoryMB(), 64);
    EXPECT_FALSE(device.deviceName().empty());
    EXPECT_NE(device.deviceName(), "unknown");
}

}  // namespace
