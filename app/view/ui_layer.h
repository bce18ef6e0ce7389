#pragma once
// The HUD is drawn into a layer of its own and kept there: each frame only the pixels of the items
// whose look changed are cleared and drawn again, with every item that colours any of them, and
// the layer is laid over the picture. This is the bookkeeping of it, without OpenGL.
#include <cstdint>
#include <vector>

namespace app::view {

// Pixels of the layer, x1 and y1 one past the end.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool meets(const PixelBox& o) const { return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// One UI item as the layer knows it: a digest of everything its look depends on, and the pixels
// it can colour (empty when it colours none).
struct LayerItem {
    std::uint64_t key = 0;
    PixelBox cover;
};

// A shape an item colours, in layer pixels: `box`, or the ellipse inscribed in it when `round`;
// with a `hole` (a ring's middle, round when `roundHole`) nothing inside the hole. Nothing outside
// `limit` (the item's clip) either, when that is not empty.
struct LayerShape {
    PixelBox box;
    bool round = false;
    PixelBox hole;
    bool roundHole = false;
    PixelBox limit;
};

// Marks in `used` (`cols` x `rows` tiles of `tile` pixels, row by row) every tile any of `shapes`
// may colour a pixel of; the layer is laid over the picture only there.
void markTiles(const std::vector<LayerShape>& shapes, int tile, int cols, int rows, std::vector<unsigned char>& used);

// The boxes to clear and draw again, going from `before` to `now` (the same items in draw order):
// where each changed item was and where it is now, boxes that meet joined into one, and past a
// dozen all joined into one round them. When the items are not the same ones (`fresh`, or a
// different count) the whole layer of `width` x `height`.
std::vector<PixelBox> layerChanges(const std::vector<LayerItem>& before, const std::vector<LayerItem>& now, bool fresh,
                                   int width, int height);

// The items (by index, in draw order) to draw again into `box`: all that colour any of its pixels.
std::vector<std::size_t> itemsIn(const std::vector<LayerItem>& items, const PixelBox& box);

}  // namespace app::view
