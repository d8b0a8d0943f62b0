#include "draw/text_layout.h"

#include <algorithm>
#include <cstring>

#include "draw/cell_runs.h"
#include "draw/column_masks.h"
#include "draw/simd_level.h"

namespace mxfont {

namespace {

// starts[X] = ceil(X * drawn / cells) for X = 0..cells: the first drawn
// index whose floor(index * cells / drawn) is X.
void span_starts(int32_t cells, int32_t drawn, int32_t* starts) {
    for (int32_t i = 0; i <= cells; ++i)
        starts[i] = cells == drawn ? i : static_cast<int32_t>((static_cast<int64_t>(i) * drawn + cells - 1) / cells);
}

}  // namespace

namespace {

// The prepared form when it was made at the font's present size: a size
// changed by hand since then would not match its masks.
const SDL_PreparedFont* prepared_as_is(const SDL_Font* font) {
    const SDL_PreparedFont* p = font->prepared;
    return p != nullptr && p->width == font->width && p->height == font->height ? p : nullptr;
}

InkForm form_for(const SDL_Font* font, int glyph_w, int glyph_h, bool want_rows, const DrawingForms& forms) {
    if (glyph_w != font->width || glyph_h != font->height || font->height > 64) return InkForm::rects;
    if (const SDL_PreparedFont* p = prepared_as_is(font)) return p->form;
    const bool vector_rows = want_rows && forms.row_masks_for != nullptr;
    return vector_rows && font->width <= kRowMaskColumns ? InkForm::rows : InkForm::columns;
}

}  // namespace

TextLayout::TextLayout(const SDL_Font* font, int glyph_w, int glyph_h, bool want_rows)
    : TextLayout(font, glyph_w, glyph_h, want_rows, drawing_forms()) {}

TextLayout::TextLayout(const SDL_Font* font, int glyph_w, int glyph_h, bool want_rows, const DrawingForms& forms)
    : font_(font),
      prepared_(prepared_as_is(font)),
      drawable_(font->width > 0 && font->height > 0 && glyph_w > 0 && glyph_h > 0),
      form_(form_for(font, glyph_w, glyph_h, want_rows, forms)) {
    if (!drawable_) return;
    // A prepared font's glyphs at its own size need no table of glyphs built.
    if (prepared_ == nullptr || form_ == InkForm::rects) std::memset(built_, 0, sizeof built_);
    if (form_ == InkForm::rows) {
        if (prepared_ == nullptr) row_masks_fn_ = forms.row_masks_for(font->height);
        return;
    }
    column_masks_fn_ = forms.column_masks;
    if (form_ == InkForm::columns) return;
    span_starts(font->width, glyph_w, col_start_.room(static_cast<size_t>(font->width) + 1));
    span_starts(font->height, glyph_h, row_start_.room(static_cast<size_t>(font->height) + 1));
}

void TextLayout::build_columns(int32_t** glyph, GlyphInk& g) {
    const uint32_t first = static_cast<uint32_t>(columns_.used());
    g = ink_of(column_masks_fn_(glyph, font_->width, font_->height, font_->blank, columns_.room(font_->width)),
               first, false);
    columns_.use(g.count);
}

void TextLayout::build_rows(int32_t** glyph, GlyphInk& g) {
    const uint32_t first = static_cast<uint32_t>(rows_.used());
    g = ink_of(row_masks_fn_(glyph, font_->width, font_->height, font_->blank, rows_.room(font_->height)), first,
               true);
    rows_.use(g.count);
}

void TextLayout::build_rects(unsigned code, int32_t** glyph, GlyphInk& g) {
    g.first = static_cast<uint32_t>(rects_.used());
    const int32_t width = font_->width, height = font_->height;
    const int32_t* rows = row_start_.at(0);
    const int32_t* columns = col_start_.at(0);
    auto emit = [&](int32_t x, int32_t y_begin, int32_t y_end) {
        const int32_t y0 = rows[y_begin], y1 = rows[y_end];
        if (y0 == y1) return;  // only rows that are never shown
        const int32_t x0 = columns[x], x1 = columns[x + 1];
        *rects_.room(1) = InkRect{x0, y0, x1, y1};
        rects_.use(1);
        if (g.bottom < 0 || y0 < g.top) g.top = y0;
        g.right = x1 - 1;
        if (y1 - 1 > g.bottom) g.bottom = y1 - 1;
    };
    auto shown = [&](int32_t x) {  // some drawn column shows font column x
        return columns[x] != columns[x + 1];
    };
    if (prepared_ != nullptr) {
        for (uint32_t i = prepared_->run_first[code]; i < prepared_->run_first[code + 1]; ++i) {
            const ColumnRun& run = prepared_->runs[i];
            if (shown(run.x)) emit(run.x, run.y0, run.y1);
        }
    } else if (height <= 64) {
        // All of the glyph's column masks in one pass, then their runs.
        uint64_t* masks = glyph_masks_.room(static_cast<size_t>(width));
        column_masks_fn_(glyph, width, height, font_->blank, masks);
        for (int32_t x = 0; x < width; ++x)
            if (shown(x))
                for_each_run_in_mask(masks[x], [&](int32_t b, int32_t e) { emit(x, b, e); });
    } else {
        for (int32_t x = 0; x < width; ++x)
            if (shown(x) && glyph[x] != nullptr)
                for_each_run(glyph[x], height, font_->blank, column_masks_fn_, [&](int32_t b, int32_t e) { emit(x, b, e); });
    }
    g.count = static_cast<uint32_t>(rects_.used()) - g.first;
}

}  // namespace mxfont
