// The key hints of the desktop over the match's buttons: a hint names its button's key only while
// that button is there to be pressed, and it comes in with the button as the window draws it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/view/panel_fade.h"
#include "app/view/ui_view.h"
#include "engine/ui/ui.h"
#include "game/common/keyboard.h"
#include "tests/support/match_fixture.h"

namespace {

using game::DesktopControls;

struct HintedButton {
    const char* name;
    const char* key;  // the hint it shows while it can be pressed; empty: a button no key presses
};

constexpr HintedButton kButtons[] = {
    {"PunchButton", "J"},           {"KickButton", "K"},         {"BlockButton", "L"},
    {"DodgeButton", "SPACE"},       {"playerComboButton", "U"},  {"defendButton", "I"},
    {"hammerAttackButton", "H"},    {"chairTableAttackButton", "O"}, {"p2Player", "T"},
    {"ReviveButton", ""},
};

enum class State { Shown, Greyed, Hidden, HudHidden, UnderThePausePanel };

struct StateCase {
    State state;
    const char* what;
    bool hinted;  // whether a button with a key shows its hint in this state
};

constexpr StateCase kStates[] = {
    {State::Shown, "shown", true},
    {State::Greyed, "shown greyed, not to be pressed", false},
    {State::Hidden, "hidden", false},
    {State::HudHidden, "with the whole HUD hidden", false},
    {State::UnderThePausePanel, "under the open pause panel", false},
};

class KeyHints : public testing_support::MatchTest {
protected:
    void SetUp() override {
        opponentFights = false;
        loadMatch();
        startRound();
        frames(2);
    }

    // Shows the button and everything above it, as the fight would when it offers it.
    engine::GameObject* show(const char* name) {
        engine::GameObject* o = world->findIncludingInactive(name);
        for (engine::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) t->gameObject().setActive(true);
        return o;
    }

    std::optional<std::string> hintOn(const char* name) {
        for (const DesktopControls::Hint& h : world->system<DesktopControls>().hints(*world))
            if (h.target == name) return h.text;
        return std::nullopt;
    }
};

TEST_F(KeyHints, EachButtonsHintShowsOnlyWhileItCanBePressed) {
    for (const StateCase& s : kStates) {
        for (const HintedButton& b : kButtons) {
            SCOPED_TRACE(fmt::format("{} {}", b.name, s.what));
            engine::GameObject* button = show(b.name);
            ASSERT_NE(button, nullptr);
            auto* selectable = button->getComponent<engine::Selectable>();
            ASSERT_NE(selectable, nullptr);
            ASSERT_TRUE(selectable->interactable);
            switch (s.state) {
                case State::Shown: break;
                case State::Greyed: selectable->interactable = false; break;
                case State::Hidden: button->setActive(false); break;
                case State::HudHidden: world->find("HUD")->setActive(false); break;
                case State::UnderThePausePanel: show("pausePanel"); break;
            }
            const std::optional<std::string> hint = hintOn(b.name);
            if (s.hinted && *b.key) {
                EXPECT_EQ(hint, std::optional<std::string>(b.key));
            } else {
                EXPECT_EQ(hint, std::nullopt) << "a hint beside a button that cannot be pressed";
            }
            // Back as the fight had it.
            selectable->interactable = true;
            if (engine::GameObject* hud = world->findIncludingInactive("HUD")) hud->setActive(true);
            if (engine::GameObject* pause = world->find("pausePanel")) pause->setActive(false);
        }
    }
}

// The window fades a button in when it appears; its hint comes in with it, never ahead of it, and
// goes with it.
TEST_F(KeyHints, AHintComesInWithItsButtonAsTheWindowDrawsIt) {
    app::view::PanelFade fade;
    app::view::KeyHintOverlay overlay;
    auto drawnAlpha = [&](const char* name) {
        float alpha = -1.0f;
        for (const engine::UiDrawItem& i : fade.apply(engine::UiSystem::drawList(*world)))
            if (i.objectName == name && i.kind == engine::UiDrawItem::Kind::Image) alpha = std::max(alpha, i.color.w);
        return alpha;
    };
    auto hintAlpha = [&](const char* key) {
        float alpha = -1.0f;
        for (const app::view::OverlayBox& b : overlay.boxes(world->system<DesktopControls>().hints(*world)))
            if (b.text == key) alpha = b.textColor.w;
        return alpha;
    };
    // The hammer's button, taken away and offered again as the fight does.
    engine::GameObject* hammer = show("hammerAttackButton");
    for (int i = 0; i < app::view::PanelFade::kFrames + 2; ++i) {
        drawnAlpha("hammerAttackButton");
        hintAlpha("H");
    }
    hammer->setActive(false);
    EXPECT_LT(hintAlpha("H"), 0.0f) << "the hint goes with its button";
    drawnAlpha("hammerAttackButton");
    for (int i = 0; i < app::view::PanelFade::kFrames + 2; ++i) {
        drawnAlpha("hammerAttackButton");
        hintAlpha("H");
    }
    hammer->setActive(true);
    for (int i = 0; i <= app::view::PanelFade::kFrames + 1; ++i) {
        SCOPED_TRACE(fmt::format("{} frames after it came back", i));
        const float button = drawnAlpha("hammerAttackButton"), hint = hintAlpha("H");
        ASSERT_GE(hint, 0.0f);
        EXPECT_LE(hint, button + 0.15f) << "the hint ahead of its button";
        if (i > app::view::PanelFade::kFrames) {
            EXPECT_NEAR(hint, 1.0f, 1e-4f);
        }
    }
}

}  // namespace
