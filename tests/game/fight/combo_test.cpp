// The combo exchange on the real match scene: requests and their guards, the loadout, staging and
// closing in, the hit burst, the receiver's damage and the hand-back to the free fight.
#include <gmock/gmock.h>

#include "engine/sim/particles.h"
#include "game/fight/Defends.h"
#include "game/fight/OnComboEnemy.h"
#include "game/fight/VFXManagerScript.h"
#include "game/state/keys.h"
#include "tests/support/match_fixture.h"

namespace {

using game::ComboManager;
using game::Defends;
using testing_support::MatchTest;

// The helpers read a match's progress from the transcript, where a line stays until a test clears
// it. A test that loads several matches and waits on such a line must therefore clear the
// transcript on each lap, or a wait would be satisfied at once by the match before.
class ComboTest : public MatchTest {
protected:
    ComboTest() { opponentFights = false; }  // the scripted exchanges, without the free fight's own blows
    // Looks the burst up through the static instance on each call, so the answer belongs to the
    // scene now loaded. A reference kept across loadMatch() would point at the earlier match's
    // object. A match must be loaded first, because the chain is dereferenced without a null
    // check.
    const engine::ParticleSystem& comboBurst() const {
        return *game::VFXManagerScript::vfx_Instance->combo->getComponent<engine::ParticleSystem>();
    }
    bool closedIn() const { return transcriptHas("combo fighters closed in"); }
    bool over() const { return transcriptHas("free fighters back"); }
};

TEST_F(ComboTest, PlayerComboPlaysThroughAndHandsTheBoutBack) {
    prefs->setString("Sound", "On");
    loadMatch();
    ASSERT_TRUE(cm().playerComboButton->activeInHierarchy());
    // Draws count from 0, so 1 picks the second entry of the loadout, Combo2. One draw settles
    // both sides: the attacker's controller and the receiver's partner controller are checked
    // below under the same number.
    world->random().script({1});  // the loadout's second combo
    ASSERT_EQ(world->click("playerComboButton"), "");
    frames(1);
    EXPECT_TRUE(ComboManager::comboInPlay);
    EXPECT_TRUE(cm().freePlayer()->activeInHierarchy()) << "the request waits 0.4 s before staging";

    // The staging comes 0.4 s after the request, and 0.45 s leaves about three frames of margin at
    // 60 frames a second.
    seconds(0.45);
    EXPECT_TRUE(cm().isComboActive);
    EXPECT_EQ(cm().comboPerson, "Player");
    EXPECT_FALSE(cm().freePlayer()->activeSelf());
    EXPECT_TRUE(cm().comboPlayer()->activeSelf());
    EXPECT_TRUE(cm().comboEnemyFighter()->activeSelf());
    EXPECT_EQ(animatorOf(cm().comboPlayer()).controller()->name(), "Combo2");
    EXPECT_EQ(animatorOf(cm().comboEnemyFighter()).controller()->name(), "Combo2Receiver");
    EXPECT_EQ(animatorOf(cm().cameraPivot.get()).getInt("Zoom"), 2);
    EXPECT_FALSE(cm().playerComboButton->activeSelf());
    EXPECT_EQ(prefs->getInt("ComboHint", 0), 2);
    // Later waits are measured from here, about 0.05 s after the staging itself. That offset has
    // to stay small: 11.9 s from this point is about 11.95 s from the staging, still short of the
    // 12 s at which the button returns, and the 0.2 s that follow carry the clock past it.
    const double staged = world->time().unscaledTime;

    ASSERT_TRUE(runUntil([&] { return closedIn(); }, 5.0)) << "the staged fighters never closed in";
    EXPECT_LE(glm::distance(cm().comboPlayer()->transform().position(),
                            cm().comboEnemyFighter()->transform().position()),
              1.0f);
    ASSERT_TRUE(runUntil([&] { return over(); }, 15.0)) << "the combo never ended by itself";

    // The lines are in the order the exchange must produce them. The loop needs each position to
    // be strictly greater than the one before, and starting from -1 lets the first line sit at
    // index 0. Other lines may stand in between.
    const char* order[] = {"combo requested by Player", "combo staged: Player attacks with Combo2",
                           "combo fighters closed in", "combo hit effect", "(Enemy) takes damage 5",
                           "combo over", "free fighters back"};
    int last = -1;
    for (const char* line : order) {
        const int at = lineOf(line);
        EXPECT_GT(at, last) << line;
        last = at;
    }
    // The transcript names a damage of 5, but the health falls by twice that: 100 - 2 * 5 = 90.
    // The attacker pays nothing, so the player stays at 100.
    EXPECT_FLOAT_EQ(enemyStats().Health, 90.0f) << "a player's combo costs the opponent twice the combo power";
    EXPECT_FLOAT_EQ(playerStats().Health, 100.0f);
    EXPECT_TRUE(cm().freePlayer()->activeSelf());
    EXPECT_TRUE(cm().freeEnemy()->activeSelf());
    EXPECT_FALSE(cm().comboPlayer()->activeSelf());
    EXPECT_FALSE(cm().comboEnemyFighter()->activeSelf());
    EXPECT_EQ(cm().comboPerson, "");
    EXPECT_TRUE(cm().isComboOver);
    std::vector<std::string> heard;
    for (const auto& play : audio->plays) heard.push_back(play.clip.name);
    // The match makes other sounds too, so the check asks just that these two are among those
    // heard, in whatever order.
    EXPECT_THAT(heard, testing::IsSupersetOf({"throw", "ground_thud"}));
    EXPECT_EQ(animatorOf(cm().cameraPivot.get()).getInt("Zoom"), 1);
    EXPECT_EQ(std::count_if(transcript.begin(), transcript.end(),
                            [](const std::string& l) { return l.find("combo over") != std::string::npos; }),
              1)
        << "both fighters' end-of-combo events must end the combo once";

    // The button stays hidden until 12 s after staging; the combo flag clears 6 s after it.
    seconds(staged + 6.05 - world->time().unscaledTime);
    EXPECT_FALSE(ComboManager::comboInPlay);
    EXPECT_FALSE(cm().playerComboButton->activeSelf());
    // Waits are given as a target moment minus the present clock, so the time already spent on the
    // exchange does not shift the check.
    seconds(staged + 11.9 - world->time().unscaledTime);
    EXPECT_FALSE(cm().playerComboButton->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(cm().playerComboButton->activeSelf());
}

// Each lap plays another entry of the loadout, measured from closing in to the hand-back, which
// leaves out the request wait and the walk together. The expectations are stricter than the name:
// the second must outlast the first, and the third the second, by more than 0.2 s each.
TEST_F(ComboTest, DifferentCombosTakeDifferentTimes) {
    std::vector<double> lengths;
    for (int k = 0; k < 3; ++k) {
        transcript.clear();
        // timeOf() is asked for the same two lines on each lap, so the stamps are emptied together
        // with the transcript to keep an earlier match's times out of the subtraction.
        stamped.clear();
        loadMatch();
        world->random().script({static_cast<double>(k)});
        cm().OnComboClick("Player");
        ASSERT_TRUE(runUntil([&] { return over(); }, 15.0));
        lengths.push_back(timeOf("free fighters back") - timeOf("combo fighters closed in"));
    }
    EXPECT_GT(lengths[1] - lengths[0], 0.2);
    EXPECT_GT(lengths[2] - lengths[1], 0.2);
}

// One row of the request table: the state put on the match before the request, and whether the
// request should be taken. The label is printed on failure, since the rows share the same
// assertions.
struct Guard {
    const char* label;
    float playerHealth;
    float enemyHealth;
    bool entry;
    bool playerInside;
    bool enemyInside;
    bool accepted;
};

TEST_F(ComboTest, RequestGuards) {
    // The rows pin the edges. Health of exactly 8 on either side refuses the request while 8.01
    // lets it through, so the limit itself counts as too weak. The two inside flags refuse a
    // request together, but neither does so alone.
    const Guard cases[] = {
        {"both healthy", 100, 100, false, false, false, true},
        {"player at 8", 8, 100, false, false, false, false},
        {"opponent at 8", 100, 8, false, false, false, false},
        {"player just above 8", 8.01f, 100, false, false, false, true},
        {"ring entry running", 100, 100, true, false, false, false},
        {"both inside", 100, 100, false, true, true, false},
        {"only the player inside", 100, 100, false, true, false, true},
        {"only the opponent inside", 100, 100, false, false, true, true},
    };
    for (const Guard& g : cases) {
        transcript.clear();
        loadMatch();
        playerStats().Health = g.playerHealth;
        enemyStats().Health = g.enemyHealth;
        cm().isEntryCombo = g.entry;
        cm().isPlayerInside = g.playerInside;
        cm().isEnemyInside = g.enemyInside;
        cm().OnComboClick("Player");
        // The flag is static and goes up with the request itself, before the staging. A refused
        // row that follows an accepted one also shows that the flag does not carry over from the
        // match before.
        EXPECT_EQ(ComboManager::comboInPlay, g.accepted) << g.label;
        // Longer than the 0.4 s between request and staging, so a false isComboActive afterwards
        // means that no staging took place, not that it is still to come.
        seconds(0.5);
        EXPECT_EQ(cm().isComboActive, g.accepted) << g.label;
    }
}

// The first request has already raised comboInPlay, yet the second is logged as well, so that flag
// does not act as a guard on requests. The count compares whole transcript lines, not parts of
// them.
TEST_F(ComboTest, ASecondRequestWhileOneIsPendingIsNotRefused) {
    loadMatch();
    cm().OnComboClick("Player");
    cm().OnComboClick("Player");
    EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "combo requested by Player"), 2);
}

