// The round keeper: the pause before the round, the round clock, the bell, the bars, the names, the
// on-screen buttons, the joystick steering, the camera framings and shots, the knock-out and the
// end of the match; then the same keeper in the real match scene with its HUD.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "engine/sim/animator.h"
#include "engine/sim/camera.h"
#include "engine/sim/tween.h"
#include "engine/ui/ui.h"
#include "game/assets/embedded.h"
#include "game/fight/AIControlInput.h"
#include "game/fight/CameraRig.h"
#include "game/fight/IKControl.h"
#include "game/fight/LeftAndroidController.h"
#include "game/fight/CameraRig.h"
#include "game/match/FKManager.h"
#include "tests/support/match_fixture.h"

namespace {

using engine::GameObject;
using engine::PointerPhase;
using engine::vec2;
using engine::vec3;
using game::ControlSetUp;
using game::FKManager;
using game::User_Stats;
using testing_support::MatchTest;
using testing_support::WorldTest;

// Tests the round keeper first on a small hand-built stage, where its timers and flags can be
// driven directly, then in the real match scene with its HUD. KeeperTest::build makes the
// wrestlers, cameras and HUD pieces, wires them to the keeper and runs one frame. The tests then
// move time on with frames, seconds or runUntil and read the keeper's fields, the texts, the
// sounds and the transcript. Anything that changes the stage must be set before build, and a
// second build in one test needs a freshWorld first. kFrame is the tolerance unit for moments that
// can only fall on a frame.
constexpr double kFrame = 1.0 / 60.0;

// ---------------------------------------------------------------- the keeper on its own

// Two wrestlers 6 m apart (the opponent with its AI), the level set-up that names them, a main
// camera, the camera store with its framings, and the HUD pieces the keeper drives. The build list
// is "Start" (index 0) then "Match".
class KeeperTest : public WorldTest {
protected:
    // The tweak runs last inside the build, after the defaults, so it can override any of them
    // before the keeper's first frame. By the time build returns one frame has passed: the keeper
    // has started up, and its camera store has already taken one step.
    void build(const std::function<void(FKManager&)>& tweak = {}) {
        world->registerScene("Start", [](engine::World& w) { w.createObject("StartScreen"); });
        world->registerScene("Match", {});
        // The order matters: leaving the match goes to index 0, so "Start" has to come first.
        world->setBuildList({"Start", "Match"});
        world->build([&] {
            level = world->createObject("LevelManager")->addComponent<game::LevelManager>();
            // The name, the player's AI and the opponent's stats come from fixture members, which
            // is why a test sets them before calling build.
            player = fighter(playerObjectName.c_str(), "Player", {0.0f, 0.0f, -3.0f});
            if (playerHasAI) player->addComponent<game::AIControlInput>();
            enemy = fighter("EnemyE1", "Enemy", {0.0f, 0.0f, 3.0f}, enemyHasStats);
            enemy->addComponent<game::AIControlInput>();
            // The keeper finds its two wrestlers through these lists; emptying the enemy list
            // later leaves it without an opponent.
            level->players = {player};
            level->enemy = {enemy};

            GameObject* cam = world->createObject("Main Camera");
            cam->setTag("MainCamera");
            camera = cam->addComponent<engine::Camera>();
            holder = world->createObject("MainCamHolder");
            holder->transform().setPosition({0.0f, 2.0f, -6.0f});
            store = world->createObject("CamStore");

            GameObject* hud = world->createObject("HUD");
            hud->addComponent<engine::Canvas>();
            gameScreen = world->createObject("GameScreenUI", hud);
            endScreen = world->createObject("EndScreenUI", hud);
            keysHint = world->createObject("ControlSchemeOBJ", gameScreen);
            mobileControls = world->createObject("MobileControlOBJ", gameScreen);
            punchIcon = pulsing("_Punch");
            kickIcon = pulsing("_Kick");

            GameObject* settings = world->createObject("GameSettings");
            settings->setTag("GameSettings");
            keeper = settings->addComponent<FKManager>();
            FKManager& k = *keeper;
            k.ControlScheme = ControlSetUp::Mobile;
            k.NumberOfRounds = 1;
            // Minutes, not seconds: the clock opens at 3:00.
            k.PerRoundTime = 3;
            k.MatchStarted = true;
            // These scene names are fallbacks. The opponent's shows only when no name is drawn
            // from a pool.
            k.Player1Name = "Scene Player";
            k.Player2Name = "Scene Name";
            k.StartingBell = engine::AudioClip{"bell", 2.0f};
            k.fightSound = engine::AudioClip{"fight", 1.0f};
            k.fistTarget1 = world->createObject("fistTarget1");
            k.fistTarget2 = world->createObject("fistTarget2");
            auto* rig = world->createObject("CameraRig")->addComponent<game::CameraRig>();
            rig->GameCamera = cam;
            rig->MainCamHolder = holder;
            k.CameraScript = rig;
            k.CamStore = store;
            // Four framings with clearly different places and turns, so a test can tell from the
            // store's movement which one the keeper is heading for.
            k.StartUp = {0.0f, 1.0f, -2.0f};
            k.StartUpRot = rotated("StartUpRot", -40.0f);
            k.GamePos = {1.0f, 0.0f, 0.0f};
            k.GameRot = rotated("GameRot", -90.0f);
            k.Combo1Pos = {0.0f, 0.0f, 5.0f};
            k.Combo1Rot = rotated("Combo1Rot", -115.0f);
            k.Combo2Pos = {0.0f, 0.0f, -5.0f};
            k.Combo2Rot = rotated("Combo2Rot", -65.0f);
            k.Timer = text("Timer", hud);
            k.Player1NameUI = text("Player1NameUI", hud);
            k.Player2NameUI = text("Player2NameUI", hud);
            k.Player1NameUI2 = text("Player1NameUI2", hud);
            k.Player2NameUI2 = text("Player2NameUI2", hud);
            k.HealthBar = slider("HealthBar", hud);
            k.StaminaBar = slider("StaminaBar", hud);
            k.EnemyHBar = slider("EnemyHBar", hud);
            k.EnemySBar = slider("EnemySBar", hud);
            k.playerHealth = fill("playerHealth", hud);
            k.playerHealth_R = fill("playerHealth_R", hud);
            k.enemyHealth = fill("enemyHealth", hud);
            k.enemyHealth_R = fill("enemyHealth_R", hud);
            k.GameScreenUI = gameScreen;
            k.EndScreenUI = endScreen;
            k.ControlSchemeOBJ = keysHint;
            k.MobileControlOBJ = mobileControls;
            k._Punch = punchIcon;
            k._Kick = kickIcon;
            if (tweak) tweak(k);
        });
        frames(1);
    }
    // The tracker is made even for a wrestler without stats, but then nothing refers to it. It
    // stands in front of the wrestler and is turned half round to look back at it.
    GameObject* fighter(const char* name, const char* tag, vec3 at, bool withStats = true) {
        GameObject* o = world->createObject(name);
        o->setTag(tag);
        o->transform().setPosition(at);
        GameObject* tracker = world->createObject("CineTracker", o);
        tracker->transform().setLocalPosition({0.3f, 1.5f, 1.4f});
        tracker->transform().setLocalEulerAngles({10.0f, 180.0f, 0.0f});
        if (withStats) o->addComponent<User_Stats>()->CineTracker = tracker;
        o->addComponent<game::IKControl>();
        return o;
    }
    GameObject* rotated(const char* name, float yaw) {
        GameObject* o = world->createObject(name);
        o->transform().setLocalEulerAngles({0.0f, yaw, 0.0f});
        return o;
    }
    engine::Text* text(const char* name, GameObject* parent) {
        return world->createObject(name, parent)->addComponent<engine::Text>();
    }
    engine::Slider* slider(const char* name, GameObject* parent) {
        auto* s = world->createObject(name, parent)->addComponent<engine::Slider>();
        // An odd value that no fighter's health or stamina takes in these tests, so a bar that
        // still reads 0.77 was not written by the keeper.
        s->setValue(0.77f);
        return s;
    }
    engine::Image* fill(const char* name, GameObject* parent) {
        auto* image = world->createObject(name, parent)->addComponent<engine::Image>();
        // Starts partly filled, so that a full bar after the first frame must be the keeper's
        // doing.
        image->setFillAmount(0.3f);
        return image;
    }
    // A button icon whose press animation is a pulse, left on by the scene.
    GameObject* pulsing(const char* name) {
        GameObject* o = world->createObject(name, mobileControls);
        auto* pulse = o->addComponent<engine::TweenScale>();
        pulse->to = vec3(1.2f);
        pulse->loop = engine::TweenLoop::PingPong;
        return o;
    }

