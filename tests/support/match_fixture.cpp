/*
 * Builds the match scene for tests, holds the opponent still or starts a round on demand, and
 * searches what the world reported. loadMatch builds the scene, quiets the opponent if asked, runs
 * the test's own set-up and then the first frame, so the test's changes come last before anything
 * starts. lineOf and timeOf search two records of the same transcript, one by position and one by
 * time.
 */
#include "tests/support/match_fixture.h"

#include "game/assets/embedded.h"
#include "game/fight/AIControlInput.h"
#include "game/match/FKManager.h"
#include "game/scenes/builders.h"
#include "game/state/scenes.h"

namespace testing_support {

void buildMatch(engine::World& world) {
    game::scenes::registerAll(world);
    game::scenes::requestQuickFight(world);
    world.loadSceneNow("GamePlay");
}

void MatchTest::loadMatch(const std::function<void()>& beforeFirstFrame) {
    buildMatch(*world);
    // The flag is read here, so a test has to clear it before calling loadMatch.
    if (!opponentFights) quietOpponent();
    if (beforeFirstFrame) beforeFirstFrame();
    frames(1);
}

void MatchTest::quietOpponent() {
    // No round starts, so the round keeper never switches the opponent's brain on.
    if (auto keepers = world->findObjectsOfType<game::FKManager>(true); !keepers.empty())
        keepers.front()->NumberOfRounds = 0;
    for (auto* ai : world->findObjectsOfType<game::AIControlInput>(true)) {
        ai->setEnabled(false);
        if (auto* stats = ai->getComponent<game::User_Stats>()) {
            stats->Speed = stats->Dir = 0.0f;
            stats->Punch = stats->Kick = stats->Block = stats->Dodge = false;
        }
    }
}

game::FKManager& MatchTest::keeper() const {
    // at(0) throws when the scene holds no keeper, where quietOpponent skips the step.
    return *world->findObjectsOfType<game::FKManager>(true).at(0);
}

void MatchTest::startRound() {
    keeper().WaitTimer = 0.0f;
    frames(2);  // the round starts, then the keeper switches the opponent on
}

int MatchTest::lineOf(const std::string& text) const {
    for (std::size_t i = 0; i < transcript.size(); ++i)
        if (transcript[i].find(text) != std::string::npos) return static_cast<int>(i);
    // -1 sorts before every real index, so check that a line was found before comparing the order
    // of two.
    return -1;
}

double MatchTest::timeOf(const std::string& text) const {
    for (const auto& s : stamped)
        if (s.line.find(text) != std::string::npos) return s.time;
    return -1.0;
}

}  // namespace testing_support