TEST_F(ComboTest, LoadoutFollowsTheStoredChoicesWhateverTheCatalogueOrder) {
    struct Case {
        const char* c1;
        const char* c2;
        const char* c3;
        std::array<const char*, 3> loadout;
    };
    // A stored name that is not in the catalogue falls back by position: Combo1 for the first
    // entry, Combo2 for the second, Combo3 for the third. In the last row the middle entry falls
    // back to Combo2 while the third asks for Combo2 itself, so the loadout holds it twice;
    // duplicates are kept.
    const Case cases[] = {
        {"Combo4", "Combo1", "Combo5", {"Combo4", "Combo1", "Combo5"}},
        {"Nothing", "Nothing", "Nothing", {"Combo1", "Combo2", "Combo3"}},
        {"Combo5", "Nothing", "Combo2", {"Combo5", "Combo2", "Combo2"}},
    };
    for (const Case& c : cases) {
        prefs->setString("combo1", c.c1);
        prefs->setString("combo2", c.c2);
        prefs->setString("combo3", c.c3);
        loadMatch();
        ASSERT_EQ(cm().playerCombos_Animator.size(), 3u);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(cm().playerCombos_Animator[j]->name(), c.loadout[j]) << c.c1 << c.c2 << c.c3 << " entry " << j;
            // The two lists run in parallel. Entry j of the receivers must be the partner of entry
            // j of the attackers, because one drawn index serves both.
            EXPECT_EQ(cm().enemiesCombos_Animator[j]->name(), std::string(c.loadout[j]) + "Receiver");
        }
        EXPECT_EQ(prefs->getInt("ComboCount", 0), 3);
        // The default of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(prefs->getInt("P2Player", -1), 0);
    }
}

