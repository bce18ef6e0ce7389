// The desktop's font: the best sans-serif bold font fontconfig knows, rasterized by FreeType.
#include <algorithm>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "app/window/font.h"

namespace app::window {
namespace {

// The file of the font fontconfig finds nearest to the face (DejaVu Sans Condensed Bold for the
// display face, DejaVu Sans Book for the text face); empty when it knows none.
std::string findFont(Face face) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::string file;
    const char* name = face == Face::Display ? "DejaVu Sans Condensed:style=Condensed Bold" : "DejaVu Sans:style=Book";
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    // Both substitutions have to run before the match: they apply the configuration's rules and
    // fill in the defaults the matcher needs.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* path = nullptr;
        // path points into match, so it is copied into the string before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl() {
        // The face goes first: closing the library also frees its faces, and this pointer would
        // then dangle.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Each early return leaves the face null, which is what ready tests and what makes setPixelSize
// return zeros and glyph return false.
Font::Font(Face face) : impl_(std::make_unique<Impl>()) {
    file_ = findFont(face);
    if (file_.empty()) {
        problem_ = "fontconfig found no font";
        return;
    }
    if (FT_Init_FreeType(&impl_->library) != 0) {
        problem_ = "FreeType did not start";
        return;
    }
    if (FT_New_Face(impl_->library, file_.c_str(), 0, &impl_->face) != 0) {
        impl_->face = nullptr;
        problem_ = "FreeType cannot read " + file_;
    }
}

Font::~Font() = default;

bool Font::ready() const { return impl_->face != nullptr; }

FontMetrics Font::setPixelSize(int pixels) {
    FontMetrics m;
    if (!impl_->face) return m;
    FT_Face f = impl_->face;
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixels));
    // FreeType gives these in 64ths of a pixel: 1216 becomes 19.
    m.ascender = static_cast<float>(f->size->metrics.ascender) / 64.0f;
    m.descender = static_cast<float>(f->size->metrics.descender) / 64.0f;
    m.lineHeight = static_cast<float>(f->size->metrics.height) / 64.0f;
    return m;
}

bool Font::glyph(unsigned code, GlyphImage& out) {
    if (!impl_->face || FT_Load_Char(impl_->face, code, FT_LOAD_RENDER) != 0) return false;
    // The slot belongs to the face and is overwritten by the next load, so everything is copied
    // out.
    const FT_GlyphSlot g = impl_->face->glyph;
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.width = static_cast<int>(g->bitmap.width);
    out.height = static_cast<int>(g->bitmap.rows);
    out.advance = static_cast<float>(g->advance.x) / 64.0f;
    out.pixels.resize(static_cast<std::size_t>(out.width * out.height));
    // Source rows are pitch bytes apart, while pixels is packed. With width 5 and pitch 8, row 2
    // is read from byte 16 and written at 10. A glyph without ink, such as a space, has no rows to
    // copy but keeps its advance.
    for (int r = 0; r < out.height; ++r)
        std::copy_n(g->bitmap.buffer + r * g->bitmap.pitch, out.width, out.pixels.begin() + r * out.width);
    return true;
}

}  // namespace app::window
