/*
 * Narrows the work on a 2D layer to the parts that matter. markTiles flags the grid tiles a list
 * of shapes can reach, layerChanges turns two item lists into the boxes where they differ, and
 * itemsIn finds the items that overlap one box. Nothing is kept between calls, so the caller holds
 * the earlier item list and passes it back in. Boxes run up to but not including x1 and y1.
 */
#include "app/view/ui_layer.h"

#include <algorithm>

namespace app::view {

namespace {
// Whether the ellipse inscribed in `e` (scaled to a unit circle) holds any point of the rect
// [x0, x1] x [y0, y1], or (`all`) every point of it.
bool ellipseMeets(const PixelBox& e, float x0, float y0, float x1, float y1, bool all) {
    const float cx = 0.5f * static_cast<float>(e.x0 + e.x1), cy = 0.5f * static_cast<float>(e.y0 + e.y1);
    // The floor on the radii keeps the divisions below from dividing by zero when the box has no
    // width or height.
    const float rx = std::max(0.5f * static_cast<float>(e.x1 - e.x0), 1e-3f), ry = std::max(0.5f * static_cast<float>(e.y1 - e.y0), 1e-3f);
    auto inside = [&](float x, float y) {
        const float u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0f;
    };
    // An ellipse is convex, so a rect whose four corners are inside lies wholly inside.
    if (all) return inside(x0, y0) && inside(x1, y0) && inside(x0, y1) && inside(x1, y1);
    // Clamping the centre gives the rect's nearest point, also after scaling because each axis
    // scales by itself; if that point is outside, all others are.
    return inside(std::clamp(cx, x0, x1), std::clamp(cy, y0, y1));
}
}  // namespace

void markTiles(const std::vector<LayerShape>& shapes, int tile, int cols, int rows, std::vector<unsigned char>& used) {
    used.assign(static_cast<std::size_t>(cols * rows), 0);
    for (const LayerShape& s : shapes) {
        PixelBox b = s.box;
        if (!s.limit.empty())
            b = {std::max(b.x0, s.limit.x0), std::max(b.y0, s.limit.y0), std::min(b.x1, s.limit.x1), std::min(b.y1, s.limit.y1)};
        // Clipping to the grid keeps the index into `used` in range.
        b = {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, cols * tile), std::min(b.y1, rows * tile)};
        if (b.empty()) continue;
        // The -1 leaves out a tile only touched at its edge: with 16-pixel tiles, x from 10 to 32
        // covers tiles 0 and 1, not 2.
        for (int ty = b.y0 / tile; ty <= (b.y1 - 1) / tile; ++ty)
            for (int tx = b.x0 / tile; tx <= (b.x1 - 1) / tile; ++tx) {
                unsigned char& mark = used[static_cast<std::size_t>(ty * cols + tx)];
                if (mark) continue;
                // The tile's pixels within the shape's box, from the first pixel's corner to the last's.
                const auto x0 = static_cast<float>(std::max(tx * tile, b.x0)), y0 = static_cast<float>(std::max(ty * tile, b.y0));
                const auto x1 = static_cast<float>(std::min((tx + 1) * tile, b.x1)), y1 = static_cast<float>(std::min((ty + 1) * tile, b.y1));
                // Tested against the unclipped box, since clipping must not reshape the ellipse.
                if (s.round && !ellipseMeets(s.box, x0, y0, x1, y1, false)) continue;
                if (!s.hole.empty()) {
                    // Only a tile wholly within the hole is skipped; one that straddles its rim
                    // still counts.
                    const bool inHole = s.roundHole ? ellipseMeets(s.hole, x0, y0, x1, y1, true)
                                                    : x0 >= static_cast<float>(s.hole.x0) && y0 >= static_cast<float>(s.hole.y0) &&
                                                          x1 <= static_cast<float>(s.hole.x1) && y1 <= static_cast<float>(s.hole.y1);
                    if (inHole) continue;
                }
                mark = 1;
            }
    }
}

std::vector<PixelBox> layerChanges(const std::vector<LayerItem>& before, const std::vector<LayerItem>& now, bool fresh,
                                   int width, int height) {
    // Items are compared by position, so lists of different length give the whole area.
    if (fresh || before.size() != now.size()) return {PixelBox{0, 0, width, height}};
    std::vector<PixelBox> boxes;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (before[i].key == now[i].key) continue;
        // Both covers count: the old place has changed as well as the new one.
        for (const PixelBox& b : {before[i].cover, now[i].cover})
            if (!b.empty()) boxes.push_back(b);
    }
    auto join = [](const PixelBox& a, const PixelBox& b) {
        return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    // Seven changed items can already give 14 boxes, which become one box round them all.
    if (boxes.size() > 12) {
        PixelBox all = boxes.front();
        for (const PixelBox& b : boxes) all = join(all, b);
        return {all};
    }
    // A grown box may meet one already passed over, so the search restarts after each join; every
    // join removes a box, so it ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t a = 0; a < boxes.size() && !joined; ++a)
            for (std::size_t b = a + 1; b < boxes.size(); ++b)
                if (boxes[a].meets(boxes[b])) {
                    boxes[a] = join(boxes[a], boxes[b]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(b));
                    joined = true;
                    break;
                }
    }
    return boxes;
}

// Indices come out ascending, keeping the list's order.
std::vector<std::size_t> itemsIn(const std::vector<LayerItem>& items, const PixelBox& box) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].cover.meets(box)) out.push_back(i);
    return out;
}

}  // namespace app::view