TEST_F(ComboTest, HitBurstComesAtEachCombosOwnMomentAfterClosingIn) {
    // Seconds from closing in to the burst when the player attacks. Each case stores its combo as
    // the first choice and scripts a draw of 0, so the named combo is the one played.
    const std::pair<const char*, double> cases[] = {
        {"Combo1", 1.25}, {"Combo2", 1.26}, {"Combo3", 2.0}, {"Combo4", 2.04}, {"Combo5", 1.25}};
    for (const auto& [name, delay] : cases) {
        stamped.clear();
        transcript.clear();
        // The same recording device serves all the cases, so its count starts over here; the
        // expectation below is exactly one vibration per combo.
        device->vibrations = 0;
        prefs->setString("combo1", name);
        loadMatch();
        world->random().script({0});
        cm().OnComboClick("Player");
        ASSERT_TRUE(runUntil([&] { return transcriptHas("combo hit effect"); }, 8.0)) << name;
        // Events land on frame boundaries, so the measured delay may be off by one frame of 1/60
        // s. The extra 1e-6 absorbs rounding in the subtraction.
        EXPECT_NEAR(timeOf("combo hit effect") - timeOf("combo fighters closed in"), delay, 1.0 / 60 + 1e-6) << name;
        EXPECT_TRUE(comboBurst().isPlaying()) << name;
        const auto receiver = cm().comboEnemyFighter()->transform().position();
        EXPECT_LT(glm::distance(comboBurst().transform().position(), receiver), 1e-4f) << name;
        EXPECT_TRUE(animatorOf(cm().ring.get()).enabled()) << "the ring shakes with the burst";
        EXPECT_EQ(device->vibrations, 1) << name;
        seconds(0.55);
        EXPECT_FALSE(animatorOf(cm().ring.get()).enabled()) << "and stops 0.5 s later";
    }
}

