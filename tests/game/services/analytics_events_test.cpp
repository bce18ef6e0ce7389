// The game's analytics events: names, parameters and back ends, and the mode rules.
#include "game/services/GameAnalytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/state/keys.h"
#include "tests/support/service_doubles.h"

namespace game {
namespace {

using engine::AnalyticsBackEnd;

// "service Level Failed {Level No.=4}" — an event as one line, for comparing lists of them.
std::string describe(const engine::AnalyticsEvent& e) {
    // The back end's name leads the line, so an event sent to the wrong back end fails the
    // comparison even when its name and parameters are right. An event without parameters ends in
    // "{}".
    std::string out = std::string(engine::analyticsBackEndName(e.backEnd)) + " " + e.name + " {";
    for (std::size_t i = 0; i < e.parameters.size(); ++i) {
        out += (i ? ", " : "") + e.parameters[i].name + "=";
        // Text is quoted and numbers are not, so a level sent as the string "5" would not pass for
        // the number 5.
        std::visit([&](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                out += "\"" + v + "\"";
            else
                out += std::to_string(v);
        }, e.parameters[i].value);
    }
    return out + "}";
}

// Adds a readable view of the events that the analytics double recorded, so a test can compare
// whole lists, order included.
class GameAnalyticsTest : public testing_support::ServicesTest {
protected:
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& e : analytics_->events) out.push_back(describe(e));
        return out;
    }
};

TEST_F(GameAnalyticsTest, MenuClicksCarryTheirFixedStringParameter) {
    analytics::StartButtonClick(*world);
    analytics::CharacterButtonClick(*world);
    analytics::ModeButtonClick(*world);
    EXPECT_THAT(sent(), testing::ElementsAre("service Start_btn_click {Home=\"Start_Button\"}",
                                             "service Character_btn_click {Character_Selection=\"Select_Character\"}",
                                             "service Mode_btn_click {Mode_Selection=\"Select_Mode\"}"));
}

// The service events carry the E level number plus one in each mode (4 gives 5), while the engine
// events carry the raw number of the current mode's own key: 4, 7 or 9. Mode 1 alone has engine
// events for start and win; mode 0 has none.
TEST_F(GameAnalyticsTest, LevelEventsByMode) {
    struct Case {
        int mode;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {1,
         {"service Level Selection {Level No.=5}", "engine E_LevelStart {GamePlay=4}", "service Level Failed {Level No.=5}",
          "engine E_LevelFail {GamePlay=4}", "service level_up {level=5}", "engine LevelWin {GamePlay=4}"}},
        {2,
         {"service Level Selection {Level No.=5}", "service Level Failed {Level No.=5}", "engine M_LevelFail {GamePlay=7}",
          "service level_up {level=5}"}},
        {3,
         {"service Level Selection {Level No.=5}", "service Level Failed {Level No.=5}", "engine H_LevelFail {GamePlay=9}",
          "service level_up {level=5}"}},
        {0, {"service Level Selection {Level No.=5}", "service Level Failed {Level No.=5}", "service level_up {level=5}"}},
    };
    // Three different numbers, so that reading the wrong mode's key shows up in the expected
    // lists.
    write(world->prefs(), keys::ELevelNumber, 4);
    write(world->prefs(), keys::MLevelNumber, 7);
    write(world->prefs(), keys::HLevelNumber, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The double keeps its events from one case to the next, so the list is emptied before the
        // four calls, whose order is also the order of the expected lines.
        analytics_->events.clear();
        write(world->prefs(), keys::Mode, c.mode);
        analytics::LevelSelection(*world);
        analytics::LevelStart(*world);
        analytics::LevelFailed(*world);
        analytics::LevelWon(*world);
        EXPECT_EQ(sent(), c.expected);
    }
}

// The slot number is 3 minus the index: 2 gives slot 1 and 0 gives slot 3. An index outside 0 to 2
// returns an empty name and sends nothing.
TEST_F(GameAnalyticsTest, CrossPromotionSlotsAreNamedInReverseOfTheirIndex) {
    const std::vector<std::pair<int, std::string>> cases{
        {2, "cp_slot1_clicked"}, {1, "cp_slot2_clicked"}, {0, "cp_slot3_clicked"}, {3, ""}, {-1, ""}};
    for (const auto& [index, name] : cases) {
        SCOPED_TRACE(index);
        analytics_->events.clear();
        EXPECT_EQ(analytics::CrossPromoClick(*world, index), name);
        if (name.empty())
            EXPECT_TRUE(analytics_->events.empty());
        else
            EXPECT_THAT(sent(), testing::ElementsAre("service " + name + " {}"));
    }
}

}  // namespace
}  // namespace game
