// The banner the menus put up along the top stays over the match: nothing of the match's screens a
// player reads or presses may sit under its strip (the banner as the window draws it, and the frame
// with its label painted behind it).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/view/ui_view.h"
#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/services/local_ad_network.h"
#include "engine/ui/ui.h"
#include "game/assets/embedded.h"
#include "game/scenes/builders.h"
#include "game/state/scenes.h"
#include "game/services/AdsManager.h"
#include "game/services/BannerBgManager.h"
#include "game/services/BannerClearance.h"
#include "tests/support/match_fixture.h"

namespace {

using engine::Rect;

bool survives(const engine::GameObject& o) {
    const engine::Transform* t = &o.transform();
    while (t->parent()) t = t->parent();
    return t->gameObject().survivesSceneLoads();
}

void showAll(engine::GameObject& o) {
    o.setActive(true);
    for (engine::Transform* child : o.transform().children()) showAll(child->gameObject());
}

class BannerOverTheMatch : public testing_support::MatchTest {
protected:
    // The ad manager of the start-up with the adaptive banner it requests at the menus, loaded.
    void bannerFromTheMenus() {
        game::assets::installEmbedded();
        engine::LocalAdNetworkSettings s;
        s.autoClose = false;
        network = std::make_shared<engine::LocalAdNetwork>(s, engine::mainThreadPoster(*world));
        world->system<engine::AdsSystem>().install(network);
        world->build([&] {
            engine::GameObject* ads = world->createObject("AdsManager");
            auto* painter = world->createObject("BannerBackground", ads)->addComponent<game::BannerBgManager>();
            manager = ads->addComponent<game::AdsManager>();
            manager->bannerBGScript = painter;
            manager->adeptiveBanneradPosition = engine::AdPosition::Top;
            world->dontDestroyOnLoad(ads);
        });
        frames(2);
        manager->TopAdeptiveBanner();
        seconds(1.0);
        ASSERT_EQ(network->bannersOnScreen().size(), 1u) << "the banner is up";
    }

    // The banner's strip as drawn: the stand-in the window draws, and the frame painted behind it.
    std::vector<Rect> strip() const {
        std::vector<Rect> out = app::view::bannerRects(*network);
        if (engine::GameObject* frame = world->find("AdaptiveFrame"); frame && frame->activeInHierarchy())
            out.push_back(frame->getComponent<engine::RectTransform>()->rect());
        return out;
    }

    // Every visible graphic of the match's own canvases that reaches into the strip.
    std::vector<std::string> underTheBanner() const {
        std::vector<std::string> out;
        const std::vector<Rect> banner = strip();
        for (const engine::UiDrawItem& item : engine::UiSystem::drawList(*world)) {
            if (!item.canvas || survives(item.canvas->gameObject()) || item.color.w < 0.05f) continue;
            if (item.kind == engine::UiDrawItem::Kind::Text && item.text.empty()) continue;
            Rect r = item.clip ? item.rect.intersect(*item.clip) : item.rect;
            for (const Rect& b : banner) {
                const Rect o = r.intersect(b);
                if (o.size().x > 0.5f && o.size().y > 0.5f) {
                    out.push_back(fmt::format("{} ({}) at y {:.0f}..{:.0f}", item.objectName,
                                              item.kind == engine::UiDrawItem::Kind::Text ? item.text : item.sprite,
                                              r.min.y, r.max.y));
                    break;
                }
            }
        }
        return out;
    }

