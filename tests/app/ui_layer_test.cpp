// The HUD's layer: which pixels are drawn again when items change, and which items draw into them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "app/view/ui_layer.h"

using namespace app::view;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

constexpr int kW = 1280, kH = 720;
const PixelBox kButton{100, 100, 200, 200}, kBar{400, 650, 900, 680}, kKnob{120, 120, 160, 160};

struct Change {
    const char* what;
    std::vector<LayerItem> before, now;
    bool fresh;
    std::vector<PixelBox> boxes;
};

class LayerChanges : public testing::TestWithParam<Change> {};

TEST_P(LayerChanges, AreTheBoxesToDrawAgain) {
    const Change& c = GetParam();
    EXPECT_THAT(layerChanges(c.before, c.now, c.fresh, kW, kH), testing::UnorderedElementsAreArray(c.boxes)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Hud, LayerChanges,
    testing::Values(
        Change{"nothing changed", {{1, kButton}, {2, kBar}}, {{1, kButton}, {2, kBar}}, false, {}},
        Change{"a bar's fill changed in place", {{1, kButton}, {2, kBar}}, {{1, kButton}, {3, kBar}}, false, {kBar}},
        // Moved far: where it was must be cleared as well as where it is drawn now.
        Change{"an item moved across the canvas", {{1, kButton}, {2, kBar}}, {{1, kButton}, {3, {700, 100, 800, 200}}},
               false, {kBar, {700, 100, 800, 200}}},
        Change{"a knob moved within its pad", {{1, kKnob}}, {{2, {130, 125, 170, 165}}}, false, {{120, 120, 170, 165}}},
        Change{"an item turned see-through", {{1, kButton}}, {{2, {}}}, false, {kButton}},
        Change{"an item appeared", {{1, kButton}, {2, kBar}}, {{1, kButton}, {2, kBar}, {3, kKnob}}, false,
               {{0, 0, kW, kH}}},
        Change{"the layer is new", {{1, kButton}}, {{1, kButton}}, true, {{0, 0, kW, kH}}}),
    [](const auto& param) {
        std::string name;
        for (const char* c = param.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(LayerChanges, ManyScatteredChangesBecomeOneBoxRoundThemAll) {
    std::vector<LayerItem> before, now;
    for (int i = 0; i < 20; ++i) {
        const PixelBox b{i * 60, (i % 2) * 300, i * 60 + 20, (i % 2) * 300 + 20};
        before.push_back({static_cast<std::uint64_t>(i), b});
        now.push_back({static_cast<std::uint64_t>(i + 100), b});
    }
    EXPECT_THAT(layerChanges(before, now, false, kW, kH), ElementsAre(PixelBox{0, 0, 19 * 60 + 20, 320}));
}

TEST(ItemsIn, ABoxDrawnAgainTakesEveryItemThatColoursItInDrawOrder) {
    // The knob changed: the pad under it is cleared with it and must be drawn again first, or the
    // knob would float over a hole; the bar elsewhere is left alone.
    const std::vector<LayerItem> items{{1, kButton}, {2, kBar}, {3, kKnob}, {4, {}}};
    EXPECT_THAT(itemsIn(items, kKnob), ElementsAre(0u, 2u));
    EXPECT_THAT(itemsIn(items, {150, 150, 450, 660}), ElementsAre(0u, 1u, 2u));
    EXPECT_THAT(itemsIn(items, {0, 0, 50, 50}), IsEmpty());
    // Boxes that only touch share no pixel.
    EXPECT_THAT(itemsIn(items, {200, 100, 300, 200}), IsEmpty());
}

}  // namespace