// The combo manager keeps the device it found with the match: a device installed after that, at
// whatever moment, is the one the hit vibrates.
TEST_F(ComboTest, TheHitVibratesTheDeviceInstalledAtThatMoment) {
    struct Case {
        const char* what;
        bool afterClosingIn;  // else before the request
        int installs;         // 0: none; 1: another device; 2: another, then the match's own again
        bool takenOut;        // the slot emptied last: the world's stand-in answers
    };
    const Case cases[] = {
        {"nothing changed", false, 0, false},
        {"another device before the request", false, 1, false},
        {"another device while the fighters close in", true, 1, false},
        {"replaced and the match's own put back", true, 2, false},
        {"taken out before the request", false, 0, true},
        {"taken out while the fighters close in", true, 0, true},
    };
    for (const Case& c : cases) {
        transcript.clear();
        log.clear();
        device->vibrations = 0;
        world->system<engine::DeviceSystem>().install(device);  // a case before may have taken it out
        loadMatch();
        // Made afresh for each case, so its count starts at 0 without a reset, unlike the match's
        // own device, which is shared by the cases.
        auto later = std::make_shared<engine::RecordingDevice>();
        // The steps run in this order so that the last install decides. With two installs the
        // match's own device ends up in the slot again, and with takenOut the slot ends up empty
        // whatever was put in before.
        auto change = [&] {
            auto& slot = world->system<engine::DeviceSystem>();
            if (c.installs >= 1) slot.install(later);
            if (c.installs >= 2) slot.install(device);
            if (c.takenOut) slot.install(nullptr);
        };
        world->random().script({0});
        if (!c.afterClosingIn) change();
        cm().OnComboClick("Player");
        ASSERT_TRUE(runUntil([&] { return closedIn(); }, 5.0)) << c.what;
        if (c.afterClosingIn) change();
        ASSERT_TRUE(runUntil([&] { return transcriptHas("combo hit effect"); }, 8.0)) << c.what;
        // At most one of the two recorders may feel the hit. With takenOut both expressions are
        // false, and the vibration must show up in the log instead; in the other cases that log
        // line must be absent.
        const bool toLater = c.installs == 1 && !c.takenOut;
        const bool toOwn = (c.installs == 0 || c.installs == 2) && !c.takenOut;
        EXPECT_EQ(later->vibrations, toLater ? 1 : 0) << c.what;
        EXPECT_EQ(device->vibrations, toOwn ? 1 : 0) << c.what;
        EXPECT_EQ(log.contains(engine::LogLevel::Info, "Device: vibrate"), c.takenOut) << c.what;
    }
}

