// Cross-promotion: the rotating buttons and the changing icon, on real time, with their links and
// click events.
#include "game/services/CrossPromotion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/services/IconPromotions.h"
#include "tests/support/service_doubles.h"

namespace game {
namespace {

// Builds a promotion of a chosen size and reads back which of its buttons are active, which is how
// the tests follow the rotation.
class CrossPromotionTest : public testing_support::ServicesTest {
protected:
    // A promotion of `n` entries on a canvas, each button bound to CrossPromotionButton(i).
    CrossPromotion* promotion(int n) {
        CrossPromotion* cp = nullptr;
        // The entries are added after the component, but inside the build callback. The tests read
        // sprites and visibility as soon as it returns, without running a frame, so the list has
        // to be complete by then.
        world->build([&] {
            engine::GameObject* canvas = world->createObject("Canvas");
            canvas->addComponent<engine::Canvas>();
            engine::GameObject* root = world->createObject("CrossPromotion", canvas);
            root->addComponent<engine::RectTransform>()->stretch();
            cp = root->addComponent<CrossPromotion>();
            for (int i = 0; i < n; ++i) {
                engine::GameObject* b = world->createObject("CP" + std::to_string(i), root);
                b->addComponent<engine::RectTransform>()->place(engine::vec2(0.5f), engine::vec2(0.0f), {120.0f, 120.0f});
                b->addComponent<engine::Image>();
                auto* button = b->addComponent<engine::Button>();
                // The button reaches its handler by component and method name, with the entry's
                // index as the argument, so renaming either one breaks the press.
                button->onClick.add(root, "CrossPromotion", "CrossPromotionButton", i);
                cp->CrossPromo.push_back({button, "https://example.test/game" + std::to_string(i), "icon" + std::to_string(i)});
            }
        });
        return cp;
    }
    // Returns the indices of the active buttons, not just the first, so two entries shown at once
    // would fail a test.
    std::vector<int> visible(const CrossPromotion& cp) const {
        std::vector<int> out;
        for (std::size_t i = 0; i < cp.CrossPromo.size(); ++i)
            if (cp.CrossPromo[i].Button->gameObject().activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
};

// Changes fall at 2, 4, 6 and 8 s and the samples at 0, 1, 3, 5, 7 and 9 s, a second away from
// each change, so frame rounding can't move a sample across one. The entries seen are 0, 0, 1, 2,
// 0, 1.
TEST_F(CrossPromotionTest, ThreeEntriesCycleEveryTwoSecondsOfRealTimeWhilePaused) {
    CrossPromotion* cp = promotion(3);
    // With game time stopped, a rotation that counted scaled time would stay on entry 0.
    world->time().timeScale = 0.0f;
    // Entry 1 is still hidden here, so this shows that a button gets its icon before its turn
    // comes. A missing target reads as an empty name and fails the check instead of crashing.
    EXPECT_EQ(cp->CrossPromo[1].Button->target() ? dynamic_cast<engine::Image*>(cp->CrossPromo[1].Button->target())->sprite : "",
              "icon1");
    std::vector<std::vector<int>> seen{visible(*cp)};
    seconds(1.0);
    seen.push_back(visible(*cp));
    for (int step = 0; step < 4; ++step) {
        seconds(2.0);
        seen.push_back(visible(*cp));
    }
    using V = std::vector<int>;
    EXPECT_THAT(seen, testing::ElementsAre(V{0}, V{0}, V{1}, V{2}, V{0}, V{1}));
}

// With one entry the next one is entry 0 again, and the step must not leave it hidden.
TEST_F(CrossPromotionTest, ASingleEntryStaysVisible) {
    CrossPromotion* cp = promotion(1);
    for (int step = 0; step < 3; ++step) {
        seconds(2.0);
        EXPECT_THAT(visible(*cp), testing::ElementsAre(0));
    }
}

// Index 0 sends slot 3 and index 2 sends slot 1. Index 3 has a link but no slot, so its link
// opens, no event is sent and a log line says so.
TEST_F(CrossPromotionTest, APressOpensTheEntrysLinkAndSendsTheSlotEventOfItsIndex) {
    CrossPromotion* cp = promotion(4);
    frames(1);
    ASSERT_EQ(world->click("CP0"), "");  // the visible one, pressed as a player would
    frames(1);
    // Entries 2 and 3 are hidden at this moment and can't be clicked, so their handler is called
    // directly.
    cp->CrossPromotionButton(2);
    cp->CrossPromotionButton(3);
    EXPECT_THAT(app().links, testing::ElementsAre("https://example.test/game0", "https://example.test/game2",
                                                  "https://example.test/game3"));
    EXPECT_THAT(events().names(), testing::ElementsAre("cp_slot3_clicked", "cp_slot1_clicked"));
    EXPECT_TRUE(log.contains("Cross promotion slot 3 pressed: no event"));
}

// With two entries, 5 and -1 lie on either side of the valid range. Each logs one error, which
// gives the count of 2, and neither opens a link or sends an event.
TEST_F(CrossPromotionTest, APressOfAnEntryThatIsNotThereOpensNothing) {
    CrossPromotion* cp = promotion(2);
    cp->CrossPromotionButton(5);
    cp->CrossPromotionButton(-1);
    EXPECT_TRUE(app().links.empty());
    EXPECT_TRUE(events().events.empty());
    EXPECT_EQ(log.count(engine::LogLevel::Error), 2);
}

// After 3 s entry 1 is showing. Had the rotation gone on through the 5 s of inactivity, it would
// be at 8 s, four changes on, and show entry 1 again; entry 0 therefore proves a restart.
TEST_F(CrossPromotionTest, TheRotationRestartsFromTheFirstEntryEachTimeItBecomesActive) {
    CrossPromotion* cp = promotion(3);
    seconds(3.0);
    ASSERT_THAT(visible(*cp), testing::ElementsAre(1));
    cp->gameObject().setActive(false);
    seconds(5.0);
    cp->gameObject().setActive(true);
    EXPECT_THAT(visible(*cp), testing::ElementsAre(0));
    // One second in, entry 0 still has its full two seconds to run; at 3 s after the restart entry
    // 1 has taken over. The timer starts afresh along with the index.
    seconds(1.0);
    EXPECT_THAT(visible(*cp), testing::ElementsAre(0));
    seconds(2.0);
    EXPECT_THAT(visible(*cp), testing::ElementsAre(1));
}

// ---------------------------------------------------------------- the promotional icon

class IconPromotionsTest : public testing_support::ServicesTest {
protected:
    // Takes icons and links as separate lists matched by index, so a test can make them differ in
    // length. It also sets `image`, which the tests read to see the sprite on display.
    IconPromotions* icon(std::vector<std::string> icons, std::vector<std::string> urls) {
        IconPromotions* p = nullptr;
        world->build([&] {
            engine::GameObject* canvas = world->createObject("Canvas");
            canvas->addComponent<engine::Canvas>();
            engine::GameObject* o = world->createObject("Icon", canvas);
            o->addComponent<engine::RectTransform>()->place(engine::vec2(0.5f), engine::vec2(0.0f), {100.0f, 100.0f});
            image = o->addComponent<engine::Image>();
            o->addComponent<engine::Button>()->onClick.add(o, "IconPromotions", "urls_btn_clicked");
            p = o->addComponent<IconPromotions>();
            p->time_to_change = 3.0f;
            p->icon_sprite = image;
            p->icons = std::move(icons);
            p->urls = std::move(urls);
        });
        return p;
    }
    // Points at the image made by icon() and stays null until that has been called.
    engine::Image* image = nullptr;
};

// The first icon is entry 0 and uses no random draw; the three scripted draws 2, 2, 0 then give c,
// c, a. The repeated c shows that a draw equal to the current entry is kept.
TEST_F(IconPromotionsTest, TheIconChangesToARandomEntryOnRealTimeAndMayRepeat) {
    world->random().script({2, 2, 0});
    IconPromotions* p = icon({"a", "b", "c"}, {"https://example.test/a", "https://example.test/b", "https://example.test/c"});
    world->time().timeScale = 0.0f;
    std::vector<std::string> shown{image->sprite};
    std::vector<std::string> links{p->current_url};
    for (int step = 0; step < 3; ++step) {
        seconds(3.0);
        shown.push_back(image->sprite);
        links.push_back(p->current_url);
    }
    EXPECT_THAT(shown, testing::ElementsAre("a", "c", "c", "a"));
    EXPECT_THAT(links, testing::ElementsAre("https://example.test/a", "https://example.test/c", "https://example.test/c",
                                            "https://example.test/a"));
    ASSERT_EQ(world->click("Icon"), "");
    frames(1);
    EXPECT_THAT(app().links, testing::ElementsAre("https://example.test/a"));
    // Unlike the rotating buttons, a press of the icon opens its link without sending an analytics
    // event.
    EXPECT_TRUE(events().events.empty());
}

// The draw picks icon 1, but there is only one link, at index 0. The sprite still changes, the
// current link becomes empty so that a's link isn't opened for b, and an error names the index.
TEST_F(IconPromotionsTest, AnIconWithoutALinkOpensNothing) {
    world->random().script({1});
    IconPromotions* p = icon({"a", "b"}, {"https://example.test/a"});
    seconds(3.0);
    EXPECT_EQ(image->sprite, "b");
    EXPECT_EQ(p->current_url, "");
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "icon 1 has no link"));
    p->urls_btn_clicked();
    EXPECT_TRUE(app().links.empty());
}

// Five seconds pass the 3 s change time, so the change step is also tried with an empty list,
// where there is no valid index to draw.
TEST_F(IconPromotionsTest, NoIconsShowNothingAndDoNotFail) {
    IconPromotions* p = icon({}, {});
    seconds(5.0);
    EXPECT_EQ(p->current_url, "");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "has no icons"));
}

}  // namespace
}  // namespace game
