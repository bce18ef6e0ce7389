// The device service: the world's replaceable device and the real one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

    // The test keeps its own pointer to the double, so it can read the counter after handing the
    // double to the world.
    auto fake = std::make_shared<RecordingDevice>();
    fake->reachable = false;
    plain.system<DeviceSystem>().install(fake);
    // The device is looked up again for each call. Both calls must reach the same installed object
    // for the count to be 2.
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

// A device kept between frames answers as a fresh look-up would after every change of the slot.
TEST(KeptDevice, AnswersAsAFreshLookUpAfterEveryChange) {
    engine::World world, other;
    auto first = std::make_shared<RecordingDevice>();
    auto second = std::make_shared<RecordingDevice>();
    // One step of the sequence: apply runs first, then the device of the asked world is looked up.
    // Steps build on each other, so their order matters.
    struct Change {
        const char* what;
        std::function<void()> apply;
        engine::World* asked;
    };
    const Change changes[] = {
        {"nothing installed yet: the stand-in", [] {}, &world},
        {"a device installed over the stand-in", [&] { world.system<DeviceSystem>().install(first); }, &world},
        {"nothing changed", [] {}, &world},
        {"another device installed", [&] { world.system<DeviceSystem>().install(second); }, &world},
        {"the first put back", [&] { world.system<DeviceSystem>().install(first); }, &world},
        {"the same one installed again", [&] { world.system<DeviceSystem>().install(first); }, &world},
        {"the device taken out", [&] { world.system<DeviceSystem>().install(nullptr); }, &world},
        {"asked of another world", [] {}, &other},
        {"that world's device replaced", [&] { other.system<DeviceSystem>().install(second); }, &other},
        {"back to the first world", [] {}, &world},
        {"a device made and dropped in one go",
         [&] {
             // The test holds no pointer to this device, so replacing it at once can free it. A
             // kept pointer must not go on referring to it.
             world.system<DeviceSystem>().install(std::make_shared<RecordingDevice>());
             world.system<DeviceSystem>().install(second);
         },
         &world},
    };
    // One object serves all the steps, so whatever it remembers from one step, or from the other
    // world, is put to the test by the next.
    engine::KeptService<engine::Device> kept;
    for (const Change& c : changes) {
        c.apply();
        engine::Device& answer = kept.get(*c.asked, engine::device);
        // Addresses are compared, because two different doubles could give equal answers.
        EXPECT_EQ(&answer, &engine::device(*c.asked)) << c.what;
    }
}

TEST(SystemDevice, ReadsMemoryAndNameFromTheSystem) {
    engine::SystemDevice device;
    EXPECT_GT(device.systemMemoryMB(), 64);
    EXPECT_FALSE(device.deviceName().empty());
    EXPECT_NE(device.deviceName(), "unknown");
}

}  // namespace
