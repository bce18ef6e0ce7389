/*
 * Turns a string into textured quads. layout picks a whole pixel size, has atlas find or build the
 * glyph sheet for that size and face, breaks the text by the sheet's advances, then places glyphs
 * in pixels and divides by the scale to get canvas units. Sheets stay in atlases_ until the
 * renderer is destroyed, so a size costs one build and later calls only look it up. The first use
 * of a size therefore makes OpenGL calls in the middle of a layout.
 */
#include "app/window/text.h"

#include <algorithm>
#include <cmath>

namespace app::window {

TextRenderer::TextRenderer() = default;

// unique_ptr frees the Atlas but not its OpenGL texture, so the context must still be current
// here.
TextRenderer::~TextRenderer() {
    for (auto& [size, a] : atlases_) glDeleteTextures(1, &a->texture);
}

// The key keeps the face asked for, not the one used: without a display font, Face::Display gets a
// sheet of its own filled from the text font. Sheets sit behind unique_ptr, so a reference
// returned earlier stays valid as others are added.
TextRenderer::Atlas& TextRenderer::atlas(int pixels, Face face) {
    // A face that cannot be had is drawn in the other.
    Font& font = fonts_[face == Face::Display && fonts_[1].ready() ? 1 : 0];
    auto& slot = atlases_[{pixels, face}];
    if (slot) return *slot;
    slot = std::make_unique<Atlas>();
    Atlas& a = *slot;
    const FontMetrics metrics = font.setPixelSize(pixels);
    a.ascender = metrics.ascender;
    a.descender = metrics.descender;
    a.lineHeight = metrics.lineHeight;

    // Shelf packing into a texture 1024 wide, as tall as it needs.
    constexpr int kWidth = 1024, kPad = 1;
    // Bitmaps and positions wait here until every glyph is placed, because the texture's height,
    // which the v coordinates divide by, is known only then.
    std::vector<std::vector<unsigned char>> bitmaps(96);
    int x = kPad, y = kPad, shelf = 0;
    std::vector<std::pair<int, int>> at(96);
    GlyphImage g;
    for (int i = 0; i < 95; ++i) {
        // A glyph the font cannot give keeps zero size and advance, so it draws nothing and takes
        // no room.
        if (!font.glyph(static_cast<unsigned>(32 + i), g)) continue;
        Glyph& out = a.glyphs[i];
        out.left = g.left;
        out.top = g.top;
        out.width = g.width;
        out.height = g.height;
        out.advance = g.advance;
        bitmaps[static_cast<std::size_t>(i)] = g.pixels;
        // With x at 1000, a glyph 30 wide would need 1031 columns, so it starts a new shelf below
        // the tallest glyph of this one.
        if (x + out.width + kPad > kWidth) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        at[static_cast<std::size_t>(i)] = {x, y};
        x += out.width + kPad;
        shelf = std::max(shelf, out.height);
    }
    int height = 16;
    while (height < y + shelf + kPad) height *= 2;
    std::vector<unsigned char> pixelsOut(static_cast<std::size_t>(kWidth * height), 0);
    for (int i = 0; i < 95; ++i) {
        Glyph& gl = a.glyphs[i];
        const auto [gx, gy] = at[static_cast<std::size_t>(i)];
        for (int r = 0; r < gl.height; ++r)
            std::copy_n(bitmaps[static_cast<std::size_t>(i)].begin() + r * gl.width, gl.width,
                        pixelsOut.begin() + (gy + r) * kWidth + gx);
        gl.u0 = static_cast<float>(gx) / kWidth;
        gl.v0 = static_cast<float>(gy) / static_cast<float>(height);
        gl.u1 = static_cast<float>(gx + gl.width) / kWidth;
        gl.v1 = static_cast<float>(gy + gl.height) / static_cast<float>(height);
    }
    // Copied after the loop above so that the fallback has the texture coordinates of '?' too.
    a.glyphs[95] = a.glyphs['?' - 32];
    // A build leaves its texture bound, so a caller must not count on an earlier binding surviving
    // layout.
    glGenTextures(1, &a.texture);
    glBindTexture(GL_TEXTURE_2D, a.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kWidth, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixelsOut.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return a;
}

// The cast keeps bytes above 127 from turning into negative indices. Text is read byte by byte, so
// a two-byte UTF-8 letter shows as two '?'.
const TextRenderer::Glyph& TextRenderer::glyph(const Atlas& a, char c) const {
    const auto u = static_cast<unsigned char>(c);
    return u >= 32 && u < 127 ? a.glyphs[u - 32] : a.glyphs[95];
}

// Quads are appended to `out`, which is not cleared; a return of 0 leaves it untouched.
GLuint TextRenderer::layout(std::string_view text, float fontSize, float scale, const engine::Rect& rect,
                            engine::TextAlign align, std::vector<GlyphQuad>& out, Face face) {
    if (!ready() || text.empty() || fontSize <= 0.0f || scale <= 0.0f) return 0;
    const int pixels = std::clamp(static_cast<int>(std::lround(fontSize * scale)), 4, 200);
    const Atlas& a = atlas(pixels, face);

    // Lines in pixels: break at '\n', wrap at spaces past the rect's width.
    const float maxWidth = rect.size().x * scale;
    struct Line {
        std::string text;
        float width = 0.0f;
    };
    std::vector<Line> lines;
    auto widthOf = [&](std::string_view s) {
        float w = 0.0f;
        for (char c : s) w += glyph(a, c).advance;
        return w;
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view rest = text.substr(start, end - start);
        // At 10 pixels a glyph and 100 wide, "hello big world" is cut at its last space: "hello
        // big" (90) fits and "world" goes round again. When no space leaves a fitting start, the
        // rest goes out whole.
        while (true) {
            if (widthOf(rest) <= maxWidth || maxWidth <= 0.0f) {
                lines.push_back({std::string(rest), widthOf(rest)});
                break;
            }
            std::size_t cut = rest.rfind(' ');
            while (cut != std::string_view::npos && cut > 0 && widthOf(rest.substr(0, cut)) > maxWidth)
                cut = rest.rfind(' ', cut - 1);
            if (cut == std::string_view::npos || cut == 0) {
                lines.push_back({std::string(rest), widthOf(rest)});
                break;
            }
            lines.push_back({std::string(rest.substr(0, cut)), widthOf(rest.substr(0, cut))});
            rest = rest.substr(cut + 1);
        }
        if (end >= text.size()) break;
        start = end + 1;
    }

    using A = engine::TextAlign;
    const int column = (align == A::UpperLeft || align == A::MiddleLeft || align == A::LowerLeft)         ? 0
                       : (align == A::UpperCenter || align == A::MiddleCenter || align == A::LowerCenter) ? 1
                                                                                                          : 2;
    const int row = (align == A::UpperLeft || align == A::UpperCenter || align == A::UpperRight)       ? 0
                    : (align == A::MiddleLeft || align == A::MiddleCenter || align == A::MiddleRight) ? 1
                                                                                                      : 2;
    // Two lines with height 20, ascender 15 and descender -5 make a block of 40. Centred in a rect
    // from 0 to 100, the first baseline is 50 + 20 - 15 = 55, the next 35.
    const float blockHeight = a.lineHeight * static_cast<float>(lines.size() - 1) + a.ascender - a.descender;
    const float top = rect.max.y * scale, bottom = rect.min.y * scale;
    float baseline = row == 0 ? top - a.ascender
                     : row == 1 ? (top + bottom) * 0.5f + blockHeight * 0.5f - a.ascender
                                : bottom + blockHeight - a.ascender;
    for (const Line& line : lines) {
        float pen = column == 0 ? rect.min.x * scale
                    : column == 1 ? (rect.min.x + rect.max.x) * 0.5f * scale - line.width * 0.5f
                                  : rect.max.x * scale - line.width;
        pen = std::round(pen);
        // Only the copy is rounded; `baseline` keeps its fraction, so rounding errors do not add
        // up over the lines.
        const float base = std::round(baseline);
        for (char c : line.text) {
            const Glyph& g = glyph(a, c);
            if (g.width > 0 && g.height > 0) {
                const float x0 = pen + static_cast<float>(g.left), y1 = base + static_cast<float>(g.top);
                const float x1 = x0 + static_cast<float>(g.width), y0 = y1 - static_cast<float>(g.height);
                // y grows upwards but the bitmap's first row is its top, so the lower edge y0
                // takes v1.
                out.push_back({x0 / scale, y0 / scale, x1 / scale, y1 / scale, g.u0, g.v1, g.u1, g.v0});
            }
            pen += g.advance;
        }
        baseline -= a.lineHeight;
    }
    return a.texture;
}

}  // namespace app::window
