#include "app/view/ui_layer.h"

#include <algorithm>

namespace app::view {

std::vector<PixelBox> layerChanges(const std::vector<LayerItem>& before, const std::vector<LayerItem>& now, bool fresh,
                                   int width, int height) {
    if (fresh || before.size() != now.size()) return {PixelBox{0, 0, width, height}};
    std::vector<PixelBox> boxes;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (before[i].key == now[i].key) continue;
        for (const PixelBox& b : {before[i].cover, now[i].cover})
            if (!b.empty()) boxes.push_back(b);
    }
    auto join = [](const PixelBox& a, const PixelBox& b) {
        return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    if (boxes.size() > 12) {
        PixelBox all = boxes.front();
        for (const PixelBox& b : boxes) all = join(all, b);
        return {all};
    }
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

std::vector<std::size_t> itemsIn(const std::vector<LayerItem>& items, const PixelBox& box) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].cover.meets(box)) out.push_back(i);
    return out;
}

}  // namespace app::view
