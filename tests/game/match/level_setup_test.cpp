// The match's line-up from the store, and the difficulty of each level.
#include <gmock/gmock.h>

#include "game/match/HealthManagerAccordingLevels.h"
#include "game/menus/LevelSelections.h"
#include "tests/support/match_fixture.h"

namespace {

using game::HealthManagerAccordingLevels;
using testing_support::MatchTest;

// Writes the saved choices of mode, level, match kind and fighters, loads the match, and reads
// back the difficulty values and which fighters and markers are switched on. The choices go into
// the store before loadMatch, because the checks expect them to have taken effect by the time it
// returns. Selection is checked twice over: by the index the level manager keeps, and by the names
// of the active objects in its arrays.
class LevelSetupTest : public MatchTest {
protected:
    // Keeps the array's order and skips empty slots, so ElementsAre on the result checks the order
    // and also that nothing else is switched on.
    std::vector<std::string> activeNames(const game::ObjArray& array) const {
        std::vector<std::string> out;
        for (const auto& o : array)
            if (o && o->activeSelf()) out.push_back(o->name());
        return out;
    }
};

TEST_F(LevelSetupTest, DifficultyFollowsTheLadderOnlyInTheFirstMode) {
    struct Case {
        int mode;
        int level;
        float delay;
        float combo;
        int coins;
    };
    // Coins on the ladder are 300 plus 50 a level: level 5 pays 300 + 5 * 50 = 550 and level 24
    // pays 1500. Some rungs share values with the scene, so one column may carry the proof: level
    // 0 differs from the scene's values in the combo power alone, level 10 in the coins alone.
    // Levels 25 and -1 sit just past the two ends of the ladder.
    const Case cases[] = {
        // The first mode's ladder, level by level: the opponent's re-attack delay, the combo power
        // and the coins the level pays.
        {1, 0, 3.0f, 6, 300},   {1, 1, 2.8f, 6, 350},   {1, 2, 3.0f, 6, 400},   {1, 3, 2.6f, 6, 450},
        {1, 4, 3.0f, 6, 500},   {1, 5, 2.3f, 4, 550},   {1, 6, 3.0f, 4, 600},   {1, 7, 2.8f, 4, 650},
        {1, 8, 3.0f, 4, 700},   {1, 9, 2.6f, 4, 750},   {1, 10, 3.0f, 5, 800},  {1, 11, 2.3f, 6, 850},
        {1, 12, 3.0f, 5, 900},  {1, 13, 2.8f, 6, 950},  {1, 14, 3.0f, 5, 1000}, {1, 15, 2.6f, 6, 1050},
        {1, 16, 3.0f, 5, 1100}, {1, 17, 2.3f, 6, 1150}, {1, 18, 3.0f, 5, 1200}, {1, 19, 2.8f, 6, 1250},
        {1, 20, 2.6f, 5, 1300}, {1, 21, 3.0f, 6, 1350}, {1, 22, 2.3f, 5, 1400}, {1, 23, 3.0f, 6, 1450},
        {1, 24, 2.8f, 5, 1500},
        // Off the ladder, and in the other modes, the scene's 3 s, 5 and 300 coins stay.
        {1, 25, 3.0f, 5, 300},  {1, -1, 3.0f, 5, 300},  {2, 24, 3.0f, 5, 300},  {3, 3, 3.0f, 5, 300},
    };
    for (const Case& c : cases) {
        prefs->setInt("Mode", c.mode);
        prefs->setInt("E_LevelNumber", c.level);
        loadMatch();
        const auto& d = *HealthManagerAccordingLevels::h_Instance;
        EXPECT_FLOAT_EQ(d.delayTime, c.delay) << c.mode << "/" << c.level;
        EXPECT_FLOAT_EQ(d.comboPowerLess, c.combo) << c.mode << "/" << c.level;
        EXPECT_EQ(d.coins, c.coins) << c.mode << "/" << c.level;
        // The chair power has no column in the table because it is expected to be 5 whatever the
        // mode and level.
        EXPECT_FLOAT_EQ(d.chairPowerLess, 5.0f);
    }
}

TEST_F(LevelSetupTest, OneOnOneSwitchesOnTheChosenPairOnly) {
    prefs->setInt("Players", 1);
    prefs->setInt("PlayerID", 4);
    prefs->setString("Enemy1", "E3");
    loadMatch();
    // The player number is used as the index unchanged, while opponent keys count from one:
    // PlayerID 4 gives index 4, but "E3" gives index 2.
    EXPECT_EQ(level().playerRand, 4);
    EXPECT_EQ(level().enemyRand_1, 2);
    EXPECT_THAT(activeNames(level().players), testing::ElementsAre("Player4"));
    EXPECT_THAT(activeNames(level().enemy), testing::ElementsAre("EnemyE3"));
    EXPECT_THAT(activeNames(level().enemySelector), testing::ElementsAre("E3"));
    EXPECT_THAT(activeNames(level().playerSelector), testing::ElementsAre("PlayerSelector4"));
    EXPECT_TRUE(activeNames(level().comboPlayers).empty());
    EXPECT_TRUE(activeNames(level().comboEnemy).empty());
    EXPECT_EQ(cm().freePlayer()->name(), "Player4");
}

// The line-up keeper hands every roster fighter its one-on-one or its tag controller; two on one
// (and a keeper without controllers) leaves the scene's own.
TEST_F(LevelSetupTest, TheRosterFightersTakeTheLineUpsControllerForTheMatchKind) {
    const struct {
        int kind;
        const char* expected;
    } cases[] = {{1, "Winner"}, {2, "Loser"}, {3, "PlayerFighter"}};
    for (const auto& c : cases) {
        prefs->setInt("Players", c.kind);
        prefs->setString("Enemy1", "E1");
        prefs->setString("Enemy2", "E2");
        // The controllers are assigned in the callback rather than after loadMatch, since the
        // roster must already carry them when loadMatch returns. "Winner" and "Loser" serve here
        // as two controllers that can be told apart from the scene's "PlayerFighter".
        loadMatch([] {
            auto* lineUp = game::LevelSelections::levelSelection_Instance.get();
            ASSERT_NE(lineUp, nullptr);
            lineUp->singlePlayerAnimator = engine::AnimatorController::load("Winner");
            lineUp->twoPlayerAnimator = engine::AnimatorController::load("Loser");
        });
        // Goes through the whole roster, switched-off fighters included, not just the one chosen
        // for the match.
        for (const auto& o : level().players)
            EXPECT_EQ(animatorOf(o.get()).controller()->name(), c.expected) << o->name() << ", kind " << c.kind;
    }
}

TEST_F(LevelSetupTest, AnUnknownOpponentKeyFallsBackToTheFirst) {
    prefs->setInt("Players", 1);
    prefs->setString("Enemy1", "E9");
    loadMatch();
    // "E9" matches no opponent, so the index is 0 and the match still has somebody to fight
    // instead of an empty side.
    EXPECT_EQ(level().enemyRand_1, 0);
    EXPECT_THAT(activeNames(level().enemy), testing::ElementsAre("EnemyE1"));
}

TEST_F(LevelSetupTest, TwoOpponentsStandOnTheExtraPositionsWithBothMarkers) {
    prefs->setInt("Players", 3);
    prefs->setString("Enemy1", "E2");
    prefs->setString("Enemy2", "E5");
    loadMatch();
    EXPECT_TRUE(level().isTwoEnemy);
    EXPECT_EQ(level().enemyRand_1, 1);
    EXPECT_EQ(level().enemyRand_2, 4);
    EXPECT_THAT(activeNames(level().enemy), testing::ElementsAre("EnemyE2", "EnemyE5"));
    EXPECT_THAT(activeNames(level().enemySelector), testing::ElementsAre("E2", "E5"));
    for (int k = 0; k < 2; ++k) {
        // The chosen opponents have roster indexes 1 and 4, but the extra positions are handed out
        // in order of choice: enemy[1] stands on position 0 and enemy[4] on position 1.
        const auto& e = *level().enemy[k == 0 ? 1u : 4u];
        EXPECT_LT(glm::distance(e.transform().position(), level().ExtraPositions[static_cast<std::size_t>(k)]->transform().position()),
                  1e-4f);
    }
    // In this match kind the second opponent fights beside the first, so nobody may wait as a tag
    // partner.
    EXPECT_TRUE(activeNames(level().s_Enemy).empty());
}

TEST_F(LevelSetupTest, TagPartnersWaitAtTheRingSideOnlyInTheSinglePlayerGame) {
    // Both rounds store the same fighters and differ in the GamePlay value alone, so a difference
    // in the outcome comes from that value.
    for (const char* game : {"SinglePlayer", "Level"}) {
        prefs->setInt("Players", 2);
        prefs->setInt("PlayerID", 1);
        prefs->setInt("S_Player", 6);
        prefs->setString("Enemy1", "E4");
        prefs->setString("Enemy2", "E2");
        prefs->setString("GamePlay", game);
        loadMatch();
        EXPECT_EQ(level().playerRand, 1);
        EXPECT_EQ(level().s_playerRand, 6);
        EXPECT_EQ(level().enemyRand_1, 3);
        EXPECT_EQ(level().s_enemyRand, 1);
        EXPECT_EQ(level().tempValue1st, 3);
        EXPECT_EQ(level().tempValue2nd, 1);
        // The partner indexes are expected in both games; what depends on the game is whether the
        // partners' objects are switched on.
        const bool shown = std::string(game) == "SinglePlayer";
        EXPECT_EQ(activeNames(level().s_Player), shown ? std::vector<std::string>{"PartnerPlayer6"} : std::vector<std::string>{})
            << game;
        EXPECT_EQ(activeNames(level().s_Enemy), shown ? std::vector<std::string>{"E2"} : std::vector<std::string>{}) << game;
    }
}

}  // namespace