    User_Stats& stats(GameObject* o) const { return *o->getComponent<User_Stats>(); }
    bool enemyAIOn() const { return enemy->getComponent<game::AIControlInput>()->enabled(); }
    bool pulseOn(GameObject* icon) const { return icon->getComponent<engine::TweenScale>()->enabled(); }
    int plays(const std::string& clip) const { return audio->count(clip); }
    // The limit of 6 s leaves a second beyond the usual 5 s wait. A failed assertion here ends
    // this helper but not the test that called it.
    void startRound() {
        ASSERT_TRUE(runUntil([&] { return keeper->RoundStarted; }, 6.0));
    }

    // The next three members are read by build, and changing them afterwards has no effect on the
    // stage.
    std::string playerObjectName = "Player0";
    bool playerHasAI = false;
    bool enemyHasStats = true;
    game::LevelManager* level = nullptr;
    GameObject* player = nullptr;
    GameObject* enemy = nullptr;
    engine::Camera* camera = nullptr;
    GameObject* holder = nullptr;
    GameObject* store = nullptr;
    GameObject* gameScreen = nullptr;
    GameObject* endScreen = nullptr;
    GameObject* keysHint = nullptr;
    GameObject* mobileControls = nullptr;
    GameObject* punchIcon = nullptr;
    GameObject* kickIcon = nullptr;
    FKManager* keeper = nullptr;
};

void expectPose(const GameObject& o, const GameObject& like, const std::string& what) {
    EXPECT_LT(glm::distance(o.transform().position(), like.transform().position()), 1e-4f) << what;
    // A rotation and its negated quaternion turn an object the same way, so the sign of the dot
    // product is dropped before it is compared with 1.
    EXPECT_GT(std::abs(glm::dot(o.transform().rotation(), like.transform().rotation())), 1.0f - 1e-5f) << what;
}

// Both wrestlers, from their feet to their heads, lie inside the view of `camera` (a vertical field
// of `fov` degrees on a 16:9 screen), neither of them within a body's width of it.
void expectBothInFrame(const engine::Camera& camera, const GameObject& a, const GameObject& b, const std::string& what) {
    const engine::Transform& eye = camera.transform();
    const float halfUp = glm::radians(camera.fieldOfView * 0.5f);
    // The field of view is vertical, so the half-width angle is worked out through the tangent: 40
    // degrees up and down gives 20 each way, and atan(tan 20 x 16 / 9) is about 32.9 degrees to
    // each side.
    const float halfAcross = std::atan(std::tan(halfUp) * 16.0f / 9.0f);
    for (const GameObject* who : {&a, &b}) {
        const engine::vec3 feet = who->transform().position();
        engine::vec3 flat = feet - eye.position();
        // Height is left out of the distance, so a camera hanging right above a wrestler counts as
        // standing in it.
        flat.y = 0.0f;
        EXPECT_GT(glm::length(flat), 1.0f) << what << ": the camera stands in " << who->name();
        for (const float height : {0.1f, 1.0f, 1.8f}) {
            // Undoing the camera's rotation turns the offset into its own axes: x to the side, y
            // up and z ahead.
            const engine::vec3 d = glm::inverse(eye.rotation()) * (feet + engine::vec3{0.0f, height, 0.0f} - eye.position());
            // Checked first, and fatal, because the angles below only make sense for a point in
            // front of the camera.
            ASSERT_GT(d.z, 0.0f) << what << ": " << who->name() << " is behind the camera";
            EXPECT_LT(std::fabs(std::atan2(d.x, d.z)), halfAcross) << what << ": " << who->name() << " off the side";
            EXPECT_LT(std::fabs(std::atan2(d.y, d.z)), halfUp) << what << ": " << who->name() << " off the top or bottom";
        }
    }
}

TEST_F(KeeperTest, RoundStartsFiveSecondsInAndTheClockCountsDownItsMinutes) {
    build();
    EXPECT_EQ(keeper->Timer->text, "3:00");
    EXPECT_FALSE(enemyAIOn()) << "the opponent waits for the round";
    seconds(4.9);
    EXPECT_FALSE(keeper->RoundStarted);
    EXPECT_EQ(keeper->Timer->text, "3:00");
    EXPECT_FALSE(enemyAIOn());
    startRound();
    // The start can only fall on a frame, hence the tolerance of two frames.
    EXPECT_NEAR(world->time().time, 5.0, 2 * kFrame);
    EXPECT_TRUE(transcriptHas("round starts"));
    // The opponent's AI is switched on by the frame after the round starts, not necessarily in the
    // same one.
    frames(1);
    EXPECT_TRUE(enemyAIOn());

    // Every display from the first frame of play to the third minute.
    std::vector<std::string> shown{"3:00"};
    // A text is recorded only when it differs from the last one, so the list holds each display
    // once, in order. A skipped or repeated second would make it differ from the expected list.
    ASSERT_TRUE(runUntil(
        [&] {
            if (shown.back() != keeper->Timer->text) shown.push_back(keeper->Timer->text);
            return shown.back() == "1:59";
        },
        62.0));
    std::vector<std::string> expected{"3:00"};
    // Sixty displays from 2:59 down to 2:00, between the opening 3:00 and the closing 1:59, which
    // makes 62 in all.
    for (int s = 59; s >= 0; --s) expected.push_back(fmt::format("2:{:02}", s));
    expected.push_back("1:59");
    EXPECT_EQ(shown, expected);
}

TEST_F(KeeperTest, ClockHoldsAtZeroMinutesFiftyNineAndNeverEndsTheRound) {
    build();
    startRound();
    keeper->minutes = 1.0f;
    // At a sixtieth of a second per frame 0.05 s is used up in three frames, so four are enough to
    // carry the clock from minute 1 to minute 0.
    keeper->seconds = 0.05f;
    frames(4);
    EXPECT_EQ(keeper->minutes, 0.0f);
    EXPECT_EQ(keeper->Timer->text, "0:59");
    // Three more seconds would bring a running clock down to about 0:56; this one stays at 59 with
    // the round still on.
    seconds(3.0);
    EXPECT_EQ(keeper->Timer->text, "0:59");
    EXPECT_EQ(keeper->seconds, 59.0f);
    EXPECT_TRUE(keeper->RoundStarted);
    EXPECT_FALSE(keeper->RoundEnded);
    EXPECT_FALSE(keeper->MatchEnded);
}

TEST_F(KeeperTest, ClockDisplayRoundsHalvesToTheEvenNeighbourAndShowsSecondsInTwoDigits) {
    build();
    // Halves go to the even neighbour: 2.5 s shows as 02 but 3.5 s as 04, and 0.5 s as 00. Minutes
    // follow the same rule, 2.5 giving 2 and 3.5 giving 4.
    struct Case {
        float minutes, seconds;
        const char* shown;
    };
    // Before the round the clock does not count, so each value shows as it is set.
    for (const Case c : {Case{1, 2.5f, "1:02"}, Case{1, 3.5f, "1:04"}, Case{1, 0.5f, "1:00"}, Case{2.5f, 10.4f, "2:10"},
                         Case{3.5f, 10.6f, "4:11"}, Case{0, 59, "0:59"}, Case{12, 7, "12:07"}}) {
        keeper->minutes = c.minutes;
        keeper->seconds = c.seconds;
        frames(1);
        EXPECT_EQ(keeper->Timer->text, c.shown) << c.minutes << " " << c.seconds;
    }
    // Confirms that the clock was standing still, so the displays above come from the values set
    // and not from counting.
    EXPECT_FALSE(keeper->RoundStarted);
}

TEST_F(KeeperTest, WithNoRoundsToPlayNoRoundStartsAndTheOpponentStaysStill) {
    build([](FKManager& k) { k.NumberOfRounds = 0; });
    // Sound is on, so the silence checked below comes from the missing round and not from the
    // setting.
    prefs->setString("Sound", "On");
    seconds(10.0);
    EXPECT_FALSE(keeper->RoundStarted);
    // The wait before a round does not even begin to run down when no rounds are left.
    EXPECT_EQ(keeper->WaitTimer, 5.0f);
    EXPECT_EQ(keeper->Timer->text, "3:00");
    EXPECT_FALSE(enemyAIOn());
    EXPECT_FALSE(keeper->bellplayed);
    EXPECT_EQ(plays("bell"), 0);
}

TEST_F(KeeperTest, RoundBellAndFightCallPlayOnlyWithSoundOn) {
    struct Case {
        const char* sound;
        int heard;
    };
    for (const Case c : {Case{"On", 1}, Case{"Off", 0}, Case{"", 0}}) {
        // A new world for each setting, with the setting written before build so that it holds
        // from the keeper's first frame. The empty text counts as sound off.
        freshWorld();
        prefs->setString("Sound", c.sound);
        build();
        startRound();
        frames(1);
        // The bell counts as played even when sound is off; only the clip itself is left out.
        EXPECT_TRUE(keeper->bellplayed) << c.sound;
        EXPECT_EQ(plays("bell"), c.heard) << c.sound;
        EXPECT_EQ(plays("fight"), 0) << c.sound << ": the call comes after the bell";
        seconds(2.0);
        EXPECT_EQ(plays("bell"), c.heard) << c.sound << ": one bell a match";
        EXPECT_EQ(plays("fight"), c.heard) << c.sound;
        if (c.heard) {
            // With sound on, the first sound played is the bell and the last is the fight call,
            // 1.8 s later.
            EXPECT_NEAR(audio->plays.back().time - audio->plays.front().time, 1.8, 2 * kFrame);
            EXPECT_EQ(audio->plays.front().clip.name, "bell");
            EXPECT_EQ(audio->plays.front().position, keeper->transform().position());
        }
    }
}

TEST_F(KeeperTest, SpacingPutsOneBlankAfterEveryCharacter) {
    struct Case {
        const char* name;
        const char* spaced;
    };
    // A blank in the name gets its own blank as well, so "A B" has three between its letters. The
    // last case ends in a letter of two bytes, which must stay together: a blank between the bytes
    // would break the character.
    for (const Case c : {Case{"Max", "M a x "}, Case{"", ""}, Case{"A B", "A   B "}, Case{"Zo\xC3\xAB", "Z o \xC3\xAB "}})
        EXPECT_EQ(FKManager::spacedOut(c.name), c.spaced) << c.name;
}

TEST_F(KeeperTest, NamesAppearTwoSecondsInSpacedOutWithTheAIMarkAndUpperCase) {
    struct Case {
        const char* label;
        bool online;
        std::vector<std::string> pool;
        const char* playerObject;
        bool playerAI;
        // The in-play texts are spaced out, and the mark is added after the trailing blank, so VIC
        // driven by an AI reads "V I C (AI)". The plain texts carry neither spacing nor mark.
        const char* ui1;
        const char* ui1plain;
        const char* ui2;
        const char* ui2plain;
    };
    const Case cases[] = {
        {"offline, the opponent's name drawn from the pool", false, {"Kai", "Rex", "Vic"}, "Player0", false,
         "P L A Y E R   N A M E   O F F L I N E ", "PLAYER NAME OFFLINE", "V I C (AI)", "VIC"},
        {"an empty pool keeps the scene's name", false, {}, "Player0", false, "P L A Y E R   N A M E   O F F L I N E ",
         "PLAYER NAME OFFLINE", "S C E N E   N A M E (AI)", "SCENE NAME"},
        {"online: the wrestlers' own names; Max walks with an AI", true, {}, "Max", true, "M A X (AI)", "MAX",
         "E N E M Y E 1 (AI)", "ENEMYE1"},
    };
    for (const Case& c : cases) {
        freshWorld();
        playerObjectName = c.playerObject;
        playerHasAI = c.playerAI;
        // The scripted draw is an index into the pool: 2 picks the third name, Vic. It is set
        // after freshWorld, on the world that build will use.
        world->random().script({2});
        build([&](FKManager& k) {
            k.OnlineReward = c.online;
            k.RandomPlayerName = c.pool;
        });
        // Together with the frame inside build this stops just short of the two seconds; the next
        // step goes just past them.
        seconds(1.9);
        EXPECT_EQ(keeper->Player1NameUI->text, "") << c.label;
        EXPECT_FALSE(keeper->AppliedName) << c.label;
        seconds(0.15);
        EXPECT_TRUE(keeper->AppliedName) << c.label;
        EXPECT_EQ(keeper->Player1NameUI->text, c.ui1) << c.label;
        EXPECT_EQ(keeper->Player1NameUI2->text, c.ui1plain) << c.label;
        EXPECT_EQ(keeper->Player2NameUI->text, c.ui2) << c.label;
        EXPECT_EQ(keeper->Player2NameUI2->text, c.ui2plain) << c.label;
    }
}

// The names are written over whatever the banners' texts held, longer or shorter, with nothing of
// it left behind.
TEST_F(KeeperTest, NamesReplaceWhatTheBannersHeldBefore) {
    const char* held[] = {"A PLACEHOLDER FAR LONGER THAN ANY OF THE NAMES SHOWN HERE", "X", ""};
    for (const char* before : held) {
        freshWorld();
        world->random().script({2});
        build([&](FKManager& k) {
            k.RandomPlayerName = {"Kai", "Rex", "Vic"};
            // The old texts are put in through the tweak, so they are already there when the
            // keeper starts.
            for (const auto* t : {&k.Player1NameUI, &k.Player2NameUI, &k.Player1NameUI2, &k.Player2NameUI2})
                (*t)->text = before;
        });
        // Just past the two seconds after which the names are applied.
        seconds(2.05);
        ASSERT_TRUE(keeper->AppliedName) << before;
        EXPECT_EQ(keeper->Player1NameUI->text, "P L A Y E R   N A M E   O F F L I N E ") << before;
        EXPECT_EQ(keeper->Player1NameUI2->text, "PLAYER NAME OFFLINE") << before;
        EXPECT_EQ(keeper->Player2NameUI->text, "V I C (AI)") << before;
        EXPECT_EQ(keeper->Player2NameUI2->text, "VIC") << before;
    }
}

TEST_F(KeeperTest, BannersShowTheNamesAtOnceWhenTheSceneHasThem) {
    // Index 1 draws the second name of the pool, Rex.
    world->random().script({1});
    engine::Text* banner1 = nullptr;
    engine::Text* banner2 = nullptr;
    build([&](FKManager& k) {
        k.RandomPlayerName = {"Kai", "Rex"};
        // The banners are created inside the tweak because the keeper fills them while starting;
        // made after build, they would come too late for this check.
        banner1 = world->createObject("Player1NameBanner")->addComponent<engine::Text>();
        banner2 = world->createObject("Player2NameBanner")->addComponent<engine::Text>();
        k.Player1NameBanner = banner1;
        k.Player2NameBanner = banner2;
    });
    // Unlike the in-play texts, the banners keep the name as written: no spacing, no upper case
    // and no AI mark.
    EXPECT_EQ(banner1->text, "Player Name Offline");
    EXPECT_EQ(banner2->text, "Rex");
}

TEST_F(KeeperTest, NamesWaitForTheMatchToStart) {
    build([](FKManager& k) { k.MatchStarted = false; });
    seconds(4.0);
    EXPECT_FALSE(keeper->AppliedName);
    // The countdown to the names has not moved from its 2 s, so it starts with the match and not
    // with the scene.
    EXPECT_EQ(keeper->nameTimer, 2.0f);
    EXPECT_EQ(keeper->Player1NameUI2->text, "");
}

TEST_F(KeeperTest, PunchAndKickPressesAreHeldOffUntilHalfASecondAfterARelease) {
    build();
    User_Stats& me = stats(player);
    keeper->PunchFunc(1);
    EXPECT_TRUE(me.Punch);
    // This flag is the hold-off: while it is set, a new press of either button is refused.
    EXPECT_TRUE(keeper->onHitClick);
    frames(6);
    EXPECT_TRUE(me.Punch) << "held";
    keeper->PunchFunc(0);
    EXPECT_FALSE(me.Punch);
    EXPECT_TRUE(keeper->onHitClick) << "the hold-off lasts past the release";

    seconds(0.2);
    // This press comes 0.2 s after the release, inside the hold-off. It is refused and leaves the
    // pending end of the hold-off in place.
    keeper->PunchFunc(1);
    EXPECT_FALSE(me.Punch) << "a second press within 0.5 s only clears the punch";
    EXPECT_TRUE(keeper->isInvoking("WaitForWhile"));
    keeper->KickFunc(1);
    EXPECT_FALSE(me.Kick) << "punch and kick share the hold-off";

    // The hold-off ends 0.5 s after the release. Had the refused presses at 0.2 s restarted it, it
    // would still be running here.
    seconds(0.35);  // 0.55 s after the release
    EXPECT_FALSE(keeper->onHitClick);
    keeper->KickFunc(1);
    EXPECT_TRUE(me.Kick);
    keeper->KickFunc(0);
    EXPECT_FALSE(me.Kick);

    // A release clears the flag whatever came before it.
    for (const bool heldOff : {false, true}) {
        // Both flags are set by hand, so the release has something to clear whether or not the
        // hold-off is on.
        me.Punch = me.Kick = true;
        keeper->onHitClick = heldOff;
        keeper->PunchFunc(0);
        keeper->KickFunc(0);
        EXPECT_FALSE(me.Punch) << heldOff;
        EXPECT_FALSE(me.Kick) << heldOff;
    }
    me.Punch = me.Kick = true;
    // Called by name, as a timed call would be; the assertion fails if the keeper does not know
    // the operation.
    ASSERT_TRUE(keeper->callOperation("DelayForAttackPunch"));
    EXPECT_FALSE(me.Punch);
    ASSERT_TRUE(keeper->callOperation("DelayForAttackKick"));
    EXPECT_FALSE(me.Kick);
}

TEST_F(KeeperTest, BlockAndDodgeFollowThePressAndRelease) {
    build();
    User_Stats& me = stats(player);
    struct Case {
        const char* operation;
        int value;
        bool block, dodge;
    };
    // The rows build on each other, because each operation changes its own flag and leaves the
    // other alone: block stays on while dodge is pressed, and dodge stays on after block is let
    // go.
    for (const Case c : {Case{"BlockFunc", 1, true, false}, Case{"DodgeFunc", 1, true, true},
                         Case{"BlockFunc", 0, false, true}, Case{"DodgeFunc", 0, false, false}}) {
        ASSERT_TRUE(keeper->callOperation(c.operation, c.value));
        EXPECT_EQ(me.Block, c.block) << c.operation << " " << c.value;
        EXPECT_EQ(me.Dodge, c.dodge) << c.operation << " " << c.value;
    }
    EXPECT_FALSE(stats(enemy).Block || stats(enemy).Dodge) << "the buttons drive the local fighter only";
}

TEST_F(KeeperTest, PressAnimationRunsForThreeTenthsOfASecond) {
    build();
    EXPECT_FALSE(pulseOn(punchIcon)) << "switched off at the start";
    EXPECT_FALSE(pulseOn(kickIcon));
    for (GameObject* icon : {punchIcon, kickIcon}) {
        ASSERT_TRUE(keeper->callOperation(icon == punchIcon ? "PunchAnimTrue" : "KickAnimTrue"));
        EXPECT_TRUE(pulseOn(icon)) << icon->name();
        EXPECT_FALSE(pulseOn(icon == punchIcon ? kickIcon : punchIcon)) << icon->name();
        // At 0.25 s the pulse still runs; another 0.1 s goes past the 0.3 s at which it stops.
        // Each icon finishes before the other one starts.
        seconds(0.25);
        EXPECT_TRUE(pulseOn(icon)) << icon->name();
        seconds(0.1);
        EXPECT_FALSE(pulseOn(icon)) << icon->name();
    }
}

TEST_F(KeeperTest, BarsFollowTheFightersAndTheTrailingBarClosesHalfItsGapPerSecond) {
    build();
    EXPECT_EQ(keeper->playerHealth_R->fillAmount(), 1.0f) << "every bar starts full";
    EXPECT_EQ(keeper->enemyHealth_R->fillAmount(), 1.0f);
    struct Side {
        const char* label;
        GameObject* fighter;
        engine::Slider* health;
        engine::Slider* stamina;
        engine::Image* fill;
        engine::Image* trail;
        // A pointer to the keeper's field rather than a copy, so the value read below is the one
        // from after the frame.
        const float* gap;
    };
    const Side sides[] = {
        {"player", player, keeper->HealthBar.get(), keeper->StaminaBar.get(), keeper->playerHealth.get(),
         keeper->playerHealth_R.get(), &keeper->getFillAmountPlayer},
        {"opponent", enemy, keeper->EnemyHBar.get(), keeper->EnemySBar.get(), keeper->enemyHealth.get(),
         keeper->enemyHealth_R.get(), &keeper->getFillAmountEnemy},
    };
    for (const Side& s : sides) {
        // Both sides get the same values, so a bar wired to the wrong wrestler would not show up
        // here, while a bar left unwritten would.
        stats(s.fighter).Health = 50.0f;
        stats(s.fighter).Stamina = 30.0f;
    }
    frames(1);
    for (const Side& s : sides) {
        EXPECT_EQ(s.health->value(), 50.0f) << s.label;
        EXPECT_EQ(s.health->minValue(), 0.0f) << s.label;
        EXPECT_EQ(s.health->maxValue(), 100.0f) << s.label;
        EXPECT_EQ(s.stamina->value(), 30.0f) << s.label;
        EXPECT_EQ(s.fill->fillAmount(), 0.5f) << s.label;
        EXPECT_FLOAT_EQ(*s.gap, 0.5f) << s.label;
        // The gap is 1 - 0.5 = 0.5 and closes at half its size per second, so one frame takes off
        // 0.5 x 0.5 / 60, about 0.0042, and the trailing bar stands near 0.9958.
        EXPECT_NEAR(s.trail->fillAmount(), 1.0f - 0.5f * 0.5f * static_cast<float>(kFrame), 1e-6f) << s.label;
    }
    seconds(2.0);
    // Half the gap per second is an exponential decay: after 2 s the gap is 0.5 x e^-1, about
    // 0.184. The keeper closes it in frame-sized steps, and build and the first check used a
    // frame, so a small tolerance is left.
    for (const Side& s : sides)
        EXPECT_NEAR(s.trail->fillAmount() - 0.5f, 0.5f * std::exp(-0.5f * 2.0f), 0.003f) << s.label;
}

TEST_F(KeeperTest, AnOpponentWithoutStatsSkipsItsBarsTheKnockOutCheckAndTheFistBump) {
    // Must come before build, which decides there whether the opponent gets its stats.
    enemyHasStats = false;
    build();
    // Switched on by hand as a marker. In normal play the end screen is off, so it stays on only
    // if the keeper leaves the panels alone.
    endScreen->setActive(true);
    stats(player).Health = 40.0f;
    startRound();
    frames(2);
    EXPECT_EQ(keeper->HealthBar->value(), 40.0f) << "the player's bars still follow";
    EXPECT_EQ(keeper->EnemyHBar->value(), 0.77f);
    // The fill was set to full when the keeper started and has not been written since, while the
    // slider still holds the value from the scene.
    EXPECT_EQ(keeper->enemyHealth->fillAmount(), 1.0f);
    EXPECT_TRUE(endScreen->activeSelf()) << "no knock-out check touched the panels";
    EXPECT_FALSE(player->getComponent<game::IKControl>()->leftHandObj);
}

TEST_F(KeeperTest, KnockOutEndsTheRoundAndFramesBothWrestlers) {
    struct Case {
        const char* down;
        bool playerwon;
    };
    for (const Case c : {Case{"player", false}, Case{"opponent", true}}) {
        freshWorld();
        build();
        startRound();
        // One frame of play, so that the panels are in their in-play state before the knock-out
        // swaps them.
        frames(1);
        EXPECT_TRUE(gameScreen->activeSelf());
        EXPECT_FALSE(endScreen->activeSelf());
        // Kept to show that the clock's text is frozen once the round has ended.
        const std::string clock = keeper->Timer->text;
        GameObject* down = std::string(c.down) == "player" ? player : enemy;
        GameObject* standing = down == player ? enemy : player;
        // The knock-out is read from this flag, not from the health, so no damage has to be dealt.
        stats(down).Alive = false;
        frames(1);
        EXPECT_TRUE(keeper->RoundEnded) << c.down;
        EXPECT_TRUE(endScreen->activeSelf()) << c.down;
        EXPECT_FALSE(gameScreen->activeSelf()) << c.down;
        EXPECT_EQ(camera->fieldOfView, 40.0f) << c.down;
        EXPECT_EQ(keeper->playerwon, c.playerwon) << c.down;
        expectBothInFrame(*camera, *standing, *down, c.down);
        EXPECT_TRUE(transcriptHas("round over: " + down->name() + " is down")) << c.down;
        // Half a second, long enough for the keeper to count off the round and, with none left, to
        // end the match.
        frames(30);
        EXPECT_EQ(keeper->Timer->text, clock) << c.down << ": the clock display holds";
        EXPECT_TRUE(keeper->MatchEnded) << c.down << ": the last round is over";
        EXPECT_FALSE(keeper->RoundStarted) << c.down;
        // The stage starts with one round, so counting it off leaves 0.
        EXPECT_EQ(keeper->NumberOfRounds, 0) << c.down;
    }
}

TEST_F(KeeperTest, MatchOverLeavesForTheFirstSceneOrFlagsTheExitOnline) {
    struct Case {
        const char* label;
        bool offlineReward, onlineReward, playerWins;
        bool leaves;
        int rewardBells;
    };
    // The reward bell rings once for each reward mode that is on, and only for a win. Online
    // decides where the match goes: with it on, the scene stays and the exit is flagged, even when
    // the offline mode is on as well.
    const Case cases[] = {
        {"won, no reward mode", false, false, true, true, 0},
        {"won offline with rewards", true, false, true, true, 1},
        {"won online", false, true, true, false, 1},
        {"won with both reward modes", true, true, true, false, 2},
        {"lost with rewards", true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        freshWorld();
        prefs->setString("Sound", "On");
        build([&](FKManager& k) {
            k.OfflineReward = c.offlineReward;
            k.OnlineReward = c.onlineReward;
            // With no wait the round starts almost at once, instead of after the usual 5 s.
            k.WaitTimer = 0.0f;
        });
        frames(1);
        ASSERT_TRUE(keeper->RoundStarted) << c.label;
        frames(1);
        // The round's own bell has rung by now, so it is subtracted from the later counts.
        const int bellsBefore = plays("bell");
        stats(c.playerWins ? enemy : player).Alive = false;
        frames(3);  // the round ends, the last round is counted off, the match ends
        EXPECT_TRUE(keeper->MatchEnded) << c.label;
        EXPECT_EQ(plays("bell") - bellsBefore, c.rewardBells) << c.label;
        EXPECT_EQ(keeper->AddedReward, c.rewardBells > 0) << c.label;
        seconds(4.8);
        // The stage was built outside any registered scene, so the active scene has an empty name
        // until the keeper loads one.
        EXPECT_EQ(world->activeSceneName(), "") << c.label << ": five seconds before leaving";
        EXPECT_FALSE(keeper->exiting) << c.label;
        // 4.8 s and 0.4 s put the two checks on either side of the five seconds.
        seconds(0.4);
        if (c.leaves) {
            EXPECT_EQ(world->activeSceneName(), "Start") << c.label;
        } else {
            EXPECT_EQ(world->activeSceneName(), "") << c.label;
            EXPECT_TRUE(keeper->exiting) << c.label;
        }
        EXPECT_EQ(plays("bell") - bellsBefore, c.rewardBells) << c.label << ": the reward bell rings once";
    }
}

TEST_F(KeeperTest, CameraStoreEasesOnePercentAFrameTowardsTheFramingOfTheMoment) {
    // The store's turn about the vertical axis in degrees, read from its local rotation.
    auto yaw = [&] { return glm::degrees(glm::eulerAngles(store->transform().localRotation()).y); };
    build();
    // The frame inside build has already moved the store one hundredth of the way from the origin
    // to the opening framing: (0, 0.01, -0.02), with a turn of 0.01 x -40 = -0.4 degrees.
    EXPECT_NEAR(glm::distance(store->transform().localPosition(), 0.01f * vec3(0.0f, 1.0f, -2.0f)), 0.0f, 1e-6f);
    EXPECT_NEAR(yaw(), -0.4f, 1e-3f);

    struct Case {
        const char* label;
        bool combo1, combo2;
        std::function<vec3(vec3)> next;
    };
    const vec3 game{1, 0, 0}, combo1{0, 0, 5}, combo2{0, 0, -5};
    // Before the round the store heads for the opening framing, and these are the three cases in
    // play. The second combo shot replaces the game framing, while the first adds a step of its
    // own before the game step, so the store moves twice in one frame.
    const Case cases[] = {
        {"in play", false, false, [&](vec3 p) { return glm::mix(p, game, 0.01f); }},
        {"second combo shot", false, true, [&](vec3 p) { return glm::mix(p, combo2, 0.01f); }},
        {"first combo shot, then play", true, false,
         [&](vec3 p) { return glm::mix(glm::mix(p, combo1, 0.01f), game, 0.01f); }},
    };
    startRound();
    for (const Case& c : cases) {
        keeper->ShowCamboCamera1 = c.combo1;
        keeper->ShowComboCamera2 = c.combo2;
        // The expected place is worked out from where the store stood just before the frame, so
        // the cases do not depend on what the earlier ones left behind.
        const vec3 before = store->transform().localPosition();
        frames(1);
        EXPECT_LT(glm::distance(store->transform().localPosition(), c.next(before)), 1e-5f) << c.label;
    }
    keeper->ShowCamboCamera1 = keeper->ShowComboCamera2 = false;
    // Twelve seconds are about 720 frames, and 0.99 to that power leaves less than a thousandth of
    // the distance, well inside both tolerances.
    seconds(12.0);
    EXPECT_LT(glm::distance(store->transform().localPosition(), game), 0.01f);
    EXPECT_NEAR(yaw(), -90.0f, 0.5f);
}

TEST_F(KeeperTest, ControlSchemeShowsItsControlsOnceAndDecidesWhoReadsTheKeyboard) {
    struct Case {
        ControlSetUp scheme;
        bool keyboardHint, joystick, setInput;
    };
    for (const Case c : {Case{ControlSetUp::Mobile, false, true, false}, Case{ControlSetUp::Keyboard, true, false, true}}) {
        freshWorld();
        build([&](FKManager& k) { k.ControlScheme = c.scheme; });
        const int scheme = static_cast<int>(c.scheme);
        EXPECT_EQ(keysHint->activeSelf(), c.keyboardHint) << scheme;
        EXPECT_EQ(mobileControls->activeSelf(), c.joystick) << scheme;
        // With the keyboard scheme the player's own stats read the input; with the mobile scheme
        // they are written by the on-screen controls. The opponent never reads the keyboard in
        // either scheme.
        EXPECT_EQ(stats(player).SetInput, c.setInput) << scheme;
        EXPECT_FALSE(stats(enemy).SetInput) << scheme;
        // Turned against the scheme by hand: a keeper that applied its scheme on each frame would
        // turn it back within the two frames.
        keysHint->setActive(!c.keyboardHint);
        frames(2);
        EXPECT_EQ(keysHint->activeSelf(), !c.keyboardHint) << scheme << ": applied once only";
    }
}

TEST_F(KeeperTest, JoystickSteersThePlayerAndTurnsItTowardsTheOpponent) {
    // The embedded assets have to be installed before the animator controller can be loaded by
    // name.
    game::assets::installEmbedded();
    build();
    auto* animator = player->addComponent<engine::Animator>();
    animator->setController(engine::AnimatorController::load("PlayerFighter"));
    // Placed beside the game screen, under the HUD's canvas.
    GameObject* area = world->createObject("LeftController", &gameScreen->transform().parent()->gameObject());
    area->addComponent<engine::RectTransform>();
    area->addComponent<engine::Image>();
    auto* stick = area->addComponent<game::LeftAndroidController>();
    frames(1);
    player->transform().setEulerAngles({0.0f, 90.0f, 0.0f});  // facing away to the side

    struct Case {
        vec2 push;
        float speed, dir;
    };
    // Pushing up gives a negative speed, 0.8 turning into -0.8, while the sideways push is passed
    // on as it is. With the stick at rest both go back to 0.
    for (const Case c : {Case{{0.5f, 0.8f}, -0.8f, 0.5f}, Case{{-1.0f, 0.0f}, 0.0f, -1.0f}, Case{{0, 0}, 0, 0}}) {
        // Set again before each push, so the row with the stick at rest shows that a taunt
        // survives when nothing is pushed.
        animator->setInt("PlayerTaunt", 2);
        stick->FinalDirection = vec3(c.push, 0.0f);
        frames(1);
        EXPECT_EQ(stats(player).Speed, c.speed) << c.push.x << "," << c.push.y;
        EXPECT_EQ(stats(player).Dir, c.dir) << c.push.x << "," << c.push.y;
        EXPECT_EQ(animator->getInt("PlayerTaunt"), c.push == vec2(0.0f) ? 2 : 0) << "pushing ends a taunt";
    }
    // The turn is gradual: two seconds are enough to come round from the 90 degrees set above to
    // the opponent, who stands along positive z.
    seconds(2.0);
    EXPECT_GT(glm::dot(player->transform().forward(), vec3(0.0f, 0.0f, 1.0f)), 0.999f) << "facing the opponent";

    level->enemy.clear();
    stick->FinalDirection = vec3(1.0f, 0.0f, 0.0f);
    // A value the stick would not produce: with steering still working, the full push to the side
    // would overwrite 0.25 with 1.
    stats(player).Dir = 0.25f;
    frames(2);
    EXPECT_TRUE(log.contains("LocalPlayer or Enemy is not assigned."));
    EXPECT_EQ(stats(player).Dir, 0.25f) << "no steering without an opponent";
}

TEST_F(KeeperTest, FistBumpReachesOutUntilCloseOrUntilSomeoneStrikes) {
    struct Case {
        const char* label;
        std::function<void()> end;
    };
    // The endings look the wrestlers up when they run, not when the list is made, so each acts on
    // the pair built for its own pass.
    const Case cases[] = {
        {"the player punches", [this] { stats(player).Punch = true; }},
        {"the player kicks", [this] { stats(player).Kick = true; }},
        {"they come within reach", [this] { enemy->transform().setPosition({0.0f, 0.0f, -1.6f}); }},
    };
    for (const Case& c : cases) {
        freshWorld();
        build();
        auto& mine = *player->getComponent<game::IKControl>();
        auto& theirs = *enemy->getComponent<game::IKControl>();
        seconds(4.0);
        EXPECT_FALSE(mine.leftHandObj) << c.label << ": not before the round";
        startRound();
        frames(1);
        // While the bump lasts each wrestler's left hand is given a target of its own, and an
        // empty target means the hand has been let go.
        EXPECT_EQ(mine.leftHandObj, keeper->fistTarget1) << c.label;
        EXPECT_EQ(theirs.leftHandObj, keeper->fistTarget2) << c.label;
        EXPECT_FALSE(keeper->Fistbumped) << c.label;
        // The third ending moves the opponent to z -1.6 with the player at -3, which leaves 1.4 m
        // between them; they start 6 m apart.
        c.end();
        frames(2);
        EXPECT_TRUE(keeper->Fistbumped) << c.label;
        EXPECT_FALSE(mine.leftHandObj) << c.label;
        EXPECT_FALSE(theirs.leftHandObj) << c.label;
    }

    freshWorld();
    build([](FKManager& k) { k.FriendlyStart = false; });
    startRound();
    frames(2);
    EXPECT_FALSE(player->getComponent<game::IKControl>()->leftHandObj) << "no bump without a friendly start";
}

TEST_F(KeeperTest, IntroductionShowsThreeShotsThreeSecondsApart) {
    build([](FKManager& k) { k.CinemeticStart = true; });
    GameObject& cam = camera->gameObject();
    // The first shot is already up after the frame inside build.
    EXPECT_TRUE(keeper->ShowCam1);
    expectPose(cam, *stats(player).CineTracker, "shot 1: the player");
    EXPECT_EQ(camera->fieldOfView, 35.0f);
    EXPECT_FALSE(gameScreen->activeSelf());
    seconds(2.9);
    EXPECT_FALSE(keeper->ShowCam2);
    // Brings the time just past 3 s, so the second shot falls between the two checks. The third is
    // caught the same way, just after 6 s.
    seconds(0.2);
    EXPECT_TRUE(keeper->ShowCam2);
    // A request still pending would show the shot again later and pull the camera back to it.
    EXPECT_FALSE(keeper->isInvoking("Show2")) << "the pending requests go once the shot is shown";
    expectPose(cam, *stats(enemy).CineTracker, "shot 2: the opponent");
    seconds(2.8);
    EXPECT_FALSE(keeper->ShowCam3);
    seconds(0.3);
    EXPECT_TRUE(keeper->ShowCam3);
    EXPECT_FALSE(keeper->isInvoking("Show3"));
    // The last shot puts the camera back at the holder and brings back the game screen that the
    // first one hid.
    expectPose(cam, *holder, "shot 3: back in the rig");
    EXPECT_EQ(camera->fieldOfView, 45.0f);
    EXPECT_TRUE(gameScreen->activeSelf());

    freshWorld();
    build([](FKManager& k) {
        k.CinemeticStart = true;
        // The introduction waits for the match to start as well. Seven seconds would have been
        // enough for the three shots.
        k.MatchStarted = false;
    });
    seconds(7.0);
    EXPECT_FALSE(keeper->ShowCam1 || keeper->ShowCam2 || keeper->ShowCam3) << "no shots before the match starts";
}

// ---------------------------------------------------------------- in the match scene

class MatchHudTest : public MatchTest {
protected:
    // Gives the place for a press on a HUD control. Both lookups are used unchecked, so the name
    // must belong to an object with a RectTransform.
    vec2 centreOf(const char* name) const {
        return world->find(name)->getComponent<engine::RectTransform>()->center();
    }
};

TEST_F(MatchHudTest, TheHudIsWiredToTheKeeperAndEveryControlCanBeReached) {
    loadMatch();
    FKManager& k = keeper();
    EXPECT_EQ(k.ControlScheme, ControlSetUp::Mobile);
    EXPECT_EQ(k.LocalPlayer, cm().freePlayer());
    EXPECT_EQ(k.Enemy, cm().freeEnemy());
    GameObject* screen = k.GameScreenUI.get();
    ASSERT_TRUE(screen);
    // Each pair holds the name a HUD piece should have and the object the keeper really refers to,
    // so two swapped references show up as a wrong name.
    const std::pair<const char*, const GameObject*> inPlay[] = {
        {"Timer", &k.Timer->gameObject()},
        {"HealthBar", &k.HealthBar->gameObject()},
        {"StaminaBar", &k.StaminaBar->gameObject()},
        {"EnemyHBar", &k.EnemyHBar->gameObject()},
        {"EnemySBar", &k.EnemySBar->gameObject()},
        {"playerHealth", &k.playerHealth->gameObject()},
        {"playerHealth_R", &k.playerHealth_R->gameObject()},
        {"enemyHealth", &k.enemyHealth->gameObject()},
        {"enemyHealth_R", &k.enemyHealth_R->gameObject()},
        {"Player1NameUI", &k.Player1NameUI->gameObject()},
        {"Player2NameUI", &k.Player2NameUI->gameObject()},
        {"MobileControlOBJ", k.MobileControlOBJ.get()},
        {"ControlSchemeOBJ", k.ControlSchemeOBJ.get()},
        {"_Punch", k._Punch.get()},
        {"_Kick", k._Kick.get()},
    };
    for (const auto& [name, o] : inPlay) {
        ASSERT_TRUE(o) << name;
        EXPECT_EQ(o->name(), name);
        // The in-play pieces have to sit under the game screen, so that hiding it at a knock-out
        // hides them with it.
        EXPECT_TRUE(o->transform().isChildOf(screen->transform())) << name;
    }
    // The plain names belong to the result, so they sit under the end screen, which stays off
    // until the match is decided.
    for (const auto* text : {k.Player1NameUI2.get(), k.Player2NameUI2.get()})
        EXPECT_TRUE(text->transform().isChildOf(k.EndScreenUI->transform())) << text->name();
    EXPECT_FALSE(k.EndScreenUI->activeSelf());
    EXPECT_TRUE(screen->activeInHierarchy());
    EXPECT_TRUE(k.MobileControlOBJ->activeSelf());
    EXPECT_FALSE(k.ControlSchemeOBJ->activeSelf());
    EXPECT_EQ(k.Timer->text, "3:00");

    // Nothing on the HUD covers a control: each takes a press at its centre.
    for (const char* name : {"PunchButton", "KickButton", "BlockButton", "DodgeButton", "playerComboButton",
                             "zoomInButton", "zoomOutButton"}) {
        const auto* button = world->find(name)->getComponent<engine::Button>();
        EXPECT_TRUE(button->clickable()) << name;
        const engine::Rect r = button->rect();
        // Both corners must lie on the canvas, so no part of a button is cut off at the edge of
        // the screen.
        EXPECT_TRUE(engine::Canvas::rect().contains(r.min) && engine::Canvas::rect().contains(r.max)) << name;
    }
    const auto* stick = game::LeftAndroidController::LeftController.get();
    ASSERT_TRUE(stick);
    EXPECT_TRUE(stick->enabled());
    // Asks for whatever would receive a touch at the knob's centre. That may be another graphic
    // than the joystick's own, so the check is on who handles the press, not on which graphic was
    // hit.
    const auto* area = dynamic_cast<const engine::Graphic*>(engine::UiSystem::targetAt(*world, centreOf("JoyStick")));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->handlerFor(engine::UiPointerHandler::Down), stick) << "a touch on the knob reaches the joystick";
}

TEST_F(MatchHudTest, InPlayTheCameraShowsThePlayerOnTheLeftFacingTheOpponentOnTheRight) {
    loadMatch();
    seconds(9.0);
    ASSERT_TRUE(keeper().RoundStarted);
    const engine::Transform& cam = engine::Camera::main(*world)->transform();
    // In the camera's own axes a smaller x is further left and a positive z is in front, so
    // comparing the two x values tells who stands on which side.
    const vec3 me = cam.inverseTransformPoint(cm().freePlayer()->transform().position());
    const vec3 them = cam.inverseTransformPoint(cm().freeEnemy()->transform().position());
    EXPECT_GT(me.z, 1.0f);
    EXPECT_GT(them.z, 1.0f);
    EXPECT_LT(me.x, them.x) << "the player on the left";
}

TEST_F(MatchHudTest, HoldingTheOnScreenButtonsDrivesThePlayersFighter) {
    loadMatch();
    struct Case {
        const char* button;
        // A pointer to the flag lets one loop check a different field of the player's stats for
        // each button.
        bool User_Stats::*flag;
        const char* icon;
    };
    const Case cases[] = {
        {"PunchButton", &User_Stats::Punch, "_Punch"},
        {"KickButton", &User_Stats::Kick, "_Kick"},
        {"BlockButton", &User_Stats::Block, nullptr},
        {"DodgeButton", &User_Stats::Dodge, nullptr},
    };
    for (const Case& c : cases) {
        const vec2 at = centreOf(c.button);
        pointer(PointerPhase::Down, at);
        EXPECT_TRUE(playerStats().*c.flag) << c.button;
        // Block and dodge have no icon in this table, so the pulse checks are skipped for them.
        if (c.icon) {
            EXPECT_TRUE(world->find(c.icon)->getComponent<engine::TweenScale>()->enabled()) << c.button;
        }
        // Holding on for half a second outlasts the 0.3 s press animation, yet the flag must stay
        // set until the release.
        seconds(0.5);
        EXPECT_TRUE(playerStats().*c.flag) << c.button << " is held";
        pointer(PointerPhase::Up, at);
        EXPECT_FALSE(playerStats().*c.flag) << c.button << " is let go";
        if (c.icon) {
            EXPECT_FALSE(world->find(c.icon)->getComponent<engine::TweenScale>()->enabled()) << c.button;
        }
        // Punch and kick share the hold-off of 0.5 s after a release, so without this wait the
        // kick that follows the punch would be refused.
        seconds(0.6);  // past the hold-off of a punch or kick
    }
}

TEST_F(MatchHudTest, DraggingTheJoystickSteersThePlayer) {
    loadMatch();
    const vec2 rest = centreOf("JoyStickBackground");
    pointer(PointerPhase::Down, rest);
    // The push of 150 goes beyond the knob's reach of 90: the knob stops at the rim and the
    // direction is capped at 1.
    pointer(PointerPhase::Drag, rest + vec2(150.0f, 0.0f));
    frames(1);
    EXPECT_EQ(playerStats().Dir, 1.0f) << "pushed right past the rim: full speed at the opponent";
    EXPECT_EQ(playerStats().Speed, 0.0f);
    EXPECT_NEAR(centreOf("JoyStick").x, rest.x + 90.0f, 0.01f);
    // Halfway down, 45 of 90, gives a speed of 0.5. It is positive because the vertical push
    // changes its sign.
    pointer(PointerPhase::Drag, rest + vec2(0.0f, -45.0f));
    frames(1);
    EXPECT_NEAR(playerStats().Speed, 0.5f, 1e-5f);
    EXPECT_NEAR(playerStats().Dir, 0.0f, 1e-5f);
    // Letting go clears the steering and brings the knob back to its rest, wherever the finger was
    // at the time.
    pointer(PointerPhase::Up, rest + vec2(0.0f, -45.0f));
    frames(1);
    EXPECT_EQ(playerStats().Speed, 0.0f);
    EXPECT_EQ(playerStats().Dir, 0.0f);
    EXPECT_NEAR(glm::distance(centreOf("JoyStick"), rest), 0.0f, 0.01f);
}

TEST_F(MatchHudTest, AKnockOutKeepsTheResultOnScreenInsteadOfLeavingTheMatch) {
    loadMatch();
    // Just past the 5 s wait, so the round is running when the opponent goes down.
    seconds(5.2);
    FKManager& k = keeper();
    ASSERT_TRUE(k.RoundStarted);
    auto* beaten = cm().freeEnemy();
    // Health of 3 is low enough for the match to name the winner on the next frame.
    enemyStats().Health = 3.0f;
    frames(1);
    ASSERT_EQ(cm().winnerPerson, "Player");
    // Called directly, so the test does not have to wait for the fall to play out before the
    // keeper sees the knock-out.
    beaten->getComponent<game::HitReaction>()->WaitForBell();
    frames(1);
    EXPECT_TRUE(k.EndScreenUI->activeSelf());
    EXPECT_FALSE(k.GameScreenUI->activeSelf());
    EXPECT_TRUE(k.playerwon);
    expectBothInFrame(*engine::Camera::main(*world), *cm().freePlayer(), *beaten, "the winner and the beaten");
    // The count catches what the scene's name cannot: a reload of the same scene would leave the
    // name unchanged.
    const long loads = world->sceneLoadCount();
    // The keeper's wait after the match ends runs out before the result screens open (later still
    // in the knock-out's slow motion); the match stays on until then.
    ASSERT_TRUE(runUntil([&] { return k.waitTimer2 == 0.0f; }, 10.0));
    ASSERT_TRUE(runUntil([&] { return transcriptHas("result: level complete"); }, 10.0));
    EXPECT_TRUE(k.MatchEnded);
    EXPECT_EQ(world->activeSceneName(), "GamePlay");
    EXPECT_EQ(world->sceneLoadCount(), loads);

    // The winner's name is what keeps the keeper in the match. Once it is cleared the exit it held
    // back goes through, to the first scene in the build list.
    cm().winnerPerson.clear();  // no result being handed over any more
    frames(2);
    EXPECT_EQ(world->activeSceneBuildIndex(), 0);
}

}  // namespace
