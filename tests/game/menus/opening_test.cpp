// The match's opening on the real "GamePlay" scene: the line-up drawn for each level, the typed
// objective, the partner draw, the combo loadout and the entrance choice, and the clicks that
// reach the fight.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/ui.h"
#include "game/match/ObjectivePanelScript.h"
#include "game/match/ThirdCutManager.h"
#include "game/menus/CombosSelection.h"
#include "game/menus/LevelSelections.h"
#include "game/scenes/builders.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::GameObject;

// Plays the opening of a match on the GamePlay scene by pressing its buttons, then compares the
// stored keys and the visible objects with what the level calls for. Opening the scene draws the
// line-up, so a test writes its level, stored opponents and scripted random numbers before open().
// After that the order is fixed: LineUpNext starts the typed objective, OkayButton leads to the
// combo picks, PlayBtn to the entrance panel, and the entrance hands over to the fight. Tests that
// loop over cases build a fresh world and register the scenes on it again for each case.
class OpeningTest : public testing_support::WorldTest {
protected:
    OpeningTest() { scenes::registerAll(*world); }
    // Runs one frame after the load, so the checks see the scene after its first update.
    void open() {
        world->loadSceneNow(scenes::GamePlay);
        frames(1);
    }
    // An empty result means the click landed; other text says why not and is printed. The ASSERT
    // leaves only this helper, so after a failed click the calling test goes on with its next
    // line.
    void click(const std::string& name) {
        ASSERT_EQ(world->click(name), "") << name;
        frames(1);
    }
    int readInt(IntKey key) const { return read(*prefs, key); }
    std::string readString(StringKey key) const { return read(*prefs, key); }
};

TEST_F(OpeningTest, EachLevelDrawsItsKindAndForcedWrestlerAndNeverPairsAnOpponentWithItself) {
    // Keys are zero-based levels and values are wrestlers: {3, 4} means the fourth level puts
    // wrestler 4 in the ring. No value is 5, so a forced wrestler can't be mistaken for the stored
    // one.
    const std::map<int, int> forced{{3, 4}, {7, 2}, {11, 6}, {15, 7}, {19, 9}, {24, 8}};
    for (int level = 0; level < keys::kLevelCount; ++level) {
        freshWorld();
        scenes::registerAll(*world);
        write(*prefs, keys::ELevelNumber, level);
        write(*prefs, keys::PlayerID, 5);  // the wrestler stored by an earlier match
        write(*prefs, keys::Pelmo, 0);
        open();
        // Levels 0 to 4 are one-on-one (1), 5 to 9 tag team (2) and 10 to 14 two-on-one (3). From
        // 15 on the kinds take turns: 15 gives 1, 16 gives 2, 17 gives 3, 18 gives 1 again, and 24
        // gives 1 + 9 % 3 = 1.
        const int kind = level < 5 ? 1 : level < 10 ? 2 : level < 15 ? 3 : 1 + (level - 15) % 3;
        EXPECT_EQ(readInt(keys::Players), kind) << "level " << level + 1;
        const auto f = forced.find(level);
        EXPECT_EQ(readInt(keys::PlayerID), f == forced.end() ? 5 : f->second) << "level " << level + 1;
        // A one-on-one stores the marker No_Enemy as its second opponent; the other kinds must
        // store a name that differs from the lead.
        if (kind == 1) {
            EXPECT_EQ(readString(keys::Enemy2), "No_Enemy");
        } else {
            EXPECT_NE(readString(keys::Enemy1), readString(keys::Enemy2)) << "level " << level + 1;
            EXPECT_NE(readString(keys::Enemy2), "No_Enemy");
        }
    }
}

