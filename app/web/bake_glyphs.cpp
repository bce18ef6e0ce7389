// bake_glyphs OUT.cpp: writes the browser build's glyph atlas (see baked_glyphs.h) as a C++
// source, rasterized by the desktop's font code at each of the sizes the browser picks from.
// Run at build time; exits 1 with a message when there is no font.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/window/font.h"

namespace {

// Each size is about a third larger than the one before, so the browser never scales a glyph down
// by more than that.
constexpr int kSizes[] = {12, 16, 22, 30, 40, 54, 72, 96};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bake_glyphs OUT.cpp\n";
        return 2;
    }
    // The browser draws every text in the one face baked: the display face, titles and buttons
    // being most of what it shows.
    app::window::Font font(app::window::Face::Display);
    if (!font.ready()) {
        std::cerr << "bake_glyphs: no font to bake: " << font.problem() << '\n';
        return 1;
    }
    std::vector<unsigned char> pixels;
    std::string sizes;
    for (int size : kSizes) {
        const app::window::FontMetrics m = font.setPixelSize(size);
        std::string glyphs;
        app::window::GlyphImage g;
        for (unsigned code = 32; code < 127; ++code) {
            if (!font.glyph(code, g)) g = {};
            char line[160];
            std::snprintf(line, sizeof line, "{%d, %d, %d, %d, %.4ff, %zuu}, ", g.left, g.top, g.width, g.height,
                          static_cast<double>(g.advance), pixels.size());
            glyphs += line;
            pixels.insert(pixels.end(), g.pixels.begin(), g.pixels.end());
        }
        char head[160];
        std::snprintf(head, sizeof head, "    {%d, %.4ff, %.4ff, %.4ff, {", size, static_cast<double>(m.ascender),
                      static_cast<double>(m.descender), static_cast<double>(m.lineHeight));
        sizes += head + glyphs + "}},\n";
    }
    std::ofstream out(argv[1], std::ios::trunc);
    std::string name = font.file();
    name = name.substr(name.find_last_of('/') + 1);
    out << "// Baked from " << name << " by bake_glyphs at build time; do not edit.\n"
        << "#include \"app/web/baked_glyphs.h\"\n\nnamespace app::web {\nnamespace {\n\n"
        << "const BakedSize kSizes[] = {\n" << sizes << "};\n\nconst std::uint8_t kPixels[] = {";
    for (std::size_t i = 0; i < pixels.size(); ++i) out << (i % 32 == 0 ? "\n" : "") << static_cast<int>(pixels[i]) << ',';
    out << "0};\n\n}  // namespace\n\n"
        << "std::span<const BakedSize> bakedSizes() { return kSizes; }\n"
        << "const std::uint8_t* bakedPixels() { return kPixels; }\n"
        << "std::string_view bakedFontName() { return \"" << name << "\"; }\n\n}  // namespace app::web\n";
    out.close();
    if (!out) {
        std::cerr << "bake_glyphs: cannot write " << argv[1] << '\n';
        return 1;
    }
    std::cout << "bake_glyphs: " << name << " at " << std::size(kSizes) << " sizes, " << pixels.size() << " bytes\n";
    return 0;
}
