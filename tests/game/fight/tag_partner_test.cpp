// The tag partners on a tag-team level of the real match scene: the call, the walk to the tag
// spot, the swap of the active wrestler and back, and the opponent's partner coming in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/sim/tween.h"
#include "game/fight/AIControlInput.h"
#include "game/menus/LevelSelections.h"
#include "tests/support/match_fixture.h"

namespace {

using testing_support::MatchTest;

class TagPartnerTest : public MatchTest {
protected:
    TagPartnerTest() { opponentFights = false; }
    void tagLevel() {
        prefs->setInt("Players", 2);
        prefs->setString("GamePlay", "SinglePlayer");
        prefs->setInt("PlayerID", 0);
        prefs->setInt("S_Player", 1);
        prefs->setString("Enemy1", "E1");
        prefs->setString("Enemy2", "E2");
    }
    engine::GameObject* button() const { return world->findIncludingInactive("p2Player"); }
    // Calls the partner and runs until the incoming wrestler is in the ring.
    void tag() {
        const auto arrivals = [&] {
            return std::count_if(stamped.begin(), stamped.end(),
                                 [](const Stamped& s) { return s.line.find("is in the ring") != std::string::npos; });
        };
        const auto before = arrivals();
        ASSERT_EQ(world->click("p2Player"), "");
        ASSERT_TRUE(runUntil([&] { return arrivals() > before; }, 10.0));
    }
};

TEST_F(TagPartnerTest, ATagSwapsTheActiveWrestlerAndASecondTagBringsTheFirstBack) {
    tagLevel();
    loadMatch();
    seconds(0.6);  // the slots are saved 0.5 s in
    ASSERT_TRUE(button()->activeSelf()) << "offered on a tag-team level";
    EXPECT_TRUE(world->findIncludingInactive("PartnerPlayer1")->activeSelf()) << "the partner waits outside";
    ASSERT_EQ(level().playerRand, 0);
    playerStats().Health = 60.0f;

    ASSERT_EQ(world->click("p2Player"), "");
    frames(1);
    EXPECT_TRUE(cm().isSecondCall);
    EXPECT_FALSE(button()->activeSelf()) << "no second call while a tag runs";
    EXPECT_EQ(prefs->getInt("P2Player"), 2);
    ASSERT_TRUE(runUntil([&] { return transcriptHas("hands touch"); }, 5.0));
    ASSERT_TRUE(runUntil([&] { return cm().freePlayer()->activeSelf(); }, 6.0));
    EXPECT_EQ(level().playerRand, 1) << "the partner is the player's wrestler now";
    EXPECT_TRUE(cm().isPlayerChange);
    EXPECT_TRUE(world->findIncludingInactive("PartnerPlayer0")->activeSelf()) << "the first waits outside";
    EXPECT_FALSE(world->findIncludingInactive("PartnerPlayer1")->activeSelf());
    EXPECT_FLOAT_EQ(playerStats().Health, 100.0f) << "the partner comes in fresh";
    EXPECT_TRUE(transcriptHas("combo requested by Player")) << "and opens with a combo";

    ASSERT_TRUE(runUntil([&] { return transcriptHas("free fighters back") && button()->activeSelf(); }, 15.0));
    tag();
    EXPECT_EQ(level().playerRand, 0) << "the second tag brings the first wrestler back";
    EXPECT_FLOAT_EQ(playerStats().Health, 60.0f) << "with the health it left with";
    EXPECT_FALSE(cm().isPlayerChange);
}

TEST_F(TagPartnerTest, TheIncomingPartnersComboGoesThroughTheCombosGuards) {
    tagLevel();
    loadMatch();
    seconds(0.6);
    game::LevelSelections::levelSelection_Instance->enemyIsCalled = true;  // its own partner stays out
    enemyStats().Health = 8.0f;
    tag();
    EXPECT_EQ(level().playerRand, 1);
    EXPECT_FALSE(transcriptHas("combo requested")) << "no combo against a beaten-down opponent";
    EXPECT_TRUE(cm().freeEnemy()->activeSelf()) << "the bout simply goes on";
}

TEST_F(TagPartnerTest, TheOpponentTagsItsPartnerOnceWhenWornDown) {
    tagLevel();
    loadMatch();
    seconds(1.2);  // the line-up keeper watches from 1 s in
    enemyStats().Health = 45.0f;
    frames(1);
    EXPECT_TRUE(cm().isSecondCallForEnemy);
    ASSERT_TRUE(runUntil([&] { return level().enemyRand_1 != 0 && cm().freeEnemy()->activeSelf(); }, 10.0));
    EXPECT_EQ(cm().freeEnemy()->name(), "EnemyE2");
    EXPECT_FLOAT_EQ(enemyStats().Health, 100.0f);
    // Its first wrestler stays worn down, but the call never comes again.
    seconds(1.0);
    EXPECT_EQ(std::count_if(stamped.begin(), stamped.end(),
                            [](const Stamped& s) { return s.line.find("tag call: opponent") != std::string::npos; }),
              1);
}

// The line-up keeper reads the kind of match from the saved game only when it was written to:
// a write must still reach it on the next frame.
TEST_F(TagPartnerTest, TheKindOfMatchWrittenDuringTheBoutHoldsFromTheNextFrame) {
    tagLevel();
    loadMatch();
    seconds(1.2);
    prefs->setInt("Players", 1);
    enemyStats().Health = 45.0f;
    frames(2);
    EXPECT_FALSE(cm().isSecondCallForEnemy);
    prefs->setInt("Players", 2);
    frames(1);
    EXPECT_TRUE(cm().isSecondCallForEnemy);
}

TEST_F(TagPartnerTest, WithoutPartnersTheButtonIsNotOfferedAndDoesNotPulse) {
    prefs->setInt("Players", 1);
    prefs->setString("Enemy2", "No_Enemy");
    loadMatch();
    frames(2);
    EXPECT_FALSE(button()->activeSelf());
    EXPECT_FALSE(button()->getComponent<engine::TweenScale>()->enabled());
    EXPECT_FALSE(world->findIncludingInactive("PartnerPlayer1")->activeSelf());
}

// Whether the tag hint is put away each frame follows the saved game as it stands at that frame:
// after each write the hint and the button's pulse are switched back on, and one frame later they
// are off exactly when the saved game names no opponent's partner or the player has tagged.
TEST_F(TagPartnerTest, TheTagHintFollowsEveryWriteToTheSavedGame) {
    tagLevel();
    loadMatch();
    frames(2);
    engine::GameObject* hint = cm().hint.get();
    ASSERT_NE(hint, nullptr);
    auto* pulse = button()->getComponent<engine::TweenScale>();
    ASSERT_NE(pulse, nullptr);
    struct Write {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Write> writes{
        {"no partner", [&] { prefs->setString("Enemy2", "No_Enemy"); }},
        {"another key only", [&] { prefs->setInt("Coin", 5); }},
        {"a partner again", [&] { prefs->setString("Enemy2", "E2"); }},
        {"the same partner again", [&] { prefs->setString("Enemy2", "E2"); }},
        {"tagged", [&] { prefs->setInt("P2Player", 2); }},
        {"not tagged", [&] { prefs->setInt("P2Player", 0); }},
        {"no partner, then a partner before the frame",
         [&] {
             prefs->setString("Enemy2", "No_Enemy");
             prefs->setString("Enemy2", "E1");
         }},
        {"no partner once more", [&] { prefs->setString("Enemy2", "No_Enemy"); }},
        {"a number under the key", [&] { prefs->setInt("Enemy2", 3); }},
    };
    for (const Write& w : writes) {
        w.apply();
        hint->setActive(true);
        pulse->setEnabled(true);
        frames(1);
        const bool putAway = prefs->getString("Enemy2") == "No_Enemy" || prefs->getInt("P2Player") != 0;
        EXPECT_EQ(hint->activeSelf(), !putAway) << w.what;
        EXPECT_EQ(pulse->enabled(), !putAway) << w.what;
    }
    // A number where a name belongs is warned about at every frame's read, not only at the first.
    log.clear();
    frames(3);
    int warnings = 0;
    for (const auto& r : log.records())
        if (r.message.find("\"Enemy2\" holds an integer") != std::string::npos) ++warnings;
    EXPECT_GE(warnings, 3);
}

class TwoOnOne : public MatchTest {};

TEST_F(TwoOnOne, BothOpponentsFightOnceTheRoundStarts) {
    prefs->setInt("Players", 3);
    prefs->setString("Enemy1", "E1");
    prefs->setString("Enemy2", "E2");
    loadMatch();
    engine::GameObject* second = world->findIncludingInactive("EnemyE2");
    ASSERT_TRUE(second->activeSelf()) << "placed in the ring";
    auto* brain = second->getComponent<game::AIControlInput>();
    EXPECT_FALSE(brain->enabled()) << "it waits for the bell like the first";
    ASSERT_TRUE(runUntil([&] { return keeper().RoundStarted; }, 7.0));
    frames(1);
    EXPECT_TRUE(brain->enabled());
    const engine::vec3 from = second->transform().position();
    seconds(2.0);
    EXPECT_GT(glm::distance(second->transform().position(), from), 0.3f) << "it walks in at the player";
}

}  // namespace