// The line-up panel tells the three kinds apart: who stands on its stage and which portraits show.
TEST_F(OpeningTest, TheLineUpShowsOneOnOneTagTeamAndTwoOnOneDifferently) {
    // Each case is the first level of its kind, and none of the three forces a wrestler.
    const struct {
        int level;
        int wrestlers;
        int opponents;
        bool partnerPortrait;
        bool secondOpponentCard;
    } cases[] = {{0, 1, 1, false, false}, {5, 2, 2, true, false}, {10, 1, 2, false, true}};
    for (const auto& c : cases) {
        freshWorld();
        scenes::registerAll(*world);
        write(*prefs, keys::ELevelNumber, c.level);
        // The line-up is on show before Okay draws a partner, so the partner it displays has to be
        // in the store already.
        write(*prefs, keys::SPlayer, 3);
        open();
        int wrestlers = 0, opponents = 0;
        for (const auto* t : world->find("LineUpStage")->transform().children()) {
            const GameObject& o = t->gameObject();
            // Inactive children stay on the stage's list and must not be counted as standing
            // there.
            if (!o.activeSelf()) continue;
            wrestlers += o.name().rfind("LineUpPlayer", 0) == 0;
            // The length test keeps the count to two-character names such as E1; a longer name
            // that also begins with E is no opponent's model.
            opponents += o.name().size() == 2 && o.name()[0] == 'E';
        }
        EXPECT_EQ(wrestlers, c.wrestlers) << "level " << c.level + 1;
        EXPECT_EQ(opponents, c.opponents) << "level " << c.level + 1;
        // The two cards are hidden in different ways. p2 must stay findable in every kind, with
        // just its image switched off, while E2Alone has to be missing from find() altogether.
        EXPECT_EQ(world->find("p2")->getComponent<engine::Image>()->enabled(), c.partnerPortrait) << c.level + 1;
        EXPECT_EQ(world->find("E2Alone") != nullptr, c.secondOpponentCard) << "level " << c.level + 1;
        EXPECT_EQ(world->find("p1")->getComponent<engine::Image>()->sprite,
                  "portrait_" + std::to_string(readInt(keys::PlayerID)));
        EXPECT_EQ(world->find("E1Portrait")->getComponent<engine::Image>()->sprite, readString(keys::Enemy1));
    }
}

TEST_F(OpeningTest, ARetryKeepsTheOpponentAndANewMatchNeverRepeatsTheLeadOneOnOne) {
    write(*prefs, keys::ELevelNumber, 0);
    write(*prefs, keys::Enemy1, "E3");
    // With Pelmo at 1 the stored opponent is kept, and with 0 a new one is drawn.
    write(*prefs, keys::Pelmo, 1);
    world->random().script({3, 3});  // a fresh draw would say E3 twice
    open();
    EXPECT_EQ(readString(keys::Enemy1), "E3");

    freshWorld();
    scenes::registerAll(*world);
    // Neither the level nor Enemy1 is written again: this half relies on the store outliving
    // freshWorld(), with E3 still the last opponent. The first two scripted draws repeat it and
    // are rejected, and the third gives E2.
    write(*prefs, keys::Pelmo, 0);
    world->random().script({3, 3, 2});  // E3 again is drawn over
    open();
    EXPECT_EQ(readString(keys::Enemy1), "E2");
}

// A retry after a match that never stored a line-up (opened straight at the fight) has nobody to
// keep: it draws opponents instead of sending the player against no one.
TEST_F(OpeningTest, ARetryWithNoStoredOpponentDrawsOne) {
    // Kept names are refused for different reasons: E9 lies outside E1 to E5, a second opponent
    // equal to the lead is no pair, and No_Enemy can't fill the second place on level 6, which is
    // a tag team.
    const struct {
        int level;
        const char* lead;
        const char* second;
    } cases[] = {{0, "", "No_Enemy"}, {0, "E9", "No_Enemy"}, {6, "E2", "E2"}, {6, "E2", "No_Enemy"}};
    for (const auto& c : cases) {
        freshWorld();
        scenes::registerAll(*world);
        write(*prefs, keys::ELevelNumber, c.level);
        write(*prefs, keys::Enemy1, std::string(c.lead));
        write(*prefs, keys::Enemy2, std::string(c.second));
        write(*prefs, keys::Pelmo, 1);
        world->random().script({4, 1, 4, 1, 5});
        open();
        const std::string lead = readString(keys::Enemy1);
        // Tests the range and not an exact name, so the case doesn't depend on how many scripted
        // numbers the draw uses up.
        EXPECT_TRUE(lead.size() == 2 && lead[0] == 'E' && lead[1] >= '1' && lead[1] <= '5')
            << "level " << c.level + 1 << " kept \"" << c.lead << "\": " << lead;
        if (c.level >= 5) {
            EXPECT_NE(readString(keys::Enemy2), lead) << "level " << c.level + 1;
        }
    }
}

TEST_F(OpeningTest, TheObjectiveTypesTheLevelsEntryAndShowsOkayAfterItsLastLetter) {
    // Pairs of level and index into the panel's objectives. Levels 0 and 1 share entry 1, while
    // level 7 uses the entry at its own index.
    for (const auto& [level, entry] : std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {7, 7}}) {
        freshWorld();
        scenes::registerAll(*world);
        write(*prefs, keys::ELevelNumber, level);
        open();
        click("LineUpNext");
        auto* panel = world->find("ObjectivePanel")->getComponent<ObjectivePanelScript>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->textToWrite, panel->objectives[static_cast<std::size_t>(entry)]) << "level " << level;
        EXPECT_EQ(readInt(keys::InAppPanel), 1);
        // The text shows in length + 1 steps of totalTimeToWrite / length each.
        const double due = (static_cast<double>(panel->textToWrite.size()) + 1.0) * panel->secondsPerCharacter();
        // The two waits straddle the due time: the first stops 0.2 s short of it and the second
        // ends 0.2 s past it, so the button has to appear inside that window.
        seconds(due - 0.2);
        EXPECT_EQ(world->find("OkayButton"), nullptr) << "Okay before the text is typed";
        seconds(0.4);
        EXPECT_NE(world->find("OkayButton"), nullptr);
        EXPECT_EQ(world->find("ObjectiveText")->getComponent<engine::Text>()->text, panel->textToWrite);
    }
}

