// The free fight's keyboard scheme: which keys push the axes and press the buttons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/keyboard.h"
#include "tests/support/world_fixture.h"

namespace {

using testing_support::WorldTest;

// Queues key presses on an input that uses the game's keyboard map and checks the axes and buttons
// that come out. Each case holds its keys for one frame and releases them for another, so nothing
// held leaks into the next case.
TEST_F(WorldTest, KeyboardAxesAndButtonsReadTheirKeys) {
    world->input().setMap(game::keyboardScheme());
    struct Case {
        std::vector<std::string> held;
        float horizontal, vertical;
    };
    // Opposite keys cancel to 0, while two keys for the same direction do not add up: a with left
    // gives -1, not -2.
    const Case cases[] = {
        {{}, 0.0f, 0.0f},           {{"a"}, -1.0f, 0.0f},      {{"right"}, 1.0f, 0.0f},
        {{"a", "d"}, 0.0f, 0.0f},   {{"w", "left"}, -1.0f, 1.0f}, {{"s"}, 0.0f, -1.0f},
        {{"a", "left"}, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        for (const auto& key : c.held) world->input().queueKey(key, true);
        frames(1);
        EXPECT_EQ(world->input().getAxisRaw("Horizontal"), c.horizontal) << testing::PrintToString(c.held);
        EXPECT_EQ(world->input().getAxisRaw("Vertical"), c.vertical) << testing::PrintToString(c.held);
        for (const auto& key : c.held) world->input().queueKey(key, false);
        frames(1);
    }
    // An axis the map does not define reads as 0.
    EXPECT_EQ(world->input().getAxisRaw("Sideways"), 0.0f);

    world->input().queueKey("j", true);
    frames(1);
    EXPECT_TRUE(world->input().getButtonDown("Punch"));
    EXPECT_FALSE(world->input().getButtonDown("Kick"));
    // One frame later the key is still held, but the press itself is no longer new.
    frames(1);
    EXPECT_FALSE(world->input().getButtonDown("Punch"));
    EXPECT_TRUE(world->input().getButton("Punch"));
    EXPECT_FALSE(world->input().getButton("Jump"));
}

}  // namespace
