// A panel that opens comes in over a few frames, faded and a little smaller; what was already on
// screen is drawn as it is.
#include <gtest/gtest.h>

#include "app/view/panel_fade.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

using app::view::PanelFade;
using engine::GameObject;
using engine::UiDrawItem;

namespace {

// Passes hand-built UI draw lists, one per frame, through a single PanelFade and checks the list
// that comes back to be drawn. The fixture's small world has a canvas with a bar, and a panel with
// a button in it, so a test can switch between a list of the bar alone and one with the panel
// added. The fade remembers earlier frames, so tests first play the frames that bring it to the
// state they check, and the number and order of the calls matter. The items point at the world's
// graphics, which lets one test destroy the panel in mid-exit.
class PanelFadeTest : public testing::Test {
protected:
    // Members are initialised in the order they stand, so the world comes before its objects, and
    // each parent before its children and components.
    engine::World world;
    GameObject* hud = world.createObject("HUD");
    engine::Canvas* canvas = hud->addComponent<engine::Canvas>();
    GameObject* bar = world.createObject("HealthBar", hud);
    GameObject* panel = world.createObject("PausePanel", hud);
    GameObject* button = world.createObject("ResumeButton", panel);
    engine::Image* barImage = bar->addComponent<engine::Image>();
    engine::Image* panelImage = panel->addComponent<engine::Image>();
    engine::Text* label = button->addComponent<engine::Text>();
    PanelFade fade;

    // The alpha is 0.8 rather than 1, so a check for 0.8 also shows that the fade keeps an item's
    // own alpha instead of making it opaque.
    UiDrawItem item(const engine::Graphic* g, engine::Rect r) const {
        UiDrawItem i;
        i.canvas = canvas;
        i.graphic = g;
        i.rect = r;
        i.color = {1.0f, 1.0f, 1.0f, 0.8f};
        return i;
    }
    std::vector<UiDrawItem> barOnly() const { return {item(barImage, {{100, 600}, {500, 640}})}; }
    // The panel is 400 wide with its middle at (640, 360), and the button shares that middle; this
    // is the 360 in the checks. The order gives the bar index 0, the panel 1 and the button 2.
    std::vector<UiDrawItem> withPanel() const {
        return {item(barImage, {{100, 600}, {500, 640}}), item(panelImage, {{440, 160}, {840, 560}}),
                item(label, {{540, 320}, {740, 400}})};
    }
};

// The first list a fade is given counts as already on screen, so not even its first frame is
// faded.
TEST_F(PanelFadeTest, WhatIsOnScreenFromTheStartIsDrawnAsItIs) {
    for (int frame = 0; frame < 3; ++frame) {
        const auto out = fade.apply(withPanel());
        ASSERT_EQ(out.size(), 3u);
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].rect, withPanel()[i].rect) << "frame " << frame;
            EXPECT_FLOAT_EQ(out[i].color.w, 0.8f) << "frame " << frame;
        }
    }
}

TEST_F(PanelFadeTest, AnOpenedPanelFadesAndGrowsIntoPlaceWhileTheRestStaysPut) {
    // A frame with the bar alone makes the panel a newcomer in the next list.
    fade.apply(barOnly());
    // Below zero, so that a first frame with alpha 0 still passes the strict comparison.
    float lastAlpha = -1.0f, lastWidth = 0.0f;
    for (int frame = 0; frame < PanelFade::kFrames; ++frame) {
        const auto out = fade.apply(withPanel());
        EXPECT_EQ(out[0].rect, withPanel()[0].rect) << "the bar was there before";
        EXPECT_FLOAT_EQ(out[0].color.w, 0.8f);
        // The panel and its button together: both grow about the panel's middle and fade in.
        for (const std::size_t i : {1u, 2u}) {
            // Full alpha is not reached within the kFrames calls of the loop, only on the call
            // after it.
            EXPECT_LT(out[i].color.w, 0.8f) << "frame " << frame;
            EXPECT_LE(out[i].rect.size().x, withPanel()[i].rect.size().x) << "frame " << frame;
            // An item's distance from the panel's middle shrinks by the same ratio as its width.
            // Here both distances are 0, so the middles must stay at 360 at any size.
            EXPECT_NEAR(out[i].rect.center().y - 360.0f, (withPanel()[i].rect.center().y - 360.0f) *
                                                             (out[i].rect.size().x / withPanel()[i].rect.size().x), 1e-3f);
        }
        // The alpha must rise on each frame, while the width may stay the same from one frame to
        // the next.
        EXPECT_GT(out[1].color.w, lastAlpha) << "frame " << frame;
        EXPECT_GE(out[1].rect.size().x, lastWidth) << "frame " << frame;
        EXPECT_GE(out[1].rect.size().x, withPanel()[1].rect.size().x * PanelFade::kStartScale - 1e-3f);
        lastAlpha = out[1].color.w;
        lastWidth = out[1].rect.size().x;
    }
    const auto settled = fade.apply(withPanel());
    for (std::size_t i = 0; i < settled.size(); ++i) {
        EXPECT_EQ(settled[i].rect, withPanel()[i].rect) << "in place after its entrance";
        EXPECT_FLOAT_EQ(settled[i].color.w, 0.8f);
    }
}

