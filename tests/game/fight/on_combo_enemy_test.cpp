// A combo's damage, applied by the receiving combo fighter when it reaches its damage state.
#include <gmock/gmock.h>

#include <fmt/format.h>

#include "game/fight/OnComboEnemy.h"
#include "game/match/HealthManagerAccordingLevels.h"
#include "game/state/keys.h"
#include "tests/support/match_fixture.h"

namespace {

using game::ComboManager;
using game::OnComboEnemy;
using testing_support::MatchTest;

class OnComboEnemyTest : public MatchTest {
protected:
    OnComboEnemyTest() { opponentFights = false; }  // the scripted exchanges, without the free fight's own blows
    bool over() const { return transcriptHas("free fighters back"); }
    void playCombo(const char* side) {
        transcript.clear();
        world->random().script({0});
        cm().OnComboClick(side);
        ASSERT_TRUE(runUntil([&] { return over(); }, 15.0)) << side;
    }
    // A receiver controller with one damage state whose clip is `frames` frames long (at 32 frames
    // a second, so that the length is exact in binary).
    static game::Controller receiverWith(const char* state, int frames) {
        return engine::AnimatorController::parse(
            fmt::format(R"({{"name":"Probe","parameters":[{{"name":"playerCombo","type":"bool"}},
                {{"name":"enemyCombo","type":"bool"}}],
                "states":[{{"name":"{0}","clip":"probe"}}],
                "clips":[{{"name":"probe","length":{1},"frameRate":32}}]}})",
                        state, frames / 32.0),
            "probe.json");
    }
};

TEST_F(OnComboEnemyTest, ComboDamageByLevelAndSide) {
    struct Case {
        int level;  // on the first mode's ladder
        float power;
        float opponentLoss;  // to a player's combo
        float playerLoss;    // to an opponent's combo
    };
    const Case cases[] = {{0, 6, 12, 2}, {10, 5, 10, 1}, {5, 4, 8, 0}};
    for (const Case& c : cases) {
        prefs->setInt("Mode", 1);
        prefs->setInt("E_LevelNumber", c.level);
        loadMatch();
        ASSERT_FLOAT_EQ(game::HealthManagerAccordingLevels::h_Instance->comboPowerLess, c.power);
        playCombo("Player");
        EXPECT_FLOAT_EQ(100.0f - enemyStats().Health, c.opponentLoss) << "level " << c.level;
        seconds(12.5);  // the combo button is back, and the hammer window is over
        playCombo("Enemy");
        EXPECT_FLOAT_EQ(100.0f - playerStats().Health, c.playerLoss) << "level " << c.level;
    }
}

TEST_F(OnComboEnemyTest, DamageNeedsAClipLongEnoughForItsState) {
    struct Case {
        const char* state;
        int frames;
        bool applies;
    };
    const Case cases[] = {{"JPBOM_Y", 70, false}, {"JPBOM_Y", 71, true}, {"FLANK_Y", 71, true},
                          {"FLANK_Y", 70, false}, {"HOLD_LALI_Y", 66, true}, {"HOLD_LALI_Y", 65, false},
                          {"SomethingElse", 200, false}};
    for (const Case& c : cases) {
        loadMatch();
        engine::GameObject* receiver = level().comboEnemy[0].get();
        receiver->setActive(true);
        animatorOf(receiver).setController(receiverWith(c.state, c.frames));
        frames(2);
        auto* watch = receiver->getComponent<OnComboEnemy>();
        EXPECT_EQ(watch->damageApplied(), c.applies) << c.state << " " << c.frames;
        EXPECT_FLOAT_EQ(enemyStats().Health, c.applies ? 90.0f : 100.0f) << c.state << " " << c.frames;
        EXPECT_EQ(game::comboProgressValue(*receiver), c.frames) << c.state;
    }
}

TEST_F(OnComboEnemyTest, DamageIsAppliedOnceUntilTheComboCompletes) {
    loadMatch();
    engine::GameObject* receiver = level().comboEnemy[0].get();
    receiver->setActive(true);
    animatorOf(receiver).setController(receiverWith("JPBOM_Y", 80));
    frames(3);
    EXPECT_FLOAT_EQ(enemyStats().Health, 90.0f);
    // Cut short without its end-of-combo event: the next combo it receives costs nothing...
    animatorOf(receiver).setController(receiverWith("FLANK_Y", 80));
    frames(3);
    EXPECT_FLOAT_EQ(enemyStats().Health, 90.0f);
    // ...and that combo's end re-arms the watch.
    receiver->getComponent<OnComboEnemy>()->OnComboComplete();
    receiver->setActive(true);
    animatorOf(receiver).setController(receiverWith("HOLD_LALI_Y", 80));
    frames(3);
    EXPECT_FLOAT_EQ(enemyStats().Health, 80.0f);
}

TEST_F(OnComboEnemyTest, EachDamageStatePlaysItsOwnEffectAtTheAnchor) {
    const std::pair<const char*, const char*> cases[] = {
        {"JPBOM_Y", "combo1_VFX"}, {"FLANK_Y", "combo2_VFX"}, {"HOLD_LALI_Y", "combo3_VFX"}};
    for (const auto& [state, effect] : cases) {
        loadMatch();
        engine::GameObject* receiver = level().comboEnemy[0].get();
        receiver->setActive(true);
        receiver->transform().setPosition({1.0f, 0.0f, 2.0f});
        animatorOf(receiver).setController(receiverWith(state, 75));
        frames(2);
        engine::GameObject* fx = world->findIncludingInactive(effect);
        ASSERT_NE(fx, nullptr);
        EXPECT_TRUE(fx->activeSelf()) << effect;
        const auto anchor = receiver->getComponent<OnComboEnemy>()->comboVFXPoint->transform().position();
        EXPECT_LT(glm::distance(fx->transform().position(), anchor), 1e-4f) << effect;
    }
}

}  // namespace
