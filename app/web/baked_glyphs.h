#pragma once
// The glyph atlas the browser build draws its text with: the printable ASCII characters of the
// desktop's font, rasterized at a few pixel sizes by bake_glyphs at build time.
#include <cstdint>
#include <span>
#include <string_view>

namespace app::web {

struct BakedGlyph {
    std::int16_t left, top, width, height;  // as app::window::GlyphImage
    float advance;
    std::uint32_t offset;  // of the first of width x height bytes in bakedPixels()
};

struct BakedSize {
    int pixels;
    float ascender, descender, lineHeight;
    BakedGlyph glyphs[95];  // ' ' .. '~'
};

std::span<const BakedSize> bakedSizes();  // in growing size
const std::uint8_t* bakedPixels();
std::string_view bakedFontName();  // the font file's name, without its folder

}  // namespace app::web
