// Transcript lines formatted into the world's own buffer read as the formatted text, and a listener
// that writes a line in turn neither loses it nor spoils the line the other listeners still get.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/world_fixture.h"

namespace {

class FormattedTranscript : public testing_support::WorldTest {};

TEST_F(FormattedTranscript, ListenersGetTheFormattedLineEvenWhenOneWritesALineInTurn) {
    const std::string longName(40, 'x');  // past any string's inline room
    std::vector<std::string> first, second;
    bool echoed = false;
    world->onTranscript.add([&](double, const std::string& line) {
        first.push_back(line);
        if (!echoed) {
            echoed = true;
            world->transcriptf("echo of {}", line);
        }
    });
    world->onTranscript.add([&](double, const std::string& line) { second.push_back(line); });

    world->transcriptf("{} lands a blow (damage {:.2f})", longName, 2.5);
    world->transcriptf("plain {}", 7);

    const std::string blow = longName + " lands a blow (damage 2.50)";
    EXPECT_EQ(first, (std::vector<std::string>{blow, "echo of " + blow, "plain 7"}));
    // The echo reaches the second listener during the first one's turn, before the line it echoes.
    EXPECT_EQ(second, (std::vector<std::string>{"echo of " + blow, blow, "plain 7"}));
    EXPECT_EQ(transcript.back(), "plain 7");
}

}  // namespace
