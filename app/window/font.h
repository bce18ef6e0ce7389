#pragma once
// The font the text is drawn in, rasterized one glyph at a time at a pixel size: on the desktop
// FreeType renders the sans-serif font fontconfig finds; in the browser the glyphs come from an
// atlas baked at build time from that same font (app/web/bake_glyphs.cpp).
#include <memory>
#include <string>
#include <vector>

namespace app::window {

struct GlyphImage {
    int left = 0, top = 0;  // pixels from the pen to the bitmap's left edge, and up to its top
    int width = 0, height = 0;
    float advance = 0.0f;                // pixels to the next pen position
    std::vector<unsigned char> pixels;  // width x height coverage bytes, top row first
};

struct FontMetrics {
    float ascender = 0.0f, descender = 0.0f, lineHeight = 0.0f;  // pixels; the descender is negative
};

// The game's two faces: a condensed bold one for titles and buttons, and a plain one for the words
// in between.
enum class Face { Text, Display };

class Font {
public:
    // Finds the face; without one, `ready` is false and `problem` says why. The browser has one
    // baked face and draws both with it.
    explicit Font(Face face = Face::Text);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool ready() const;
    const std::string& problem() const { return problem_; }
    const std::string& file() const { return file_; }

    // Sets the size the next glyphs are rasterized at and returns its line metrics.
    FontMetrics setPixelSize(int pixels);
    // The glyph of character `code` at the size last set; false when the font cannot make it.
    bool glyph(unsigned code, GlyphImage& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string file_;
    std::string problem_;
};

}  // namespace app::window
