#include "glyph_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

namespace mxfont {

struct FontSource::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

FontSource::FontSource() : h_(new Handles) {}

FontSource::~FontSource() {
    if (h_->face != nullptr) FT_Done_Face(h_->face);
    if (h_->library != nullptr) FT_Done_FreeType(h_->library);
    delete h_;
}

bool FontSource::open(const char* path, std::string& error) {
    if (FT_Init_FreeType(&h_->library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    FT_Error e = FT_New_Face(h_->library, path, 0, &h_->face);
    if (e == FT_Err_Cannot_Open_Resource) {
        error = std::string("cannot open '") + path + "'";
        return false;
    }
    if (e != 0) {
        error = std::string("'") + path + "' is not a font that FreeType can read";
        return false;
    }
    if (!FT_IS_SCALABLE(h_->face) && h_->face->num_fixed_sizes == 0) {
        error = std::string("'") + path + "' has neither outlines nor bitmap strikes";
        return false;
    }
    return true;
}

bool FontSource::scalable() const { return FT_IS_SCALABLE(h_->face); }

std::vector<int> FontSource::strike_sizes() const {
    std::vector<int> sizes;
    for (int i = 0; i < h_->face->num_fixed_sizes; ++i) sizes.push_back(h_->face->available_sizes[i].height);
    return sizes;
}

namespace {

void measure_ink(MonoGlyph& g) {
    int x0 = g.width, y0 = g.rows, x1 = -1, y1 = -1;
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.drawn(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return;
    g.ink_x = x0, g.ink_y = y0, g.ink_w = x1 - x0 + 1, g.ink_h = y1 - y0 + 1;
}

// Unpacks FreeType's 1-bit (or, for some bitmap fonts, 8-bit) bitmap. A
// bitmap without pixel data (a broken bitmap font can give one) has no ink.
bool copy_bitmap(const FT_Bitmap& bitmap, MonoGlyph& g) {
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.ink.assign(static_cast<size_t>(g.width) * g.rows, 0);
    if (bitmap.buffer == nullptr) return true;
    // The pitch leads from a row to the one below; negative, rows are stored bottom up.
    const ptrdiff_t pitch = bitmap.pitch;
    const unsigned char* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer - pitch * (g.rows - 1);
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = top + y * pitch;
        for (int x = 0; x < g.width; ++x) {
            bool on;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) on = (row[x >> 3] >> (7 - (x & 7))) & 1;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) on = row[x] >= 128;
            else return false;
            g.ink[static_cast<size_t>(y) * g.width + x] = on;
        }
    }
    measure_ink(g);
    return true;
}

}  // namespace

bool FontSource::load(int size_px, GlyphSet& out, std::string& error) {
    FT_Face face = h_->face;
    out = GlyphSet{};
    out.name = std::string(face->family_name ? face->family_name : "?") + " " +
               (face->style_name ? face->style_name : "");
    if (scalable()) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size_px)) != 0) {
            error = "cannot set the pixel size " + std::to_string(size_px);
            return false;
        }
        out.size_px = size_px;
    } else {
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (std::abs(face->available_sizes[i].height - size_px) <
                std::abs(face->available_sizes[best].height - size_px))
                best = i;
        if (FT_Select_Size(face, best) != 0) {
            error = "cannot select the bitmap strike";
            return false;
        }
        out.size_px = face->available_sizes[best].height;
    }
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (index == 0) {
            error = "the font has no glyph for code " + std::to_string(code) + " ('" +
                    static_cast<char>(code) + "')";
            return false;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
            error = "FreeType cannot render code " + std::to_string(code);
            return false;
        }
        MonoGlyph g;
        g.code = code;
        g.top = face->glyph->bitmap_top;
        g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        if (!copy_bitmap(face->glyph->bitmap, g)) {
            error = "FreeType gave an unexpected bitmap for code " + std::to_string(code);
            return false;
        }
        out.glyphs.push_back(std::move(g));
    }
    return true;
}

}  // namespace mxfont
