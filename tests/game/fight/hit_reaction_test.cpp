// Blows between the free fighters: reach, blocks, reactions, the damage rule, the blow's sounds,
// who landed it, and the moment a fighter is beaten.
#include <gmock/gmock.h>

#include "engine/sim/audio.h"
#include "engine/sim/particles.h"
#include "game/fight/Defends.h"
#include "game/fight/VFXManagerScript.h"
#include "tests/support/match_fixture.h"

namespace {

using game::ComboManager;
using game::Defends;
using game::HitReaction;
using testing_support::MatchTest;

// Drives blows by direct calls: a test sets Damage on one fighter's HitReaction, calls HitReact
// and reads the effect from the other fighter's stats and animator. Many expected values start
// from the full 100 health and stamina of a freshly loaded match.
class HitReactionTest : public MatchTest {
protected:
    HitReactionTest() { opponentFights = false; }  // the scripted exchanges, without the free fight's own blows
    // The component works in both directions: HitReact strikes this fighter's target, while
    // TakeDamage and TakeStamina take from this fighter itself.
    HitReaction& playerHits() const { return *cm().freePlayer()->getComponent<HitReaction>(); }
    HitReaction& enemyHits() const { return *cm().freeEnemy()->getComponent<HitReaction>(); }
    // Puts the two free fighters `gap` apart, facing each other, and aims each at the other.
    void faceOff(float gap) {
        // The pair is centred on the origin along z: a gap of 0.4 puts them at -0.2 and 0.2.
        cm().freePlayer()->transform().setPosition({0.0f, 0.0f, -gap / 2});
        cm().freeEnemy()->transform().setPosition({0.0f, 0.0f, gap / 2});
        playerStats().Target = cm().freeEnemy();
        enemyStats().Target = cm().freePlayer();
    }
};

// The opponent loses twice the blow, so 4 costs 8. The player loses the blow less 1, so 4 costs 3
// and 1 costs nothing, while 0.5 leaves it at 100.5, above the starting health.
TEST_F(HitReactionTest, DamageRuleBySide) {
    struct Case {
        const char* side;
        float damage;
        float expectedLoss;
    };
    const Case cases[] = {
        {"Enemy", 4.0f, 8.0f}, {"Player", 4.0f, 3.0f}, {"Player", 1.0f, 0.0f},
        {"Player", 0.5f, -0.5f},  // a blow under 1 heals the player a little
        {"Enemy", 0.5f, 1.0f},   {"Enemy", 6.0f, 12.0f},
    };
    for (const Case& c : cases) {
        loadMatch();
        // The side is a plain character pointer, so it is turned into a string to compare the text
        // and not the addresses.
        const bool enemy = std::string(c.side) == "Enemy";
        HitReaction& target = enemy ? enemyHits() : playerHits();
        game::User_Stats& stats = enemy ? enemyStats() : playerStats();
        target.TakeDamage(c.damage);
        EXPECT_FLOAT_EQ(100.0f - stats.Health, c.expectedLoss) << c.side << " " << c.damage;
    }
}

// Covers both ways to lose health: TakeDamage called directly on each fighter, and a blow of 5
// sent through HitReact from within reach.
TEST_F(HitReactionTest, NothingHurtsWhileTheDefendIsUp) {
    loadMatch();
    Defends::isDefend = true;
    playerHits().TakeDamage(7.0f);
    enemyHits().TakeDamage(7.0f);
    faceOff(0.4f);
    playerHits().Damage = 5.0f;
    playerHits().HitReact(1);
    EXPECT_FLOAT_EQ(playerStats().Health, 100.0f);
    EXPECT_FLOAT_EQ(enemyStats().Health, 100.0f);
    // The flag is static and not tied to this match, so it is lowered for the tests that follow.
    // The checks above do not stop the test on failure, so this line is still reached.
    Defends::isDefend = false;
}

// The blow is scaled by the smaller of health and stamina over the larger, so the ratio cannot
// pass 1. With 100 and 50, or 50 and 100, a hit of 4 becomes 2; with 80 and 20, a hit of 10
// becomes 2.5.
TEST_F(HitReactionTest, SetDamageScalesTheBlowByHealthAgainstStamina) {
    loadMatch();
    struct Case {
        float health, stamina, hit, expected;
    };
    // Stamina worn to nothing (or below, by older saved state) lands blows of no weight, never a
    // blow that heals.
    for (const Case c : {Case{100, 100, 4, 4}, Case{100, 50, 4, 2}, Case{50, 100, 4, 2}, Case{80, 20, 10, 2.5f},
                         Case{80, 0, 4, 0}, Case{80, -12, 4, 0}}) {
        playerStats().Health = c.health;
        playerStats().Stamina = c.stamina;
        playerHits().SetDamage(c.hit);
        EXPECT_FLOAT_EQ(playerHits().Damage, c.expected) << c.health << "/" << c.stamina;
        EXPECT_LE(playerHits().staminaRatio(), 1.0f);
        EXPECT_GE(playerHits().Damage, 0.0f);
    }
}

// Works through one match: each obstacle is set up, tried with the same blow of 3 and removed
// again, so a full 100 health after each step shows that nothing has landed so far.
TEST_F(HitReactionTest, ABlowConnectsOnlyInReachAndAgainstAFighterWhoCanTakeIt) {
    loadMatch();
    playerHits().Damage = 3.0f;

    // The reach lies somewhere between the 0.4 used for blows that land and this 1.0.
    faceOff(1.0f);  // out of reach
    playerHits().HitReact(1);
    EXPECT_FLOAT_EQ(enemyStats().Health, 100.0f);

    faceOff(0.4f);
    enemyStats().Alive = false;  // knocked out
    playerHits().HitReact(1);
    EXPECT_FLOAT_EQ(enemyStats().Health, 100.0f);
    enemyStats().Alive = true;

    playerStats().Block = true;  // a blocking fighter lands nothing
    playerHits().HitReact(1);
    EXPECT_FLOAT_EQ(enemyStats().Health, 100.0f);
    playerStats().Block = false;

    enemyStats().Block = true;  // a blocked blow costs stamina instead
    // The blocker pays three times the blow in stamina, 100 - 3 x 3 = 91, and no health.
    playerHits().HitReact(1);
    EXPECT_FLOAT_EQ(enemyStats().Health, 100.0f);
    EXPECT_FLOAT_EQ(enemyStats().Stamina, 91.0f);
    enemyStats().Block = false;

    // The first blow to land takes 2 x 3 from the opponent, hence 94. The number passed in turns
    // up as the target's "HitID", which is why it differs from the earlier calls.
    playerHits().HitReact(2);
    EXPECT_FLOAT_EQ(enemyStats().Health, 94.0f);
    EXPECT_FLOAT_EQ(animatorOf(cm().freeEnemy()).getFloat("HitID"), 2.0f);
    EXPECT_TRUE(playerHits().hitHappened());
    EXPECT_TRUE(cm().tauntOfEnemy);
    EXPECT_TRUE(cm().forEnemyReaction);
    EXPECT_TRUE(cm().forPlayerReaction);
}

TEST_F(HitReactionTest, ATargetMidAttackTakesTheDamageWithoutTheReaction) {
    loadMatch();
    faceOff(0.4f);
    // No frame runs before the blow, so the machine cannot overwrite the value. The target still
    // loses 2 x 2, but its "HitID" stays at 0 and does not become 3.
    animatorOf(cm().freeEnemy()).setFloat("Attacking", 0.5f);
    playerHits().Damage = 2.0f;
    playerHits().HitReact(3);
    EXPECT_FLOAT_EQ(enemyStats().Health, 96.0f);
    EXPECT_FALSE(animatorOf(cm().freeEnemy()).getBool("Hit"));
    EXPECT_FLOAT_EQ(animatorOf(cm().freeEnemy()).getFloat("HitID"), 0.0f);
}

// HitReact itself just counts the blows; the roll waits for the next frame, which also sets the
// counter back to 0.
TEST_F(HitReactionTest, TheOpponentsSecondBlowRunsItsComboRollNextFrame) {
    loadMatch();
    faceOff(0.4f);
    enemyHits().Damage = 2.0f;
    enemyHits().HitReact(1);
    EXPECT_EQ(cm().enemyComboCounter, 1);
    EXPECT_TRUE(cm().tauntOfPlayer);
    enemyHits().HitReact(1);
    EXPECT_EQ(cm().enemyComboCounter, 2);
    // Two draws are fixed for that frame, and with both at 0 the combo is requested. The player's
    // 98 comes from the two blows alone, each costing 2 - 1.
    world->random().script({0, 0});
    frames(1);
    EXPECT_EQ(cm().enemyComboCounter, 0);
    EXPECT_TRUE(transcriptHas("combo requested by Enemy"));
    EXPECT_FLOAT_EQ(playerStats().Health, 98.0f);
}

TEST_F(HitReactionTest, ALandedBlowHoldsTheReactionFlagsForTheirTime) {
    struct Check {
        double at;  // seconds after the blow
        bool forPlayer, forEnemy;
    };
    struct Case {
        const char* label;
        bool playerLands;
        bool joystickShown;
        std::vector<Check> checks;
    };
    // The checks stand 0.1 s on either side of each expected change. After the player's blow,
    // forPlayer drops between 1.4 and 1.6 s and forEnemy between 1.9 and 2.1 s. The opponent's
    // blow leaves forPlayer down and holds forEnemy for about 1.5 s.
    const Case cases[] = {
        // With the joystick in play the opponent gets its turn back 1.5 s and 2 s after the player's blow.
        {"the player's blow",
         true,
         true,
         {{1.4, true, true}, {1.6, false, true}, {1.9, false, true}, {2.1, false, false}}},
        {"the player's blow without the joystick", true, false, {{3.0, true, true}}},
        {"the opponent's blow", false, true, {{1.4, false, true}, {1.6, false, false}}},
    };
    for (const Case& c : cases) {
        loadMatch();
        seconds(0.6);  // past the start-up's own clearing of the flags
        keeper().MobileControlOBJ->setActive(c.joystickShown);
        faceOff(0.4f);
        HitReaction& hitter = c.playerLands ? playerHits() : enemyHits();
        hitter.Damage = 2.0f;
        hitter.HitReact(1);
        double elapsed = 0.0;
        for (const Check& k : c.checks) {
            // The times in the table count from the blow, so each wait covers just the difference
            // from the check before.
            seconds(k.at - elapsed);
            elapsed = k.at;
            EXPECT_EQ(cm().forPlayerReaction, k.forPlayer) << c.label << " at " << k.at << " s";
            EXPECT_EQ(cm().forEnemyReaction, k.forEnemy) << c.label << " at " << k.at << " s";
        }
    }
}

// The costs add up on one match: 4 takes 12 and leaves 88, then 0.5 takes 1.5 and leaves 86.5. The
// last would take 120, so it tests the floor at 0.
TEST_F(HitReactionTest, AnAttackCostsItsOwnFighterThreeTimesItsDamageInStamina) {
    loadMatch();
    playerStats().SetStamina = false;
    playerHits().TakeStamina(4.0f);
    EXPECT_FLOAT_EQ(playerStats().Stamina, 88.0f);
    playerHits().TakeStamina(0.5f);
    EXPECT_FLOAT_EQ(playerStats().Stamina, 86.5f);
    EXPECT_FLOAT_EQ(enemyStats().Stamina, 100.0f);
    playerHits().TakeStamina(40.0f);  // more than is left: empty, not below
    EXPECT_FLOAT_EQ(playerStats().Stamina, 0.0f);
}

TEST_F(HitReactionTest, BlockingBlowsWearsTheBlockerToNoStaminaAndNoFurther) {
    loadMatch();
    enemyStats().SetStamina = false;
    faceOff(0.4f);
    playerHits().Damage = 3.0f;
    enemyStats().Block = true;
    // Each blocked blow costs 9, so the twelfth uses up the 100 and the other eight test the
    // floor. No frame runs in between, so no stamina can come back.
    for (int i = 0; i < 20; ++i) playerHits().HitReact(1);  // 20 blocked blows cost 180, more than it has
    EXPECT_FLOAT_EQ(enemyStats().Stamina, 0.0f);
    enemyStats().Block = false;
    // Worn out, its own blows land with no weight rather than healing the player.
    playerStats().Health = 60.0f;
    enemyHits().SetDamage(4.0f);
    EXPECT_FLOAT_EQ(enemyHits().Damage, 0.0f);
}

TEST_F(HitReactionTest, TheSparkShowsAtTheLimbThatLanded) {
    struct Case {
        const char* hitPoint;
        // A pointer to a member lets the table name a limb before any fighter exists; it is
        // applied to the player of each newly loaded match.
        game::ObjRef HitReaction::*limb;  // null: no spark
        bool kick;
    };
    const Case cases[] = {
        {"LeftLeg", &HitReaction::leftKickHit, true},    {"RightLeg", &HitReaction::rightKickHit, true},
        {"LeftHand", &HitReaction::leftPunchHit, false}, {"RightHand", &HitReaction::rightPunchHit, false},
        {"Head", nullptr, false},
    };
    for (const Case& c : cases) {
        loadMatch();
        faceOff(0.4f);
        const auto& vfx = *game::VFXManagerScript::vfx_Instance;
        const auto* punch = vfx.punch_VFX->getComponent<engine::ParticleSystem>();
        const auto* kick = vfx.kick_VFX->getComponent<engine::ParticleSystem>();
        // Called first without a blow, to show that the spark depends on a landed HitReact and not
        // on the call alone.
        playerHits().InitiationOfParticle(c.hitPoint);
        EXPECT_FALSE(punch->isPlaying() || kick->isPlaying()) << c.hitPoint << ": no blow landed, no spark";

        playerHits().Damage = 2.0f;
        playerHits().HitReact(1);
        playerHits().InitiationOfParticle(c.hitPoint);
        if (!c.limb) {
            EXPECT_FALSE(punch->isPlaying() || kick->isPlaying()) << c.hitPoint;
            // Leaves before the limb is looked up, since the null member pointer of this row must
            // not be applied.
            continue;
        }
        const auto* spark = c.kick ? kick : punch;
        const auto* other = c.kick ? punch : kick;
        const engine::Transform& limb = (playerHits().*c.limb)->transform();
        EXPECT_TRUE(spark->isPlaying()) << c.hitPoint;
        EXPECT_FALSE(other->isPlaying()) << c.hitPoint;
        EXPECT_LT(glm::distance(spark->transform().position(), limb.position()), 1e-5f) << c.hitPoint;
        EXPECT_GT(std::abs(glm::dot(spark->transform().rotation(), limb.rotation())), 0.9999f) << c.hitPoint;

        // One blow, one spark.
        const engine::vec3 shown = spark->transform().position();
        // Moving the player takes the limb along, so a second spark would appear in a new place.
        // The unchanged position shows that the first call used up the blow.
        cm().freePlayer()->transform().setPosition({1.0f, 0.0f, -0.2f});
        playerHits().InitiationOfParticle(c.hitPoint);
        EXPECT_LT(glm::distance(spark->transform().position(), shown), 1e-5f) << c.hitPoint;
    }
}

TEST_F(HitReactionTest, HeavyAndLightBlowsSoundDifferently) {
    struct Case {
        float damage;
        std::vector<std::pair<std::string, float>> sounds;  // clip, volume
    };
    // The two rows sit on the edge of a heavy blow: 5.0 plays one quieter clip, while 5.01 adds
    // the boom and plays both at full volume.
    const Case cases[] = {
        {5.0f, {{"hit_low_1", 0.7f}}},
        {5.01f, {{"hard_hit_boom", 1.0f}, {"hit_low_1", 1.0f}}},
    };
    for (const Case& c : cases) {
        prefs->setString("Sound", "On");
        loadMatch();
        // Drops the sounds played while the match was starting, so the list holds those of the
        // blow alone.
        audio->plays.clear();
        faceOff(0.4f);
        playerHits().Damage = c.damage;
        // Fixes the random draw so that the name of the clip can be compared. The lists are
        // compared in order, so the boom has to come first.
        world->random().script({0});
        playerHits().HitReact(1);
        std::vector<std::pair<std::string, float>> heard;
        for (const auto& play : audio->plays) heard.emplace_back(play.clip.name, play.volume);
        EXPECT_EQ(heard, c.sounds) << c.damage;
    }
    prefs->setString("Sound", "Off");
    loadMatch();
    audio->plays.clear();
    faceOff(0.4f);
    playerHits().Damage = 6.0f;
    playerHits().HitReact(1);
    EXPECT_TRUE(audio->plays.empty()) << "sound effects are off";
}

TEST_F(HitReactionTest, AFighterIsBeatenAtFiveHealthAndTheResultFollows7Point7SecondsLater) {
    struct Case {
        const char* side;
        float health;
        bool beaten;
    };
    for (const Case c : {Case{"Enemy", 5.01f, false}, Case{"Enemy", 4.0f, true}, Case{"Player", 5.0f, true}}) {
        // Both records carry over from one load to the next; an "is beaten" left from an earlier
        // row would spoil the search and the count.
        transcript.clear();
        stamped.clear();
        loadMatch();
        const bool enemy = std::string(c.side) == "Enemy";
        (enemy ? enemyStats() : playerStats()).Health = c.health;
        frames(1);
        EXPECT_EQ(transcriptHas("is beaten"), c.beaten) << c.side << " " << c.health;
        if (!c.beaten) {
            EXPECT_TRUE((enemy ? enemyStats() : playerStats()).Alive);
            continue;
        }
        EXPECT_EQ(cm().winnerPerson, enemy ? "Player" : "Enemy");
        EXPECT_FALSE(cm().freePlayer()->activeSelf()) << "the free fight stops";
        EXPECT_FALSE(cm().freeEnemy()->activeSelf());
        // The knock-out bell: the beaten fighter is down and the next 1.7 s of the game run at half
        // speed, so the result's 7.7 s of game time take 9.4 s.
        EXPECT_FALSE((enemy ? enemyStats() : playerStats()).Alive);
        EXPECT_FLOAT_EQ(world->time().timeScale, 0.5f);
        // The first 1.7 s of game time take 3.4 s at half speed and the other 6.0 s run at full
        // speed, 9.4 s in all. The checks at 9.3 and 9.5 s stand on either side of that.
        seconds(9.3);
        EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
        EXPECT_FALSE(transcriptHas("result:"));
        seconds(0.2);
        EXPECT_TRUE(transcriptHas(enemy ? "result: level complete" : "result: level failed")) << c.side;
        // The stamps count time as it passes outside the slow motion, hence 9.4 and not 7.7, with
        // one frame of tolerance.
        EXPECT_NEAR(timeOf("result:") - timeOf("is beaten"), 9.4, 1.0 / 60 + 1e-6);
        // Health stays at or below 5 through all these frames, so the count shows that the defeat
        // is announced once and not again on each frame.
        EXPECT_EQ(std::count_if(transcript.begin(), transcript.end(),
                                [](const std::string& l) { return l.find("is beaten") != std::string::npos; }),
                  1);
    }
}

TEST_F(HitReactionTest, AFallingOrRisingTargetCannotBeHit) {
    loadMatch();
    faceOff(0.4f);
    // A free fighter whose machine can be put into the states that shield it.
    auto controller = engine::AnimatorController::parse(
        R"({"name":"Shielded","parameters":[{"name":"Attacking","type":"float"},{"name":"HitID","type":"float"},
            {"name":"Hit","type":"trigger"}],
            "states":[{"name":"Idle","clip":"c"},{"name":"Fall","clip":"c"},{"name":"GetUpSupine","clip":"c"},
                      {"name":"GetUpProne","clip":"c"}],
            "clips":[{"name":"c","length":5}]})",
        "shielded.json");
    animatorOf(cm().freeEnemy()).setController(controller);
    playerHits().Damage = 2.0f;
    for (const char* state : {"Fall", "GetUpSupine", "GetUpProne"}) {
        animatorOf(cm().freeEnemy()).play(state);
        // AllowHit belongs to the attacker but depends on the target's state, so a frame has to
        // pass after the jump for it to catch up.
        frames(1);
        EXPECT_FALSE(playerHits().AllowHit) << state;
        playerHits().HitReact(1);
        EXPECT_FLOAT_EQ(enemyStats().Health, 100.0f) << state;
    }
    // The same pair at the same distance lands its blow once the target is idle, so it was the
    // state that shielded it. The fall from 100 to 96 also shows that none of the three earlier
    // blows took anything.
    animatorOf(cm().freeEnemy()).play("Idle");
    frames(1);
    EXPECT_TRUE(playerHits().AllowHit);
    playerHits().HitReact(1);
    EXPECT_FLOAT_EQ(enemyStats().Health, 96.0f);
}

TEST_F(HitReactionTest, TheLocalPlayersBlowsScoreInTheRewardModes) {
    struct Case {
        bool offline, online;
        bool playerHits;
        int score;
    };
    const Case cases[] = {{false, false, true, 0},
                          {true, false, true, 253},  // 100 x 2.53, truncated
                          {false, true, true, 253},
                          {true, false, false, 0}};  // the opponent's blows score nothing
    for (const Case& c : cases) {
        // Each row needs a score that starts at 0; without the reload the last row would still see
        // the 253 of the one before.
        loadMatch();
        faceOff(0.4f);
        keeper().OfflineReward = c.offline;
        keeper().OnlineReward = c.online;
        HitReaction& hitter = c.playerHits ? playerHits() : enemyHits();
        // Picked so that cutting and rounding differ: two decimals kept give 2.53 and a score of
        // 253, where rounding would give 254.
        hitter.Damage = 2.537f;
        hitter.HitReact(1);
        EXPECT_EQ(keeper().LocalScore, c.score) << c.offline << c.online << c.playerHits;
    }
}

}  // namespace
