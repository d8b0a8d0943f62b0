// SDL_prepare_font: every glyph read once into its row masks (or column
// masks, for glyphs too wide for a row mask) and its runs of drawn cells,
// so that drawing a prepared font reads no cell.
#include "draw/prepared_font.h"

#include <memory>
#include <new>
#include <vector>

#include "draw/cell_runs.h"
#include "draw/row_masks.h"
#include "draw/simd_level.h"
#include "font/font_chars.h"
#include "font/glyph_storage.h"
#include "font/sdl_error.h"

namespace mxfont {

void release_prepared(SDL_PreparedFont* prepared) { delete prepared; }

namespace {

std::unique_ptr<PixelOffsets> make_offsets(const SDL_PreparedFont& prepared, ptrdiff_t pitch, int bytes_per_pixel) {
    auto made = std::make_unique<PixelOffsets>();
    made->pitch = pitch, made->bytes_per_pixel = bytes_per_pixel;
    for (int c = 0; c < 128; ++c) {
        for (int k = 0; k < PixelOffsets::kKinds; ++k) made->first[k][c] = static_cast<uint32_t>(made->at[k].size());
        const GlyphInk& ink = prepared.ink[c];
        for (uint32_t y = 0; y < ink.count; ++y)
            for (uint32_t m = prepared.rows[ink.first + y]; m != 0;) {
                // The widest store that the run of drawn pixels from x fills.
                const int x = __builtin_ctz(m);
                const int run = __builtin_ctzll(~static_cast<uint64_t>(m >> x));
                int k = PixelOffsets::kKinds - 1;
                while ((1 << k) > run) --k;
                made->at[k].push_back(static_cast<int32_t>(y * pitch + x * bytes_per_pixel));
                m &= ~(static_cast<uint32_t>((uint64_t{1} << (1 << k)) - 1) << x);
            }
    }
    for (int k = 0; k < PixelOffsets::kKinds; ++k) {
        made->first[k][128] = static_cast<uint32_t>(made->at[k].size());
        made->at[k].shrink_to_fit();
    }
    return made;
}

bool fits(const PixelOffsets* kept, ptrdiff_t pitch, int bytes_per_pixel) {
    return kept != nullptr && kept->pitch == pitch && kept->bytes_per_pixel == bytes_per_pixel;
}

}  // namespace

OffsetsInUse pixel_offsets(const SDL_PreparedFont& prepared, ptrdiff_t pitch, int bytes_per_pixel) {
    OffsetsInUse use;
    for (const auto& slot : prepared.offsets) {
        use.offsets = slot.load(std::memory_order_acquire);
        if (fits(use.offsets, pitch, bytes_per_pixel)) return use;
    }
    std::unique_ptr<PixelOffsets> made = make_offsets(prepared, pitch, bytes_per_pixel);
    // Into the first free slot; a print that filled it first with the same
    // layout wins, and these offsets go.
    for (auto& slot : prepared.offsets) {
        const PixelOffsets* expected = nullptr;
        if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
            use.offsets = made.release();
            return use;
        }
        if (fits(expected, pitch, bytes_per_pixel)) {
            use.offsets = expected;
            return use;
        }
    }
    use.own = std::move(made);
    use.offsets = use.own.get();
    return use;
}

namespace {

std::unique_ptr<SDL_PreparedFont> prepare(const SDL_Font& font) {
    auto p = std::make_unique<SDL_PreparedFont>();
    const int32_t w = font.width, h = font.height, blank = font.blank;
    p->width = w, p->height = h;
    const DrawingForms& forms = drawing_forms();
    // A record whose glyph tables are only partly there (made by hand) draws
    // nothing for a missing glyph, as printing an unprepared font does: it is
    // read as a glyph whose columns are all missing.
    const std::vector<int32_t*> no_columns(static_cast<size_t>(w), nullptr);
    int32_t* const* glyphs[128];
    for (int c = 0; c < 128; ++c) glyphs[c] = font.glyphs[c] != nullptr ? font.glyphs[c] : no_columns.data();
    // Each glyph's cells are read once into column masks, which give its
    // runs and, for glyphs too wide for row masks, its prepared form; glyphs
    // taller than a mask give their runs from the cells.
    const bool by_rows = h <= 64 && w <= kRowMaskColumns;
    p->form = h > 64 ? InkForm::rects : by_rows ? InkForm::rows : InkForm::columns;
    const RowMasksFn row_masks = forms.row_masks_for ? forms.row_masks_for(h) : row_masks_plain;
    std::vector<uint64_t> masks(h <= 64 ? static_cast<size_t>(w) : 0);
    for (int c = 0; c < 128; ++c) {
        p->run_first[c] = static_cast<uint32_t>(p->runs.size());
        if (h > 64) {
            for (int32_t x = 0; x < w; ++x)
                if (glyphs[c][x] != nullptr)
                    for_each_run(glyphs[c][x], h, blank, forms.column_masks,
                                 [&](int32_t b, int32_t e) { p->runs.push_back(ColumnRun{x, b, e}); });
            continue;
        }
        const GlyphExtent extent = forms.column_masks(glyphs[c], w, h, blank, masks.data());
        for (int32_t x = 0; x < w; ++x)
            for_each_run_in_mask(masks[static_cast<size_t>(x)],
                                 [&](int32_t b, int32_t e) { p->runs.push_back(ColumnRun{x, b, e}); });
        if (by_rows) {
            const uint32_t first = static_cast<uint32_t>(p->rows.size());
            p->rows.resize(first + static_cast<size_t>(h));
            p->ink[c] = ink_of(row_masks(glyphs[c], w, h, blank, p->rows.data() + first), first, true);
            p->rows.resize(first + p->ink[c].count);
        } else {
            p->ink[c] = ink_of(extent, static_cast<uint32_t>(p->columns.size()), false);
            p->columns.insert(p->columns.end(), masks.begin(), masks.begin() + p->ink[c].count);
        }
    }
    p->run_first[128] = static_cast<uint32_t>(p->runs.size());
    p->rows.shrink_to_fit(), p->columns.shrink_to_fit(), p->runs.shrink_to_fit();
    if (font.chars != nullptr && font.chars->count > 0 && font.chars->width == w && font.chars->height == h && h <= 64) {
        p->chars.reset(new std::atomic<const CharInk*>[font.chars->count]);
        for (size_t i = 0; i < font.chars->count; ++i) p->chars[i].store(nullptr, std::memory_order_relaxed);
        p->char_count = font.chars->count;
    }
    return p;
}

}  // namespace

}  // namespace mxfont

void SDL_prepare_font(SDL_Font* font) {
    if (font == nullptr) {
        mxfont::report_error("SDL_prepare_font: no font");
        return;
    }
    mxfont::release_prepared(font->prepared);
    font->prepared = nullptr;
    bool any_glyph = false;
    for (int32_t** glyph : font->glyphs) any_glyph |= glyph != nullptr;
    if (!any_glyph || font->width <= 0 || font->height <= 0) return;  // nothing to draw
    try {
        font->prepared = mxfont::prepare(*font).release();
    } catch (const std::bad_alloc&) {
        mxfont::report_error("SDL_prepare_font: out of memory");
    }
}