    std::shared_ptr<engine::LocalAdNetwork> network;
    game::AdsManager* manager = nullptr;
};

struct MatchScreen {
    const char* what;
    bool opening;      // the match opens on its line-up (the way in from the menus) or at the fight
    bool everything;  // every panel, button and pop-up of the match shown at once
};

class BannerOverEachScreen : public BannerOverTheMatch, public testing::WithParamInterface<MatchScreen> {};

TEST_P(BannerOverEachScreen, NothingOfTheMatchSitsUnderTheBanner) {
    const MatchScreen& screen = GetParam();
    bannerFromTheMenus();
    game::scenes::registerAll(*world);
    if (!screen.opening) game::scenes::requestQuickFight(*world);
    world->loadSceneNow("GamePlay");
    frames(2);
    if (!screen.opening) {
        startRound();
        seconds(1.0);
    }
    ASSERT_GT(game::BannerClearance::topStrip(*world), 90.0f) << "the banner and its label along the top";
    if (screen.everything) {
        for (engine::Canvas* c : world->system<engine::UiSystem>().rootCanvasesOf(*world))
            if (!survives(c->gameObject())) showAll(c->gameObject());
    }
    const std::vector<std::string> covered = underTheBanner();
    EXPECT_TRUE(covered.empty()) << screen.what << ": " << covered.size() << " under the banner, the first "
                                 << (covered.empty() ? "" : covered.front());
    for (std::size_t i = 1; i < covered.size() && i < 12; ++i) ADD_FAILURE() << "  also " << covered[i];
}

constexpr MatchScreen kScreens[] = {
    {"the fight", false, false},
    {"the fight with every button, panel and pop-up of the match", false, true},
    {"the line-up", true, false},
    {"the opening's every screen", true, true},
};

INSTANTIATE_TEST_SUITE_P(Screens, BannerOverEachScreen, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<MatchScreen>& p) {
                             std::string n;
                             for (const char* c = p.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                             return n;
                         });

// Pushed down under the banner or not, no two of the fight's buttons lie over each other.
TEST_F(BannerOverTheMatch, TheFightsButtonsStayApartWithAndWithoutTheBanner) {
    for (const bool banner : {false, true}) {
        SCOPED_TRACE(banner ? "under the banner" : "with no banner");
        if (banner) bannerFromTheMenus();
        game::scenes::registerAll(*world);
        game::scenes::requestQuickFight(*world);
        world->loadSceneNow("GamePlay");
        frames(2);
        // Every button the fight can show, shown (the weapon's and the partner's only when near
        // or on a tag-team level).
        for (const char* name : {"hammerAttackButton", "chairTableAttackButton", "p2Player"})
            if (engine::GameObject* o = world->findIncludingInactive(name)) o->setActive(true);
        std::vector<std::pair<std::string, Rect>> buttons;
        for (engine::Selectable* b : world->findObjectsOfType<engine::Selectable>()) {
            const engine::Canvas* canvas = nullptr;
            for (const engine::Transform* t = &b->transform(); t; t = t->parent())
                if (auto* c = t->gameObject().getComponent<engine::Canvas>()) canvas = c;
            if (!canvas || survives(canvas->gameObject()) || !b->isActiveAndEnabled()) continue;
            if (auto* slider = dynamic_cast<engine::Slider*>(b); slider && !slider->interactable) continue;  // a bar
            if (b->gameObject().name() == "LeftController") continue;  // the joystick's touch area, drawn clear
            buttons.emplace_back(b->gameObject().name(), b->rect());
        }
        std::string names;
        for (const auto& b : buttons) names += b.first + " ";
        EXPECT_GE(buttons.size(), 11u) << "the fight's buttons, the zoom and the pause buttons: " << names;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                const Rect o = buttons[i].second.intersect(buttons[j].second);
                EXPECT_FALSE(o.size().x > 0.5f && o.size().y > 0.5f) << buttons[i].first << " and " << buttons[j].first;
            }
        if (banner) {
            const float clear = engine::kCanvasSize.y - game::BannerClearance::topStrip(*world);
            for (const auto& [name, r] : buttons) EXPECT_LE(r.max.y, clear + 0.5f) << name;
        }
    }
}

// Without a banner the match keeps the whole screen, and when the banner goes the screens move up
// again.
TEST_F(BannerOverTheMatch, TheScreensTakeTheStripBackWhenTheBannerGoes) {
    bannerFromTheMenus();
    loadMatch();
    frames(1);
    engine::GameObject* bar = world->find("HealthBar");
    ASSERT_NE(bar, nullptr);
    const float under = bar->getComponent<engine::RectTransform>()->rect().max.y;
    EXPECT_LE(under, engine::kCanvasSize.y - game::BannerClearance::topStrip(*world));
    manager->DestorySmallBanner();
    frames(2);
    EXPECT_EQ(game::BannerClearance::topStrip(*world), 0.0f);
    EXPECT_GT(bar->getComponent<engine::RectTransform>()->rect().max.y, under + 90.0f) << "the bars back at the top";
}

}  // namespace
