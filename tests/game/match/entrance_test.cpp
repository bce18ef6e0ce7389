// The entrance director and its rigs on a small stage of their own: which rig plays, who is
// placed where, the camera's shots, the fades and the one hand-over to the fight, and the music.
#include <gtest/gtest.h>

#include "engine/sim/audio.h"
#include "engine/sim/camera.h"
#include "engine/sim/tween.h"
#include "game/match/AllCutSceneManager.h"
#include "game/match/CutSceneManager.h"
#include "game/match/ObjectivePanelScript.h"
#include "game/match/SecondCutManager.h"
#include "game/state/keys.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::vec3;

// Builds a director, a car rig, a dance rig and a fight root by hand, then checks how an entrance
// is chosen, staged and handed over. A test writes the saved game first, then calls build and
// play, because the director picks its rig when it is switched on. From there the tests call the
// rig's steps directly instead of waiting for its own timing. The end of an entrance shows as the
// rig switched off and the fight root switched on.
class EntranceTest : public testing_support::WorldTest {
protected:
    // A director with a car rig and a dance rig, each with two roster models and the opponents
    // "E1" and "E2", and a fight root; nothing is awake until `play` switches the director on.
    void build() {
        // The objects are made and wired inside one build call, and the rigs and the director are
        // switched off before it ends, so none of them starts with half its references set.
        world->build([&] {
            fight = world->createObject("FightRoot");
            fight->setActive(false);
            directorObject = world->createObject("Director");
            director = directorObject->addComponent<AllCutSceneManager>();
            director->gameplay = fight;
            car = rig<CutSceneManager>("CarRig");
            dance = rig<SecondCutManager>("DanceRig");
            director->car_PlayerEntry = &car->gameObject();
            director->dance_Entry = &dance->gameObject();
            directorObject->setActive(false);
        });
        frames(1);
    }
    // One template serves both rigs, since they share the names of their marks, fade, camera and
    // rosters.
    template <class Rig>
    Rig* rig(const std::string& name) {
        GameObject* o = world->createObject(name);
        auto* r = o->addComponent<Rig>();
        o->addComponent<engine::AudioSource>();
        auto mark = [&](const char* n, vec3 at) {
            GameObject* m = world->createObject(n, o);
            m->transform().setPosition(at);
            return m;
        };
        // Players' marks lie at negative x and opponents' at positive x. The first test finds its
        // lone wrestlers on the inner marks, at -1 and 1.
        r->PP1 = mark("PP1", {-2.0f, 0.0f, 0.0f});
        r->PP2 = mark("PP2", {-1.0f, 0.0f, 0.0f});
        r->EP1 = mark("EP1", {2.0f, 0.0f, 0.0f});
        r->EP2 = mark("EP2", {1.0f, 0.0f, 0.0f});
        r->fade = world->createObject("Fade", o);
        r->fade->setActive(false);
        GameObject* cam = world->createObject("Camera", o);
        cam->addComponent<engine::Camera>();
        cam->addComponent<engine::TweenFieldOfView>();
        r->_Camera = cam;
        for (int i = 0; i < 2; ++i) r->Player.emplace_back(world->createObject("Model" + std::to_string(i), o));
        // Opponents are named by the key the saved game stores, while the players' models are
        // picked by index.
        for (const char* key : {"E1", "E2"}) r->Enemy.emplace_back(world->createObject(key, o));
        o->setActive(false);
        return r;
    }
    void play() {
        directorObject->setActive(true);
        frames(1);
    }
    // Counts an object as hidden when its rig is off, even if its own switch is on. An empty
    // reference is hidden too.
    bool shown(const ObjRef& o) const { return o && o->activeInHierarchy(); }

    GameObject* fight = nullptr;
    GameObject* directorObject = nullptr;
    AllCutSceneManager* director = nullptr;
    CutSceneManager* car = nullptr;
    SecondCutManager* dance = nullptr;
};