TEST_F(PanelFadeTest, APanelOpenedAgainComesInAgain) {
    fade.apply(barOnly());
    // With <= the loop makes kFrames + 1 calls, so the panel has finished its entrance before it
    // closes.
    for (int frame = 0; frame <= PanelFade::kFrames; ++frame) fade.apply(withPanel());
    fade.apply(barOnly());  // closed
    const auto reopened = fade.apply(withPanel());
    EXPECT_LT(reopened[1].color.w, 0.8f);
    EXPECT_LT(reopened[2].rect.size().x, withPanel()[2].rect.size().x);
}

TEST_F(PanelFadeTest, AClosedPanelFadesAndShrinksAwayUnderWhatIsOnScreenNow) {
    fade.apply(barOnly());
    for (int frame = 0; frame <= PanelFade::kFrames; ++frame) fade.apply(withPanel());
    // Starts from the settled values, so the first exit frame must already be fainter and smaller.
    float lastAlpha = 0.8f, lastWidth = withPanel()[1].rect.size().x;
    int frames = 0;
    // The bound ends the test even if the exit never does; normally the break leaves once the bar
    // is alone in the list.
    for (; frames < 2 * PanelFade::kFrames; ++frames) {
        const auto out = fade.apply(barOnly());
        if (out.size() == 1) break;
        ASSERT_EQ(out.size(), 3u) << "frame " << frames;
        // The panel and its button as last drawn, under the bar that is drawn now.
        EXPECT_EQ(out[0].graphic, panelImage);
        EXPECT_EQ(out[1].graphic, label);
        EXPECT_EQ(out[2].rect, barOnly()[0].rect);
        EXPECT_FLOAT_EQ(out[2].color.w, 0.8f) << "what stays is drawn as it is";
        EXPECT_LT(out[0].color.w, lastAlpha) << "frame " << frames;
        EXPECT_LT(out[0].rect.size().x, lastWidth) << "frame " << frames;
        EXPECT_GE(out[0].rect.size().x, withPanel()[1].rect.size().x * PanelFade::kStartScale - 1e-3f);
        EXPECT_NEAR(out[0].rect.center().x, withPanel()[1].rect.center().x, 1e-3f) << "it shrinks about its middle";
        EXPECT_NEAR(out[1].rect.center().y - 360.0f, (withPanel()[2].rect.center().y - 360.0f) *
                                                         (out[1].rect.size().x / withPanel()[2].rect.size().x), 1e-3f);
        lastAlpha = out[0].color.w;
        lastWidth = out[0].rect.size().x;
    }
    // Here frames is the number of calls that still drew the closing panel.
    EXPECT_GE(frames, PanelFade::kFrames / 2) << "the exit takes a few frames";
    EXPECT_LT(frames, PanelFade::kFrames) << "and then it is gone";
    EXPECT_EQ(fade.apply(barOnly()).size(), 1u);
}

