// Internal: the layout walk that printing and measuring share.
//
// A glyph's drawn pixels are found once per call and kept as rectangles of
// glyph-local pixels: each vertical run of non-blank cells in a font column
// becomes the block of drawn columns and rows that show it. At the font's
// own size the blocks are one pixel wide; scaled, every font column shows
// in the drawn columns j with floor(j * width / w) equal to it, which is a
// contiguous range, and likewise for rows. So scaling costs no division per
// pixel, and the same walk gives the advance and the line step.
#ifndef MXFONT_DRAW_TEXT_LAYOUT_H
#define MXFONT_DRAW_TEXT_LAYOUT_H

#include <cstdint>
#include <vector>

#include "font/font.h"

namespace mxfont {

// Drawn pixels [x0, x1) x [y0, y1) relative to the glyph's top-left corner.
struct InkRect {
    int32_t x0, y0, x1, y1;
};

// One glyph placed by the walk: its top-left corner and what it draws.
// right and bottom are the last drawn column and the deepest drawn row.
struct PlacedGlyph {
    int64_t x, y;
    const InkRect* rects;
    uint32_t count;
    int32_t right, bottom;
};

class TextLayout {
public:
    // Glyphs drawn glyph_w x glyph_h pixels; pass the font's own size for
    // unscaled text.
    TextLayout(const SDL_Font* font, int glyph_w, int glyph_h);

    // Walks the text from (x, y) and hands every glyph that draws anything
    // to sink(const PlacedGlyph&), in order.
    template <class Sink>
    void walk(const char* text, int x, int y, Sink&& sink);

private:
    struct GlyphInk {
        uint32_t first = 0, count = 0;  // rects_[first, first + count)
        int32_t right = -1, bottom = -1;
        bool built = false;
    };

    const GlyphInk& ink(unsigned code);
    void build(unsigned code, GlyphInk& ink);

    const SDL_Font* font_;
    bool drawable_;
    std::vector<int32_t> col_start_;  // font column X shows in [col_start_[X], col_start_[X + 1])
    std::vector<int32_t> row_start_;
    std::vector<InkRect> rects_;
    GlyphInk glyphs_[128];
};

template <class Sink>
void TextLayout::walk(const char* text, int x, int y, Sink&& sink) {
    if (!drawable_) return;
    // 64-bit pen: long texts of large glyphs move it beyond int's range.
    int64_t pen_x = x, pen_y = y, advance = 0, line_step = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p == '\n') {
            pen_x = x;
            pen_y += line_step;
            continue;
        }
        if (*p >= 128) continue;  // no glyph: nothing drawn, the pen stays
        const GlyphInk& g = ink(*p);
        if (g.count > 0) {
            sink(PlacedGlyph{pen_x, pen_y, &rects_[g.first], g.count, g.right, g.bottom});
            advance = g.right;
            if (g.bottom > line_step) line_step = g.bottom;
        }
        pen_x += advance;
    }
}

inline const TextLayout::GlyphInk& TextLayout::ink(unsigned code) {
    GlyphInk& g = glyphs_[code];
    if (!g.built) build(code, g);
    return g;
}

}  // namespace mxfont

#endif