TEST_F(ComboTest, AComboOutsideTheKnownNamesPlaysWithoutTheBurst) {
    loadMatch();
    // A catalogue entry of another name: it plays, but has no burst moment.
    cm().playerCombos_Animator[0] = engine::AnimatorController::parse(
        R"({"name":"Special","parameters":[{"name":"playerCombo","type":"bool"},{"name":"enemyCombo","type":"bool"}],
            "states":[{"name":"Stand","clip":"stand"}],"clips":[{"name":"stand","length":1}]})",
        "special.json");
    // A draw of 0 picks the entry replaced above. The replacement is made after loading, since the
    // load fills the loadout from the stored choices.
    world->random().script({0});
    cm().OnComboClick("Player");
    ASSERT_TRUE(runUntil([&] { return closedIn(); }, 5.0));
    // For a player's combo the burst is scheduled at closing in, so this is the moment at which a
    // pending call would show. A name without a burst moment must leave nothing pending, while the
    // staging and the closing in still go through.
    EXPECT_FALSE(world->findIncludingInactive("ComboManager")->getComponent<ComboManager>()->isInvoking("OnComboAttackVfx"));
}

TEST_F(ComboTest, OpponentRollsOnlyAtExactlyTwoBlowsAndAlwaysResetsTheCounter) {
    loadMatch();
    // One blow is below the trigger: the counter keeps its value and no request is made. At two
    // the counter returns to 0 whether the roll says yes or no, so the next roll needs two new
    // blows.
    cm().enemyComboCounter = 1;
    frames(1);
    EXPECT_EQ(cm().enemyComboCounter, 1);
    EXPECT_FALSE(transcriptHas("combo requested"));

    world->random().script({1});  // the roll says no
    cm().enemyComboCounter = 2;
    frames(1);
    EXPECT_EQ(cm().enemyComboCounter, 0);
    EXPECT_EQ(cm().comboRandForEnemy, 1);
    EXPECT_FALSE(transcriptHas("combo requested"));

    world->random().script({0, 0});  // yes, with the first combo
    cm().enemyComboCounter = 2;
    frames(1);
    EXPECT_EQ(cm().enemyComboCounter, 0);
    EXPECT_TRUE(transcriptHas("combo requested by Enemy"));

    // With the opponent's free fighter out of the ring the counter still resets, and nothing is drawn.
    loadMatch();
    cm().freeEnemy()->setActive(false);
    world->random().script({0});
    cm().enemyComboCounter = 2;
    frames(1);
    EXPECT_EQ(cm().enemyComboCounter, 0);
    // The queued 0 would have meant yes. That it is still waiting shows the roll was skipped
    // altogether, which the transcript could not show, as it may still hold the request made
    // earlier in this test.
    EXPECT_TRUE(world->random().hasScripted());
}

TEST_F(ComboTest, OpponentComboOnAWeakPlayerGoesThroughTheDefendPause) {
    struct Case {
        float health;
        bool defendArmed;
    };
    // At 10 the flag goes up but the player is too weak for the timing game, so the flag holds for
    // the whole combo.
    for (const Case c : {Case{30.0f, false}, Case{10.0f, true}}) {
        stamped.clear();
        transcript.clear();
        loadMatch();
        auto* cmObject = world->findIncludingInactive("ComboManager")->getComponent<ComboManager>();
        playerStats().Health = c.health;
        world->random().script({0});
        cm().OnComboClick("Enemy");
        ASSERT_TRUE(runUntil([&] { return closedIn(); }, 5.0));
        // The roles swap with the side that asked: the opponent's fighter now gets the attacking
        // controller and the player's fighter the receiving one.
        EXPECT_EQ(animatorOf(cm().comboEnemyFighter()).controller()->name(), "Combo1");
        EXPECT_EQ(animatorOf(cm().comboPlayer()).controller()->name(), "Combo1Receiver");
        EXPECT_FALSE(cmObject->isInvoking("OnComboAttackVfx")) << "no burst is scheduled at closing in";
        EXPECT_TRUE(cmObject->isInvoking("WaitForPause"));
        // By now WaitForPause has run. It raises the flag for the weaker player and schedules the
        // burst in both cases, and the burst is still pending at this point. With the flag up it
        // falls due without showing a hit effect.
        seconds(0.6);
        EXPECT_EQ(Defends::isDefend, c.defendArmed) << c.health;
        EXPECT_TRUE(cmObject->isInvoking("OnComboAttackVfx")) << "the burst comes by the short delays";
        ASSERT_TRUE(runUntil([&] { return over(); }, 12.0));
        EXPECT_EQ(transcriptHas("combo hit effect"), !c.defendArmed) << "the defend holds the burst back";
        // An opponent's combo costs the player the combo power less 4 (1 at power 5), nothing while
        // the defend is up.
        EXPECT_FLOAT_EQ(playerStats().Health, c.defendArmed ? c.health : c.health - 1.0f);
        EXPECT_FALSE(Defends::isDefend) << "the end of the combo clears the defend";
    }
}

