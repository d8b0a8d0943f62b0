#include "draw/text_layout.h"

#include "draw/cell_runs.h"

namespace mxfont {

namespace {

// starts[X] = ceil(X * drawn / cells) for X = 0..cells: the first drawn
// index whose floor(index * cells / drawn) is X.
std::vector<int32_t> span_starts(int32_t cells, int32_t drawn) {
    std::vector<int32_t> starts(static_cast<size_t>(cells) + 1);
    for (int32_t i = 0; i <= cells; ++i)
        starts[static_cast<size_t>(i)] =
            cells == drawn ? i
                           : static_cast<int32_t>((static_cast<int64_t>(i) * drawn + cells - 1) / cells);
    return starts;
}

}  // namespace

TextLayout::TextLayout(const SDL_Font* font, int glyph_w, int glyph_h)
    : font_(font), drawable_(font->width > 0 && font->height > 0 && glyph_w > 0 && glyph_h > 0) {
    if (!drawable_) return;
    col_start_ = span_starts(font->width, glyph_w);
    row_start_ = span_starts(font->height, glyph_h);
}

void TextLayout::build(unsigned code, GlyphInk& g) {
    g.built = true;
    g.first = static_cast<uint32_t>(rects_.size());
    int32_t** glyph = font_->glyphs[code];
    if (glyph == nullptr) return;
    const int32_t* rows = row_start_.data();
    for (int32_t x = 0; x < font_->width; ++x) {
        const int32_t x0 = col_start_[static_cast<size_t>(x)], x1 = col_start_[static_cast<size_t>(x) + 1];
        if (x0 == x1 || glyph[x] == nullptr) continue;  // this column is never shown
        for_each_run(glyph[x], font_->height, font_->blank, [&](int32_t y_begin, int32_t y_end) {
            const int32_t y0 = rows[y_begin], y1 = rows[y_end];
            if (y0 == y1) return;  // only rows that are never shown
            rects_.push_back(InkRect{x0, y0, x1, y1});
            g.right = x1 - 1;
            if (y1 - 1 > g.bottom) g.bottom = y1 - 1;
        });
    }
    g.count = static_cast<uint32_t>(rects_.size()) - g.first;
}

}  // namespace mxfont
