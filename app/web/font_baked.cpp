// The browser's font: the glyphs baked at build time (baked_glyphs.h). A size between the baked
// ones is made from the next larger baked size, scaled down with an area filter.
#include <algorithm>
#include <cmath>

#include "app/web/baked_glyphs.h"
#include "app/window/font.h"

namespace app::window {

struct Font::Impl {
    const web::BakedSize* size = nullptr;
    float scale = 1.0f;  // of the wanted size to the baked one
};

Font::Font(Face) : impl_(std::make_unique<Impl>()) {
    file_ = std::string(web::bakedFontName());
    if (web::bakedSizes().empty()) problem_ = "the build baked no glyphs";
}

Font::~Font() = default;

bool Font::ready() const { return !web::bakedSizes().empty(); }

FontMetrics Font::setPixelSize(int pixels) {
    const auto sizes = web::bakedSizes();
    if (sizes.empty() || pixels <= 0) return {};
    const auto* pick = std::find_if(sizes.begin(), sizes.end(), [&](const web::BakedSize& s) { return s.pixels >= pixels; });
    if (pick == sizes.end()) pick = sizes.end() - 1;
    impl_->size = &*pick;
    impl_->scale = static_cast<float>(pixels) / static_cast<float>(pick->pixels);
    const float s = impl_->scale;
    return {std::round(pick->ascender * s), std::round(pick->descender * s), std::round(pick->lineHeight * s)};
}

bool Font::glyph(unsigned code, GlyphImage& out) {
    if (!impl_->size || code < 32 || code >= 127) return false;
    const web::BakedGlyph& g = impl_->size->glyphs[code - 32];
    const float s = impl_->scale;
    const std::uint8_t* source = web::bakedPixels() + g.offset;
    out.advance = g.advance * s;
    if (g.width == 0 || g.height == 0) {
        out.left = out.top = out.width = out.height = 0;
        out.pixels.clear();
        return true;
    }
    // The baked bitmap's pixel (x, y) covers [x, x + 1) x [y, y + 1) at the baked size; the made
    // one's pixel covers [x / s, (x + 1) / s) of it, starting at the same pen-relative origin.
    const float x0 = static_cast<float>(g.left) * s, y0 = static_cast<float>(g.top) * s;
    out.left = static_cast<int>(std::floor(x0));
    out.top = static_cast<int>(std::ceil(y0));
    const float shiftX = x0 - static_cast<float>(out.left), shiftY = static_cast<float>(out.top) - y0;
    out.width = static_cast<int>(std::ceil(static_cast<float>(g.width) * s + shiftX));
    out.height = static_cast<int>(std::ceil(static_cast<float>(g.height) * s + shiftY));
    out.pixels.assign(static_cast<std::size_t>(out.width * out.height), 0);
    auto coverage = [](float a0, float a1, int cell) {
        return std::max(0.0f, std::min(a1, static_cast<float>(cell + 1)) - std::max(a0, static_cast<float>(cell)));
    };
    for (int y = 0; y < out.height; ++y) {
        const float sy0 = (static_cast<float>(y) - shiftY) / s, sy1 = (static_cast<float>(y + 1) - shiftY) / s;
        for (int x = 0; x < out.width; ++x) {
            const float sx0 = (static_cast<float>(x) - shiftX) / s, sx1 = (static_cast<float>(x + 1) - shiftX) / s;
            float sum = 0.0f;
            for (int by = std::max(0, static_cast<int>(std::floor(sy0))); by < std::min<int>(g.height, static_cast<int>(std::ceil(sy1))); ++by) {
                const float wy = coverage(sy0, sy1, by);
                for (int bx = std::max(0, static_cast<int>(std::floor(sx0))); bx < std::min<int>(g.width, static_cast<int>(std::ceil(sx1))); ++bx)
                    sum += wy * coverage(sx0, sx1, bx) * static_cast<float>(source[by * g.width + bx]);
            }
            const float area = (sx1 - sx0) * (sy1 - sy0);
            out.pixels[static_cast<std::size_t>(y * out.width + x)] =
                static_cast<unsigned char>(std::clamp(std::lround(sum / area), 0L, 255L));
        }
    }
    return true;
}

}  // namespace app::window