TEST_F(ComboTest, TheReceiverIsGroundedBeforeTheFreeFightersTakeOver) {
    for (const char* side : {"Player", "Enemy"}) {
        transcript.clear();
        loadMatch();
        world->random().script({0});
        cm().OnComboClick(side);
        ASSERT_TRUE(runUntil([&] { return closedIn(); }, 5.0)) << side;
        // The receiver is the side that did not ask. The two roles are worked out once here, so
        // the same height checks serve both directions.
        const bool playerAttacks = std::string(side) == "Player";
        EXPECT_EQ(cm().isPositioned(), playerAttacks);
        engine::GameObject* receiver = playerAttacks ? cm().comboEnemyFighter() : cm().comboPlayer();
        engine::GameObject* attacker = playerAttacks ? cm().comboPlayer() : cm().comboEnemyFighter();
        // Heights set by hand keep the outcome independent of where the clips have moved the
        // fighters. The receiver's 1.7 must become 0.3 while its x of 0.5 is kept, and the
        // attacker's 1.1 must pass through unchanged.
        receiver->transform().setPosition({0.5f, 1.7f, 0.4f});
        attacker->transform().setPosition({0.5f, 1.1f, -0.4f});
        // Called directly instead of waiting for the animation. No frame runs before the checks,
        // so the free fighters must already be in place when the call returns.
        cm().onAnimationComplete();
        engine::GameObject* freeReceiver = playerAttacks ? cm().freeEnemy() : cm().freePlayer();
        engine::GameObject* freeAttacker = playerAttacks ? cm().freePlayer() : cm().freeEnemy();
        EXPECT_FLOAT_EQ(freeReceiver->transform().position().y, 0.3f) << side;
        EXPECT_FLOAT_EQ(freeReceiver->transform().position().x, 0.5f) << side;
        EXPECT_FLOAT_EQ(freeAttacker->transform().position().y, 1.1f) << side;
    }
}

