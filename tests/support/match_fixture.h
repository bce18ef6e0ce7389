#pragma once
// A world with the match scene built through its real builder and the game's own assets.
#include <functional>
#include <string>

#include "engine/sim/animator.h"
#include "game/fight/ComboManager.h"
#include "game/fight/HitReaction.h"
#include "game/fight/User_Stats.h"
#include "game/match/FKManager.h"
#include "game/match/LevelManager.h"
#include "tests/support/world_fixture.h"

namespace testing_support {

// Builds "GamePlay" in `world` through its real builder, with the game's own data files; its first
// frame is still to run.
void buildMatch(engine::World& world);

class MatchTest : public WorldTest {
protected:
    MatchTest() {
        onEachWorld([this](engine::World& w) {
            stamped.clear();
            w.onTranscript.add([this](double t, const std::string& line) { stamped.push_back({t, line}); });
        });
    }

    // Builds "GamePlay" with whatever the store holds at that moment and runs its first frame;
    // the opponent is kept quiet unless `opponentFights` says otherwise. `beforeFirstFrame` may set
    // the scene's objects up further once they are awake, before anything starts.
    void loadMatch(const std::function<void()>& beforeFirstFrame = {});
    // Keeps the opponent's free fighter from fighting on its own, for tests of the scripted
    // exchanges that need health and random draws untouched by the free fight.
    void quietOpponent();
    // The round keeper of the match, and a round started at once (no 5 s wait).
    game::FKManager& keeper() const;
    void startRound();

    game::ComboManager& cm() const { return *game::ComboManager::cm_Instance; }
    game::LevelManager& level() const { return *game::LevelManager::level_Manager; }
    game::User_Stats& playerStats() const { return *cm().freePlayer()->getComponent<game::User_Stats>(); }
    game::User_Stats& enemyStats() const { return *cm().freeEnemy()->getComponent<game::User_Stats>(); }
    engine::Animator& animatorOf(engine::GameObject* o) const { return *o->getComponent<engine::Animator>(); }

    // The index of the first transcript line containing `text`, or -1.
    int lineOf(const std::string& text) const;
    // The unscaled time of the first transcript line containing `text`, or -1.
    double timeOf(const std::string& text) const;

    struct Stamped {
        double time;
        std::string line;
    };
    std::vector<Stamped> stamped;
    // Whether the opponent's free fighter fights on its own after loadMatch; off for tests of the
    // scripted exchanges.
    bool opponentFights = true;
};

}  // namespace testing_support
