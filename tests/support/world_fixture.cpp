/*
 * Opens, closes and replaces the test's world, keeping the current-world scope in step with it.
 * Set-ups given to onEachWorld are replayed in the order they were added whenever freshWorld makes
 * a replacement.
 */
#include "tests/support/world_fixture.h"

#include <algorithm>

namespace testing_support {

void WorldTest::openWorld() {
    world = std::make_unique<engine::World>(engine::WorldOptions{nullptr, prefs, 7});
    scope_.emplace(*world);
}

void WorldTest::closeWorld() {
    // The scope was made from the world, so it ends first.
    scope_.reset();
    world.reset();
}

void WorldTest::freshWorld() {
    closeWorld();
    openWorld();
    for (const auto& setUp : setUps_) setUp(*world);
}

void WorldTest::onEachWorld(std::function<void(engine::World&)> setUp) {
    setUp(*world);
    setUps_.push_back(std::move(setUp));
}

bool WorldTest::transcriptHas(const std::string& text) const {
    return std::any_of(transcript.begin(), transcript.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace testing_support