// Met by the ropes, the combo pair is spaced by moving in together, and put back after it no farther
// out than the ropes: pushed out past the ring's edge a fighter dropped through the floor, the next
// exchange never closed in and the bout never ended.
TEST_F(ComboTest, APairMetByTheRopesIsSpacedInsideTheRing) {
    struct Case {
        const char* where;
        engine::vec3 player, enemy;
    };
    const Case cases[] = {
        {"enemy against the east ropes", {2.35f, 0.0f, 0.0f}, {2.75f, 0.0f, 0.0f}},
        {"player against the west ropes", {-2.75f, 0.0f, 0.3f}, {-2.4f, 0.0f, 0.3f}},
        {"both in the north-east corner", {2.45f, 0.0f, 2.45f}, {2.75f, 0.0f, 2.75f}},
        // A tag partner drawn into an exchange before it has stepped in off the apron.
        {"enemy still on the apron", {3.1f, 0.0f, 1.5f}, {3.6f, 0.0f, 1.5f}},
    };
    for (const Case& c : cases) {
        transcript.clear();
        loadMatch();
        cm().freePlayer()->transform().setPosition(c.player);
        cm().freeEnemy()->transform().setPosition(c.enemy);
        world->random().script({0});
        cm().OnComboClick("Player");
        ASSERT_TRUE(runUntil([&] { return closedIn(); }, 5.0)) << c.where;
        const engine::vec3 p = cm().comboPlayer()->transform().position();
        const engine::vec3 e = cm().comboEnemyFighter()->transform().position();
        // The spacing is measured on the floor plan, x and z, so a difference in height does not
        // count. The pairs start between 0.35 and 0.5 apart, and both the spacing and the limit
        // below must hold at once.
        EXPECT_NEAR(glm::distance(glm::vec2(p.x, p.z), glm::vec2(e.x, e.z)), ComboManager::kComboSpacing, 1e-3f)
            << c.where;
        for (const engine::vec3& at : {p, e}) {
            EXPECT_LE(std::abs(at.x), ComboManager::kComboInside + 1e-3f) << c.where;
            EXPECT_LE(std::abs(at.z), ComboManager::kComboInside + 1e-3f) << c.where;
        }
        ASSERT_TRUE(runUntil([&] { return over(); }, 15.0)) << c.where;
        EXPECT_TRUE(transcriptHas("(Enemy) takes damage")) << c.where;
        for (const engine::GameObject* free : {cm().freePlayer(), cm().freeEnemy()}) {
            const engine::vec3 at = free->transform().position();
            EXPECT_GT(at.y, -0.3f) << c.where << ": " << free->name() << " is under the mat";
            // The larger of the two coordinates is compared because the ring is square: in a
            // corner both x and z may reach the limit. The hand-back has its own limit,
            // kInsideRopes, apart from the kComboInside that holds during the combo.
            EXPECT_LE(std::max(std::abs(at.x), std::abs(at.z)), ComboManager::kInsideRopes + 1e-3f)
                << c.where << ": " << free->name() << " is put back past the ropes";
        }
    }
}

TEST_F(ComboTest, ZoomControlsKeepTheViewBetween44And56) {
    loadMatch();
    EXPECT_FLOAT_EQ(cm().cameraViewValue, 47.0f);
    // Twenty presses are more than the way from 47 to 56 needs, so the last ones push against the
    // limit and must change nothing. Each click gets a frame to land; the direct calls below need
    // none.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(world->click("zoomOutButton"), "");
        frames(1);
    }
    EXPECT_FLOAT_EQ(cm().cameraViewValue, 56.0f);
    for (int i = 0; i < 20; ++i) cm().CameraZoomIn();
    EXPECT_FLOAT_EQ(cm().cameraViewValue, 44.0f);
}

