#pragma once
// Text for the window: the game's font (see font.h) rasterized into an atlas texture per pixel size
// on first use. Needs a current OpenGL context.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/font.h"
#include "app/window/gl.h"

#include "engine/ui/ui.h"

namespace app::window {

struct GlyphQuad {
    float x0, y0, x1, y1;  // canvas units
    float u0, v0, u1, v1;
};

class TextRenderer {
public:
    // Finds the font; without one, `ready` is false and `problem` says why (texts are then not drawn).
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool ready() const { return fonts_[0].ready(); }
    const std::string& problem() const { return fonts_[0].problem(); }
    const std::string& fontFile() const { return fonts_[0].file(); }

    // Lays out `text` in `rect` (canvas units) at `fontSize` canvas units, for a canvas drawn at
    // `scale` pixels a unit: lines break at '\n' and wrap at spaces to fit the rect's width.
    // Returns the atlas to draw the quads with (0 when nothing can be drawn).
    GLuint layout(std::string_view text, float fontSize, float scale, const engine::Rect& rect, engine::TextAlign align,
                  std::vector<GlyphQuad>& out, Face face = Face::Text);

private:
    struct Glyph {
        int left = 0, top = 0, width = 0, height = 0;
        float advance = 0.0f;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    struct Atlas {
        GLuint texture = 0;
        Glyph glyphs[96];  // ' ' .. '~', and '?' for anything else
        float ascender = 0, descender = 0, lineHeight = 0;
    };
    Atlas& atlas(int pixels, Face face);
    const Glyph& glyph(const Atlas& a, char c) const;

    Font fonts_[2]{Font(Face::Text), Font(Face::Display)};
    std::map<std::pair<int, Face>, std::unique_ptr<Atlas>> atlases_;
};

}  // namespace app::window
