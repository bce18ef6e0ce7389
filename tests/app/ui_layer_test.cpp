// The HUD's layer: which pixels are drawn again when items change, and which items draw into them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <utility>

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

// The layer is laid over the picture only on the tiles its shapes may colour: a tile left out
// that a shape colours would cut a hole in the HUD, one put in costs a tile of pixels for nothing.
LayerShape shapeOf(PixelBox box, bool round = false, PixelBox hole = {}, bool roundHole = false, PixelBox limit = {}) {
    return {box, round, hole, roundHole, limit};
}

struct Tiles {
    const char* what;
    LayerShape shape;
    int marked;                                  // of the 8 x 8 tiles of 16 pixels
    std::vector<std::pair<int, int>> on, off;  // (column, row)
};

void PrintTo(const Tiles& t, std::ostream* os) { *os << t.what; }

class MarkTiles : public testing::TestWithParam<Tiles> {};

TEST_P(MarkTiles, AreTheTilesAShapeMayColour) {
    const Tiles& t = GetParam();
    std::vector<unsigned char> used{1, 2, 3};  // whatever was there before
    markTiles({t.shape}, 16, 8, 8, used);
    ASSERT_EQ(used.size(), 64u);
    EXPECT_EQ(std::count(used.begin(), used.end(), 1), t.marked) << t.what;
    for (const auto& [x, y] : t.on) EXPECT_EQ(used[static_cast<std::size_t>(y * 8 + x)], 1) << t.what << ": tile " << x << ", " << y;
    for (const auto& [x, y] : t.off) EXPECT_EQ(used[static_cast<std::size_t>(y * 8 + x)], 0) << t.what << ": tile " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Hud, MarkTiles,
    testing::Values(
        // One pixel into a tile is enough.
        Tiles{"a box", shapeOf({16, 16, 33, 32}), 2, {{1, 1}, {2, 1}}, {{3, 1}, {1, 2}, {1, 0}}},
        Tiles{"a round button leaves its corners", shapeOf({0, 0, 128, 128}, true), 60, {{1, 0}, {0, 1}, {4, 4}},
              {{0, 0}, {7, 0}, {0, 7}, {7, 7}}},
        Tiles{"a ring leaves its middle too", shapeOf({0, 0, 128, 128}, true, {32, 32, 96, 96}, true), 56, {{2, 3}, {3, 2}},
              {{0, 0}, {3, 3}, {4, 4}, {3, 4}, {4, 3}}},
        Tiles{"a frame round a box", shapeOf({0, 0, 128, 128}, false, {16, 16, 112, 112}), 28, {{0, 0}, {1, 0}, {7, 6}},
              {{1, 1}, {6, 6}}},
        Tiles{"a clipped item only within its clip", shapeOf({0, 0, 128, 128}, false, {}, false, {0, 0, 40, 20}), 6,
              {{2, 1}}, {{3, 0}, {0, 2}}},
        Tiles{"past the layer's edge", shapeOf({100, 100, 400, 400}), 4, {{7, 7}, {6, 6}}, {{5, 5}}},
        Tiles{"nothing", shapeOf({}), 0, {}, {{0, 0}}}),
    [](const auto& param) {
        std::string name;
        for (const char* c = param.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(MarkTiles, EveryShapeOfTheHudCounts) {
    std::vector<unsigned char> used;
    markTiles({shapeOf({0, 0, 16, 16}), shapeOf({112, 112, 128, 128}, true)}, 16, 8, 8, used);
    EXPECT_EQ(used.front(), 1);
    EXPECT_EQ(used.back(), 1);
    EXPECT_EQ(std::count(used.begin(), used.end(), 1), 2);
}

}  // namespace