TEST_F(OpeningTest, TheTypingClicksOnlyWhileSoundIsOn) {
    for (const char* sound : {"On", "Off"}) {
        freshWorld();
        scenes::registerAll(*world);
        write(*prefs, keys::Sound, sound);
        open();
        click("LineUpNext");
        seconds(2.0);
        // More than three sounds are asked for, so a single click from pressing LineUpNext could
        // not pass for typing.
        EXPECT_EQ(audio->count("ui_click") > 3, std::string(sound) == "On") << "Sound " << sound;
    }
}

TEST_F(OpeningTest, OkayDrawsAPartnerWhoIsNeverThePlayer) {
    write(*prefs, keys::ELevelNumber, 5);
    open();
    click("LineUpNext");
    const int player = readInt(keys::PlayerID);
    // The script below ends on 8 as the partner, which proves nothing if 8 is the player.
    ASSERT_NE(player, 8);
    // Scripted after open(), so the line-up draw can't use up these numbers. The player's index
    // comes twice and is rejected twice before 8 is accepted.
    world->random().script({static_cast<double>(player), static_cast<double>(player), 8});
    // Long enough for the objective to finish typing; before that OkayButton can't be found and
    // the click would fail.
    seconds(7.0);
    click("OkayButton");
    EXPECT_EQ(readInt(keys::SPlayer), 8) << "the player's own index is drawn over";
    EXPECT_NE(world->find("ComboSelection"), nullptr) << "the loadout follows the objective";
}

TEST_F(OpeningTest, TheCrowdComesInOnOkayUnlessTheDeviceIsWeak) {
    // The two sizes sit on either side of the limit: 1024 MB still counts as weak, and one more
    // brings the crowd in.
    for (const int memory : {1024, 1025}) {
        freshWorld();
        scenes::registerAll(*world);
        device->memoryMB = memory;
        open();
        EXPECT_EQ(world->find("Crowd"), nullptr) << "no crowd before the objective is done";
        click("LineUpNext");
        seconds(7.0);
        click("OkayButton");
        EXPECT_EQ(world->find("Crowd") != nullptr, memory > 1024) << memory << " MB";
        EXPECT_EQ(world->find("OpeningCamera"), nullptr) << "the opening camera goes off";
    }
}

class LoadoutTest : public OpeningTest {
protected:
    // Leaves each test at the combo picks. If a click fails here, GoogleTest skips the test body,
    // so no test runs from a half-opened panel.
    void SetUp() override {
        open();
        click("LineUpNext");
        seconds(7.0);
        click("OkayButton");
    }
    // Dereferences the lookup unchecked, so it may be called only while the combo panel is on
    // show.
    CombosSelection& loadout() const { return *world->find("ComboSelection")->getComponent<CombosSelection>(); }
};

TEST_F(LoadoutTest, TheLoadoutIsWrittenInPickOrderWithRemovalsAndAtMostThree) {
    EXPECT_EQ(readString(keys::Combo1), "Nothing");
    EXPECT_EQ(world->find("PlayBtn"), nullptr) << "no confirm before a pick";
    // 4 and 2 are taken, the second 2 is refused as a repeat, 5 fills the third place and 1 finds
    // no room.
    for (const char* pick : {"ComboButton4", "ComboButton2", "ComboButton2", "ComboButton5", "ComboButton1"}) click(pick);
    EXPECT_EQ(loadout().counter, 3) << "a repeat and a fourth pick are refused";
    loadout().RemoveTwo();  // the middle chip
    seconds(0.2);
    click("ComboButton1");
    click("PlayBtn");
    // Removing the middle pick closes the gap: 4, 2, 5 becomes 4, 5, and the later pick of 1 goes
    // to the end.
    EXPECT_EQ(readString(keys::Combo1), "Combo4");
    EXPECT_EQ(readString(keys::Combo2), "Combo5");
    EXPECT_EQ(readString(keys::Combo3), "Combo1");
    EXPECT_EQ(readInt(keys::ComboCount), 3);
}