// A settled frame comes back as the very list it was given; a list made in the call itself (as
// a loop over the fade of the frame's draw list does) must still be there to be read after it.
TEST_F(PanelFadeTest, ASettledListMadeInTheCallOutlivesTheCall) {
    for (int frame = 0; frame <= PanelFade::kFrames + 1; ++frame) fade.apply(withPanel());
    std::vector<const engine::Graphic*> drawn;
    // The list from withPanel() is a temporary that, before C++23, dies before the loop reads its
    // first item, so a returned reference to it would dangle.
    for (const UiDrawItem& i : fade.apply(withPanel())) drawn.push_back(i.graphic);
    EXPECT_EQ(drawn, (std::vector<const engine::Graphic*>{barImage, panelImage, label}));
}

TEST_F(PanelFadeTest, APanelThatOpensAgainWhileClosingDropsItsExit) {
    fade.apply(barOnly());
    for (int frame = 0; frame <= PanelFade::kFrames; ++frame) fade.apply(withPanel());
    // One call without the panel puts it in mid-exit.
    ASSERT_EQ(fade.apply(barOnly()).size(), 3u);
    const auto again = fade.apply(withPanel());
    // A leftover exit copy of the panel and its button would make this 5.
    ASSERT_EQ(again.size(), 3u) << "no copy of the panel besides the one coming in";
    EXPECT_EQ(again[1].graphic, panelImage);
    EXPECT_LT(again[1].color.w, 0.8f) << "it comes in afresh";
}

TEST_F(PanelFadeTest, AClosingPanelWhoseObjectsAreDestroyedKeepsNoLinkToThem) {
    fade.apply(barOnly());
    for (int frame = 0; frame <= PanelFade::kFrames; ++frame) fade.apply(withPanel());
    world.destroy(panel);
    world.step();  // the destroy takes effect at the end of the frame
    ASSERT_EQ(world.find("PausePanel"), nullptr);
    const auto out = fade.apply(barOnly());
    // The exit goes on from what was drawn earlier, so it doesn't need the objects to exist.
    ASSERT_EQ(out.size(), 3u);
    for (const std::size_t i : {0u, 1u}) {
        EXPECT_EQ(out[i].graphic, nullptr) << "a gone object is never pointed at";
        EXPECT_EQ(out[i].widget, nullptr);
        EXPECT_GT(out[i].color.w, 0.0f) << "and what it drew still fades out";
    }
    EXPECT_EQ(out[2].graphic, barImage);
}

}  // namespace

TEST_F(PanelFadeTest, AClosingPanelKeepsWhatItDrewLastWhileTheListsAreReusedAndASettledFrameIsPassedOn) {
    std::vector<UiDrawItem> open = withPanel();
    open[2].text = "RESUME";
    open[2].kind = UiDrawItem::Kind::Text;
    // After these kFrames + 1 calls the entrance is over.
    for (int frame = 0; frame <= PanelFade::kFrames; ++frame) fade.apply(open);
    // Settled: the very list handed in comes back, nothing copied.
    EXPECT_EQ(&fade.apply(open), &open);

    // The panel closes; the bar's item now says something else, and it stays put for the whole
    // exit while the panel's items go on as last drawn.
    std::vector<UiDrawItem> closed = barOnly();
    // A changed text does not make the bar a new item, so it isn't faded in. The growing string
    // would also show up an exit item that shared its storage with the bar's.
    closed[0].text = "a longer text than any before, so its string grows";
    // This makes kFrames - 1 calls, each of which must still draw the exit; the call after the
    // loop must already pass the list through.
    for (int frame = 0; frame + 1 < PanelFade::kFrames; ++frame) {
        const std::vector<UiDrawItem>& out = fade.apply(closed);
        // A different address means the fade built a list of its own, since the one passed in has
        // no panel to draw.
        ASSERT_NE(&out, &closed) << "frame " << frame << ": the exit is drawn";
        ASSERT_EQ(out.size(), 3u) << "frame " << frame;
        EXPECT_EQ(out[0].graphic, panelImage);
        EXPECT_EQ(out[1].graphic, label);
        EXPECT_EQ(out[1].text, "RESUME") << "frame " << frame;
        EXPECT_EQ(out[2].text, closed[0].text);
        EXPECT_EQ(out[2].rect, closed[0].rect);
    }
    EXPECT_EQ(&fade.apply(closed), &closed) << "the exit is over";
    EXPECT_EQ(fade.apply(closed).size(), 1u);
}