// Entry 2 picks the car rig. The opponents are stored in the reverse of roster order, so a rig
// that took the first roster entry instead of the stored key would show the wrong one.
TEST_F(EntranceTest, TheStoredEntrancePlaysAndOneOnOneShowsOnlyThePlayerAndTheLeadOpponent) {
    write(*prefs, keys::Entry, 2);
    write(*prefs, keys::Players, 1);
    write(*prefs, keys::PlayerID, 1);
    write(*prefs, keys::SPlayer, 0);
    write(*prefs, keys::Enemy1, "E2");
    write(*prefs, keys::Enemy2, "E1");
    build();
    play();
    EXPECT_FALSE(directorObject->activeSelf()) << "the director steps aside once it has started the rig";
    EXPECT_TRUE(car->gameObject().activeSelf());
    EXPECT_FALSE(dance->gameObject().activeSelf());
    EXPECT_TRUE(shown(car->Player[1]));
    EXPECT_FALSE(shown(car->Player[0])) << "no partner one on one";
    // The lone player stands on PP2, the inner mark.
    testing_support::expectNear(car->Player[1]->transform().position(), {-1.0f, 0.0f, 0.0f});

    // The opponents' turn replaces the players' turn: the player's model is hidden again by the
    // end of this call.
    car->EnemyEntry();
    EXPECT_TRUE(shown(car->Enemy[1])) << "E2 leads";
    EXPECT_FALSE(shown(car->Enemy[0]));
    testing_support::expectNear(car->Enemy[1]->transform().position(), {1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(shown(car->Player[1]));
}

TEST_F(EntranceTest, TheSecondFadeHandsOverOnceAndAThirdDoesNothingMore) {
    write(*prefs, keys::Entry, 2);
    build();
    play();
    car->Fade();
    EXPECT_TRUE(shown(car->fade));
    EXPECT_FALSE(car->isInvoking("WaitForPlay"));
    seconds(3.1);
    EXPECT_FALSE(shown(car->fade)) << "a fade clears after 3 s";
    // Only the second fade schedules the hand-over, which follows about 2 s later.
    car->Fade();
    EXPECT_TRUE(car->isInvoking("WaitForPlay"));
    seconds(2.1);
    EXPECT_TRUE(fight->activeSelf());
    EXPECT_FALSE(car->gameObject().activeSelf());
    // The rig is already off here. A third fade must not schedule the hand-over again, which the
    // transcript count confirms.
    car->Fade();
    EXPECT_FALSE(car->isInvoking("WaitForPlay"));
    EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "entrance over: the fight begins"), 1);
}

TEST_F(EntranceTest, ShotsMoveFromThePreviousTargetExceptFixedOnesAndStopAfterTheLast) {
    write(*prefs, keys::Entry, 1);
    build();
    play();
    frames(1);
    GameObject* cam = dance->_Camera.get();
    dance->CameraMovementManager();
    auto* pos = dance->pos.get();
    ASSERT_NE(pos, nullptr);
    // A fixed shot starts at its own position instead of gliding in from an earlier one.
    testing_support::expectNear(pos->from, SecondCutManager::danceShots()[0].position);  // shot 0 is fixed
    dance->CameraMovementManager();
    dance->CameraMovementManager();
    // The tween is fetched again, since a new shot may have put another one in its place. Three
    // calls have now been made, so this is shot 2, moving from the target of shot 1.
    pos = dance->pos.get();
    testing_support::expectNear(pos->from, SecondCutManager::danceShots()[1].position);
    testing_support::expectNear(pos->to, SecondCutManager::danceShots()[2].position);
    EXPECT_FLOAT_EQ(cam->getComponent<engine::TweenFieldOfView>()->to, 35.0f);
    // Calls four to six reach shot 5, the last. The seventh call finds no further shot and leaves
    // the target alone.
    for (int k = 0; k < 3; ++k) dance->CameraMovementManager();
    const vec3 last = dance->pos->to;
    dance->CameraMovementManager();
    testing_support::expectNear(dance->pos->to, last);
    testing_support::expectNear(last, SecondCutManager::danceShots()[5].position);
}

TEST_F(EntranceTest, RigsPlayTheirMusicOnlyWhenMusicIsOnAndSkipStartsTheFight) {
    for (const char* music : {"On", "Off"}) {
        // The saved settings and the stage are set up again for each pass, before the rigs read
        // the music setting.
        freshWorld();
        write(*prefs, keys::Music, music);
        write(*prefs, keys::Entry, 7);  // no such entrance: the skip button starts the fight
        build();
        play();
        // The two rigs are of different types, so both are cast to their shared base to sit in one
        // list.
        for (EntranceRig* r : {static_cast<EntranceRig*>(car), static_cast<EntranceRig*>(dance)}) {
            EXPECT_FALSE(r->gameObject().activeSelf());
            EXPECT_EQ(r->getComponent<engine::AudioSource>()->enabled(), std::string(music) == "On") << music;
        }
        EXPECT_FALSE(fight->activeSelf());
        director->OnSkip();
        EXPECT_TRUE(fight->activeSelf());
    }
}

// The memory limit includes 1024 MB, and a reading of 0 counts as weak. Names must match whole and
// in the same case: a lower-case first letter or an added suffix makes the device strong again.
TEST(WeakDevice, LittleMemoryOrAKnownNameMeansNoCrowd) {
    const struct {
        int memory;
        const char* name;
        bool weak;
    } cases[] = {{1024, "Pixel", true},          {1025, "Pixel", false},          {0, "Pixel", true},
                 {4096, "Vivo Y71", true},       {4096, "Infinix HOT 6X", true},  {4096, "Vivo vivo 1724", true},
                 {4096, "vivo Y71", false},      {4096, "Vivo Y71 Pro", false}};
    for (const auto& c : cases)
        EXPECT_EQ(onstartcutScene::weakDevice(c.memory, c.name), c.weak) << c.memory << " MB, " << c.name;
}

}  // namespace
}  // namespace game
