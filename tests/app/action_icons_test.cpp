// The match HUD's action buttons (combo, hammer, weapon, tag) show what they do as drawn icons, not
// as words on a disc, and grey them while they cannot be pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/view/ui_view.h"
#include "engine/sim/look.h"
#include "engine/ui/ui.h"
#include "game/scenes/pictures.h"
#include "tests/support/match_fixture.h"

using namespace app::view;
using engine::vec2;
using engine::vec3;
using engine::vec4;

namespace {

class ActionIcons : public testing_support::MatchTest {
protected:
    // The icon drawn over the button `name`: the item of its "Icon" child.
    const engine::UiDrawItem* iconOf(const std::string& name) {
        items = engine::UiSystem::drawList(*world);
        engine::GameObject* button = world->find(name);
        if (!button) return nullptr;
        for (const auto& i : items)
            if (i.graphic && i.graphic->transform().parent() == &button->transform() && i.objectName == "Icon") return &i;
        return nullptr;
    }
    // The strokes of the sign itself among a picture's decor: those in the icon's ink, or a shade of it.
    static std::vector<UiStroke> inked(const engine::UiDrawItem& item, vec3 ink) {
        std::vector<UiStroke> out;
        for (const UiStroke& s : pictureDecor(item)) {
            const float shade = vec3(s.color).x / ink.x;
            if (shade > 0.5f && shade < 1.01f && glm::length(vec3(s.color) - ink * shade) < 0.02f) out.push_back(s);
        }
        return out;
    }
    std::vector<engine::UiDrawItem> items;
};

TEST_F(ActionIcons, EachActionButtonWearsAnIconOfItsOwnAndItsCaptionBelow) {
    loadMatch();
    const std::map<std::string, engine::Icon> buttons{{"playerComboButton", engine::Icon::ComboBurst},
                                                       {"hammerAttackButton", engine::Icon::Hammer},
                                                       {"chairTableAttackButton", engine::Icon::Chair},
                                                       {"p2Player", engine::Icon::Tag}};
    std::vector<std::vector<UiStroke>> signs;
    for (const auto& [name, icon] : buttons) {
        engine::GameObject* button = world->findIncludingInactive(name);
        ASSERT_NE(button, nullptr) << name;
        button->setActive(true);  // the weapon and tag buttons show only when they can be used
        const engine::UiDrawItem* item = iconOf(name);
        ASSERT_NE(item, nullptr) << name << " draws an icon";
        const engine::PictureLook* look = game::scenes::pictureLookFor(item->sprite);
        ASSERT_NE(look, nullptr) << name;
        EXPECT_EQ(look->icon, icon) << name;
        const auto sign = inked(*item, look->iconColour);
        EXPECT_GE(sign.size(), iconStrokes(icon, item->rect, 0.0f, vec4(1.0f)).size()) << name << " draws its sign";
        signs.push_back(iconStrokes(icon, {{0, 0}, {100, 100}}, 0.0f, vec4(1.0f)));
        // The caption sits along the bottom, under the icon, not over it.
        const engine::UiDrawItem* caption = nullptr;
        for (const auto& i : items)
            if (i.kind == engine::UiDrawItem::Kind::Text && i.graphic && i.graphic->transform().parent() == &button->transform())
                caption = &i;
        ASSERT_NE(caption, nullptr) << name;
        EXPECT_FALSE(caption->text.empty());
        EXPECT_LT(caption->rect.center().y, item->rect.center().y) << name;
    }
    auto alike = [](const std::vector<UiStroke>& a, const std::vector<UiStroke>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const UiStroke& x, const UiStroke& y) {
                   return glm::length(x.rect.center() - y.rect.center()) < 1.0f && glm::length(x.rect.size() - y.rect.size()) < 1.0f;
               });
    };
    for (std::size_t a = 0; a < signs.size(); ++a)
        for (std::size_t b = a + 1; b < signs.size(); ++b) EXPECT_FALSE(alike(signs[a], signs[b])) << a << " and " << b;
}

TEST_F(ActionIcons, AnIconGreysWhileItsButtonCannotBePressed) {
    loadMatch();
    const engine::UiDrawItem* item = iconOf("hammerAttackButton");
    ASSERT_NE(item, nullptr);
    // The brightest of what is drawn solid over the picture: the sign's ink (the sheen is see-through).
    auto brightest = [](const engine::UiDrawItem& i) {
        float most = 0.0f;
        for (const UiStroke& s : pictureDecor(i))
            if (s.color.w > 0.5f) most = std::max({most, s.color.x, s.color.y, s.color.z});
        return most;
    };
    EXPECT_GT(brightest(*item), 0.95f) << "ready: the sign in its own white ink";
    world->find("hammerAttackButton")->getComponent<engine::Button>()->interactable = false;
    item = iconOf("hammerAttackButton");
    ASSERT_NE(item, nullptr);
    EXPECT_LT(brightest(*item), 0.8f) << "the sign of a button that cannot be pressed is greyed";
}

TEST(ActionIconStrokes, TheNewSignsStayInsideTheirRectHoweverTurned) {
    const engine::Rect r{{100, 100}, {180, 160}};
    const engine::Rect square{r.center() - vec2(30.0f), r.center() + vec2(30.0f)};
    for (const engine::Icon icon : {engine::Icon::Hammer, engine::Icon::Chair, engine::Icon::ComboBurst, engine::Icon::Tag})
        for (const float turn : {0.0f, 90.0f, 33.0f}) {
            const auto strokes = iconStrokes(icon, r, turn, vec4(1.0f));
            ASSERT_FALSE(strokes.empty());
            for (const UiStroke& s : strokes)
                EXPECT_TRUE(square.contains(s.rect.center())) << static_cast<int>(icon) << " turned " << turn;
        }
}

}  // namespace