TEST_F(LoadoutTest, TheChosenEntranceIsStoredAndPlayedAndTheOpeningEndsAtTheFight) {
    click("ComboButton3");
    click("PlayBtn");
    EXPECT_EQ(readInt(keys::Entry), 1) << "the panel opens on the dance";
    EXPECT_EQ(readInt(keys::SettingPriceCut), 2);
    // Opens the choice of entrances; VictoryButton then changes the stored entry from 1 to 3, the
    // value that brings up RunEntry below.
    click("EntranceButton");
    click("VictoryButton");
    EXPECT_EQ(readInt(keys::Entry), 3);
    click("SelectButton");
    EXPECT_EQ(world->find("FightRoot"), nullptr) << "the fight waits for the entrance";
    click("LetsFightButton");
    EXPECT_EQ(readInt(keys::Entry), 3);
    EXPECT_NE(world->find("RunEntry"), nullptr);
    // Each of the two camera volumes on the way moves the player's shot on by two: 1, then 3.
    ThirdCutManager* run = ThirdCutManager::t_Instance.get();
    ASSERT_NE(run, nullptr);
    // Waits for the counter before reading the target, because the next volume replaces it. The
    // times are upper limits, and runUntil returns as soon as its condition holds.
    ASSERT_TRUE(runUntil([&] { return run->counter == 1; }, 10.0));
    testing_support::expectNear(run->pos->to, ThirdCutManager::playerShots()[1].position);
    ASSERT_TRUE(runUntil([&] { return run->counter == 3; }, 10.0));
    testing_support::expectNear(run->pos->to, ThirdCutManager::playerShots()[3].position);
    ASSERT_TRUE(runUntil([&] { return world->find("FightRoot") != nullptr; }, 40.0)) << "the run-in never handed over";
    EXPECT_EQ(world->find("RunEntry"), nullptr);
    EXPECT_TRUE(runUntil([&] { return transcriptHas("round starts"); }, 8.0));
}

TEST_F(OpeningTest, TheEntrancePanelStandsTheTwoSidesOnTheirMarks) {
    for (const int level : {6, 11}) {  // a tag team, and a two-on-one where the player stands alone
        freshWorld();
        scenes::registerAll(*world);
        write(*prefs, keys::ELevelNumber, level);
        open();
        click("LineUpNext");
        seconds(7.0);
        click("OkayButton");
        click("ComboButton2");
        click("PlayBtn");
        const bool tag = level == 6;
        // Read back and not assumed: level 11 forces its own wrestler, and the partner is known
        // only after Okay.
        const int player = readInt(keys::PlayerID), partner = readInt(keys::SPlayer);
        const auto at = [&](const std::string& name) { return world->find(name)->transform().position(); };
        testing_support::expectNear(at("FightPlayer" + std::to_string(player)), at("PP2"));
        if (tag) testing_support::expectNear(at("FightPlayer" + std::to_string(partner)), at("PP1"));
        // Counts over the whole roster, so a partner left visible in the two-on-one would show up
        // as a second body.
        int shown = 0;
        for (int i = 0; i < keys::kRosterSize; ++i) shown += world->find("FightPlayer" + std::to_string(i)) != nullptr;
        EXPECT_EQ(shown, tag ? 2 : 1) << "level " << level + 1;
        // The lead opponent stands at EP2 and the second at EP1; the fight's own bodies of the
        // same keys are elsewhere, so the panel's models are looked for on its stage.
        const auto model = [&](const std::string& key) -> const GameObject* {
            for (const auto* t : world->find("EntranceStage")->transform().children())
                if (t->gameObject().name() == key) return &t->gameObject();
            return nullptr;
        };
        const GameObject* lead = model(readString(keys::Enemy1));
        const GameObject* second = model(readString(keys::Enemy2));
        // Both lookups may return null, so this has to stop the test before the pointers are used.
        ASSERT_TRUE(lead && second);
        EXPECT_TRUE(lead->activeSelf() && second->activeSelf()) << "level " << level + 1;
        testing_support::expectNear(lead->transform().position(), at("EP2"));
        testing_support::expectNear(second->transform().position(), at("EP1"));
    }
}

TEST_F(LoadoutTest, SkipStartsTheFightFromAnyEntrance) {
    click("ComboButton1");
    click("PlayBtn");
    // No entrance is picked here, so the fight is approached with the one the panel opened on.
    click("FightButton");
    seconds(1.0);
    click("SkipButton");
    EXPECT_NE(world->find("FightRoot"), nullptr);
    // Checks all three rigs and not just the one that was playing, so none may remain active
    // beside the fight.
    for (const char* rig : {"DanceEntry", "CarEntry", "RunEntry"}) EXPECT_EQ(world->find(rig), nullptr) << rig;
}

}  // namespace
}  // namespace game
