// Two matches in one program: each world keeps its own fight flags, singletons and fighters, so a
// combo and a defend in one match leave the other match's bout exactly as it would have gone alone.
#include <gmock/gmock.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "game/fight/Defends.h"
#include "game/fight/LeftAndroidController.h"
#include "game/fight/VFXManagerScript.h"
#include "game/match/HealthManagerAccordingLevels.h"
#include "tests/support/match_fixture.h"

namespace {

using engine::World;
using engine::WorldScope;
using game::ComboManager;
using game::Defends;
using game::LevelManager;
using testing_support::MatchTest;

// The singletons a match world answers, read in that world.
struct Singletons {
    const engine::Component* combos;
    const engine::Component* defends;
    const engine::Component* effects;
    const engine::Component* joystick;
    const engine::Component* levelSetUp;
    const engine::Component* difficulty;

    std::vector<const engine::Component*> all() const { return {combos, defends, effects, joystick, levelSetUp, difficulty}; }
    bool operator==(const Singletons&) const = default;
};

Singletons singletonsOf(World& w) {
    WorldScope in(w);
    return {ComboManager::cm_Instance.get(),        Defends::d_Instance.get(),
            game::VFXManagerScript::vfx_Instance.get(), game::LeftAndroidController::LeftController.get(),
            LevelManager::level_Manager.get(),       game::HealthManagerAccordingLevels::h_Instance.get()};
}

std::string fighter(const engine::GameObject* o) {
    if (!o) return "none";
    const auto* stats = o->getComponent<game::User_Stats>();
    const engine::vec3 p = o->transform().position();
    return fmt::format("{} {} at {:.4f},{:.4f} health {:g}", o->name(), o->activeSelf() ? "in" : "out", p.x, p.z,
                       stats ? stats->Health : -1.0f);
}

// What the world's own fight reads of its flags and fighters, as one line.
std::string glance(World& w) {
    WorldScope in(w);
    return fmt::format("combo {} defend {} | {} | {}", static_cast<bool>(ComboManager::comboInPlay),
                       static_cast<bool>(Defends::isDefend), fighter(LevelManager::activePlayer()),
                       fighter(LevelManager::activeEnemy()));
}

// A match whose opponent fights, built in a world of its own as the fixture builds one, with its
// transcript kept in `lines`.
std::unique_ptr<World> boutOnItsOwn(std::vector<std::string>& lines) {
    auto w = std::make_unique<World>(engine::WorldOptions{nullptr, std::make_shared<engine::MemoryPrefs>(), 7});
    w->onTranscript.add([&lines](double t, const std::string& line) { lines.push_back(fmt::format("{:.4f} {}", t, line)); });
    testing_support::buildMatch(*w);
    w->runFrames(1);
    return w;
}

class TwoMatchesTest : public MatchTest {
protected:
    TwoMatchesTest() { opponentFights = false; }  // this test's match plays only the scripted exchanges
};

TEST_F(TwoMatchesTest, AComboAndADefendInOneMatchLeaveTheOtherMatchAsItWouldHaveGoneAlone) {
    constexpr int kFrames = 20 * 60;
    constexpr double kOpponentsComboAt = 13.0;  // after the player's combo and its hammer window

    // The other match played alone first: frame by frame what its fight reads, and its transcript.
    std::vector<std::string> aloneLines, aloneGlances;
    {
        auto alone = boutOnItsOwn(aloneLines);
        for (int f = 0; f < kFrames; ++f) {
            alone->runFrames(1);
            aloneGlances.push_back(glance(*alone));
        }
    }

    // Now the same match beside this test's match, frame for frame.
    loadMatch();
    std::vector<std::string> otherLines;
    auto other = boutOnItsOwn(otherLines);
    const Singletons mine = singletonsOf(*world);
    const Singletons theirs = singletonsOf(*other);
    for (std::size_t k = 0; k < mine.all().size(); ++k) {
        ASSERT_TRUE(mine.all()[k] && theirs.all()[k]) << "singleton " << k;
        EXPECT_EQ(&mine.all()[k]->gameObject().world(), world.get()) << "singleton " << k;
        EXPECT_EQ(&theirs.all()[k]->gameObject().world(), other.get()) << "singleton " << k;
    }

    ASSERT_EQ(world->click("playerComboButton"), "");
    bool opponentsComboAsked = false;
    int comboUpHereOnly = 0, defendUpHereOnly = 0;
    std::vector<std::string> otherGlances;
    for (int f = 0; f < kFrames; ++f) {
        frames(1);
        other->runFrames(1);
        otherGlances.push_back(glance(*other));
        ASSERT_EQ(singletonsOf(*other), theirs) << "frame " << f;
        bool comboThere = false, defendThere = false;
        {
            WorldScope inOther(*other);
            comboThere = ComboManager::comboInPlay;
            defendThere = Defends::isDefend;
        }
        if (ComboManager::comboInPlay && !comboThere) ++comboUpHereOnly;
        if (Defends::isDefend && !defendThere) ++defendUpHereOnly;
        if (!opponentsComboAsked && world->time().unscaledTime >= kOpponentsComboAt) {
            // A weak player: the opponent's combo brings the defend up.
            playerStats().Health = 25.0f;
            world->random().script({0});
            cm().OnComboClick("Enemy");
            opponentsComboAsked = true;
        }
    }

    // This match played both exchanges...
    EXPECT_TRUE(transcriptHas("combo staged: Player attacks"));
    EXPECT_TRUE(transcriptHas("free fighters back"));
    EXPECT_TRUE(opponentsComboAsked);
    EXPECT_TRUE(transcriptHas("defend up"));
    EXPECT_GT(comboUpHereOnly, 60) << "frames with the combo flag up here and down there";
    EXPECT_GT(defendUpHereOnly, 60) << "frames with the defend up here and down there";
    // ...while the other saw none of it: its fight read what it read alone, and it told the same
    // story, its round and its blows included.
    ASSERT_EQ(otherGlances.size(), aloneGlances.size());
    for (std::size_t f = 0; f < otherGlances.size(); ++f)
        ASSERT_EQ(otherGlances[f], aloneGlances[f]) << "first difference at frame " << f;
    EXPECT_EQ(otherLines, aloneLines);
    EXPECT_THAT(otherLines, testing::Contains(testing::HasSubstr("round starts")));
    EXPECT_THAT(otherLines, testing::Contains(testing::HasSubstr("lands a blow")));

    other.reset();
    EXPECT_EQ(singletonsOf(*world), mine) << "the other world's end takes nothing of this one";
}

}  // namespace