TEST_F(ComboTest, AFreeFightBlowEndsInATauntOnceTheFightersAreApart) {
    struct Case {
        const char* lander;           // whose blow it was
        bool ComboManager::*pending;  // the taunt it leaves pending
        bool playerTaunts;            // the side that taunts
        const char* parameter;
    };
    // The flag's name and the side that taunts are opposites: tauntOfEnemy pending makes the
    // player's fighter taunt, and tauntOfPlayer the opponent's. The member pointer lets one loop
    // body drive both.
    const Case cases[] = {
        {"Player", &ComboManager::tauntOfEnemy, true, "PlayerTaunt"},
        {"Enemy", &ComboManager::tauntOfPlayer, false, "EnemyTaunt"},
    };
    for (const Case& c : cases) {
        loadMatch();
        engine::GameObject* taunter = c.playerTaunts ? cm().freePlayer() : cm().freeEnemy();
        // Places the two symmetrically about the origin along z, so the distance between them is
        // exactly the gap. At 1.3 the taunt is held back and stays pending; at 1.6 it goes off.
        const auto apart = [&](float gap) {
            cm().freePlayer()->transform().setPosition({0.0f, 0.0f, -gap / 2});
            cm().freeEnemy()->transform().setPosition({0.0f, 0.0f, gap / 2});
        };
        apart(1.3f);
        cm().*c.pending = true;
        frames(10);
        EXPECT_EQ(animatorOf(taunter).getInt(c.parameter), 0) << c.lander << ": not while they stand close";
        EXPECT_TRUE(cm().*c.pending) << c.lander;

        apart(1.6f);
        world->random().script({2});
        frames(1);
        EXPECT_FALSE(cm().*c.pending) << c.lander;
        EXPECT_EQ(animatorOf(taunter).getInt(c.parameter), 2) << c.lander;
        EXPECT_EQ(cm().tauntDelay, c.playerTaunts) << c.lander << ": the camera waits on the player's taunt only";
        // The parameter is set in one frame, and the animator is given another to enter the
        // matching state. The drawn 2 is both the parameter's value and the number in the state's
        // name.
        frames(1);
        EXPECT_TRUE(animatorOf(taunter).getCurrentAnimatorStateInfo(0).isName("Taunt2")) << c.lander;

        // The taunt lasts 2 s.
        seconds(1.9);
        EXPECT_EQ(animatorOf(taunter).getInt(c.parameter), 2) << c.lander;
        EXPECT_EQ(cm().tauntDelay, c.playerTaunts) << c.lander;
        // Together with the frame above and the 1.9 s, this comes to about 2.07 s, just past the
        // taunt's end. The parameter drops to 0 first; the animator then gets up to half a second
        // to blend back.
        seconds(0.15);
        EXPECT_EQ(animatorOf(taunter).getInt(c.parameter), 0) << c.lander;
        EXPECT_FALSE(cm().tauntDelay) << c.lander;
        EXPECT_TRUE(runUntil([&] { return animatorOf(taunter).getCurrentAnimatorStateInfo(0).isName("Locomotion"); },
                             0.5))
            << c.lander << ": back to fighting";
    }
}

TEST_F(ComboTest, TheHammerStaysOffUntilEightSecondsAfterAComboEnds) {
    loadMatch();
    world->random().script({0});
    cm().OnComboClick("Player");
    seconds(0.45);
    EXPECT_TRUE(cm().hammerAttackHappening) << "from the staging on";
    ASSERT_TRUE(runUntil([&] { return over(); }, 15.0));
    // Taken from the stamp of the combo's own end, not from the moment the wait returned, because
    // the hand-back line waited on comes later in the transcript. The two checks then fall at 7.9
    // s and about 8.05 s after that end.
    const double ended = timeOf("combo over");
    seconds(ended + 7.9 - world->time().unscaledTime);
    EXPECT_TRUE(cm().hammerAttackHappening);
    seconds(0.15);
    EXPECT_FALSE(cm().hammerAttackHappening);
}

TEST_F(ComboTest, TheAttackerTauntsAtTheTauntMoment) {
    loadMatch();
    world->random().script({0});
    cm().OnComboClick("Player");
    ASSERT_TRUE(runUntil([&] { return animatorOf(cm().comboPlayer()).getInt("Taunt") != 0; }, 10.0));
    const int taunt = animatorOf(cm().comboPlayer()).getInt("Taunt");
    // The taunt's number is not scripted, so the test accepts the range 1 to 3; 0 stands for no
    // taunt.
    EXPECT_GE(taunt, 1);
    EXPECT_LE(taunt, 3);
    EXPECT_EQ(animatorOf(cm().comboEnemyFighter()).getInt("Taunt"), 0);
    // comboPerson decides which fighter taunts. The parameter is put back to 0 before the direct
    // call, so a value left from the first taunt cannot be taken for a new one.
    cm().comboPerson = "";
    animatorOf(cm().comboPlayer()).setInt("Taunt", 0);
    cm().OnTauntCall();
    EXPECT_EQ(animatorOf(cm().comboPlayer()).getInt("Taunt"), 0) << "no side, no taunt";
}

}  // namespace
