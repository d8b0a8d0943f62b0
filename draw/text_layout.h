// Internal: the layout walk that printing and measuring share.
//
// Each glyph that a call uses is read once per call into a compact form of
// its drawn pixels:
// - at the font's own size, with glyphs of at most 64 rows, one bit mask of
//   drawn rows per column;
// - otherwise (scaled, or taller glyphs), rectangles of glyph-local pixels:
//   each vertical run of drawn cells in a font column becomes the block of
//   drawn columns and rows that show it. Drawn column j shows font column
//   floor(j * width / w), so every font column shows in a contiguous range
//   of drawn columns, and likewise for rows: scaling costs no division per
//   pixel.
// The same walk gives the advance and the line step.
#ifndef MXFONT_DRAW_TEXT_LAYOUT_H
#define MXFONT_DRAW_TEXT_LAYOUT_H

#include <cstdint>
#include <memory>
#include <vector>

#include "draw/column_masks.h"
#include "font/font.h"

namespace mxfont {

// Drawn pixels [x0, x1) x [y0, y1) relative to the glyph's top-left corner.
struct InkRect {
    int32_t x0, y0, x1, y1;
};

// One glyph placed by the walk: its top-left corner and what it draws,
// either as column masks (columns != nullptr: bit i of columns[j] is the
// pixel (j, i)) or as rectangles. right and bottom are the last drawn
// column and the deepest drawn row.
struct PlacedGlyph {
    int64_t x, y;
    const uint64_t* columns;
    const InkRect* rects;
    uint32_t count;  // columns or rectangles
    int32_t right, bottom;
};

// Calls at(x, y) for every drawn pixel of the glyph that lies inside a
// w x h surface, column by column.
template <class At>
void for_each_visible_pixel(const PlacedGlyph& g, int32_t w, int32_t h, At&& at);

class TextLayout {
public:
    // Glyphs drawn glyph_w x glyph_h pixels; pass the font's own size for
    // unscaled text.
    TextLayout(const SDL_Font* font, int glyph_w, int glyph_h);
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Walks the text from (x, y) and hands every glyph that draws anything
    // to sink(const PlacedGlyph&), in order.
    template <class Sink>
    void walk(const char* text, int x, int y, Sink&& sink);

private:
    struct GlyphInk {
        uint32_t first, count;  // into columns_ or rects_
        int32_t right, bottom;
    };

    const GlyphInk& ink(unsigned code);
    void build_columns(int32_t** glyph, GlyphInk& ink);
    void build_rects(int32_t** glyph, GlyphInk& ink);

    const SDL_Font* font_;
    bool drawable_;
    bool column_masks_;  // glyphs kept as column masks, else as rectangles
    std::vector<int32_t> col_start_;  // font column X shows in [col_start_[X], col_start_[X + 1])
    std::vector<int32_t> row_start_;
    ColumnMasksFn column_masks_fn_ = nullptr;
    // Column masks: the first columns_used_ hold masks. Texts of up to 50
    // distinct glyphs of 20 columns fit the inline room; more go to the heap.
    uint64_t inline_columns_[1024];
    std::unique_ptr<uint64_t[]> heap_columns_;
    uint64_t* columns_ = inline_columns_;
    size_t columns_capacity_ = 1024, columns_used_ = 0;
    std::vector<uint64_t> masks_;  // one glyph's column masks while its rectangles are made
    std::vector<InkRect> rects_;
    bool built_[128] = {};  // glyphs_[c] is set only once built_[c]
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
        if (g.right >= 0) {
            sink(PlacedGlyph{pen_x, pen_y, column_masks_ ? &columns_[g.first] : nullptr,
                             column_masks_ ? nullptr : &rects_[g.first], g.count, g.right, g.bottom});
            advance = g.right;
            if (g.bottom > line_step) line_step = g.bottom;
        }
        pen_x += advance;
    }
}

inline const TextLayout::GlyphInk& TextLayout::ink(unsigned code) {
    GlyphInk& g = glyphs_[code];
    if (!built_[code]) {
        built_[code] = true;
        g = GlyphInk{0, 0, -1, -1};
        int32_t** glyph = font_->glyphs[code];
        if (glyph != nullptr) column_masks_ ? build_columns(glyph, g) : build_rects(glyph, g);
    }
    return g;
}

template <class At>
void for_each_visible_pixel(const PlacedGlyph& g, int32_t w, int32_t h, At&& at) {
    if (g.columns != nullptr) {
        // Rows of the glyph that fall on the surface, as a mask.
        const int64_t lo = g.y < 0 ? -g.y : 0, hi = h - g.y;
        uint64_t rows = 0;
        if (lo < 64 && hi > lo) rows = (hi >= 64 ? ~uint64_t{0} : (uint64_t{1} << hi) - 1) & (~uint64_t{0} << lo);
        for (uint32_t c = 0; c < g.count; ++c) {
            const int64_t x = g.x + c;
            if (x < 0 || x >= w) continue;
            for (uint64_t m = g.columns[c] & rows; m != 0; m &= m - 1)
                at(static_cast<int32_t>(x), static_cast<int32_t>(g.y + __builtin_ctzll(m)));
        }
        return;
    }
    auto limit = [](int64_t v, int32_t top) { return static_cast<int32_t>(v < 0 ? 0 : v > top ? top : v); };
    for (const InkRect* r = g.rects; r != g.rects + g.count; ++r) {
        const int32_t x0 = limit(g.x + r->x0, w), x1 = limit(g.x + r->x1, w);
        const int32_t y0 = limit(g.y + r->y0, h), y1 = limit(g.y + r->y1, h);
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y) at(x, y);
    }
}

}  // namespace mxfont

#endif
