// Internal: a font's glyphs read once into the forms drawing uses, kept
// with the font by SDL_prepare_font.
#ifndef MXFONT_DRAW_PREPARED_FONT_H
#define MXFONT_DRAW_PREPARED_FONT_H

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "draw/column_masks.h"
#include "font/font.h"

namespace mxfont {

// The forms a glyph's drawn pixels take (see PlacedGlyph).
enum class InkForm : uint8_t { columns, rows, rects };

// What one glyph draws in one form: entries [first, first + count) of that
// form, and its first and last drawn row and last drawn column (right -1:
// it draws nothing).
struct GlyphInk {
    uint32_t first, count;
    int32_t top, right, bottom;
};

// The ink of a glyph whose masks start at `first`, from their extent: as
// many column masks as reach its last drawn column, or (by_rows) as many
// row masks as reach its deepest drawn row; masks past those are empty.
inline GlyphInk ink_of(const GlyphExtent& e, uint32_t first, bool by_rows) {
    GlyphInk g{first, 0, 0, -1, -1};
    if (e.rows == 0 || e.right < 0) return g;
    g.right = e.right;
    g.top = __builtin_ctzll(e.rows);
    g.bottom = 63 - __builtin_clzll(e.rows);
    g.count = static_cast<uint32_t>(by_rows ? g.bottom + 1 : g.right + 1);
    return g;
}

// A glyph beyond code 127 read into column masks, once, on the first print
// that draws it.
struct CharInk {
    GlyphInk ink;  // first 0: its masks are `columns`
    std::vector<uint64_t> columns;
};

// Cells [y0, y1) of column x are drawn.
struct ColumnRun {
    int32_t x, y0, y1;
};

// The drawn pixels of every glyph as byte offsets from the glyph's
// top-left pixel, for surfaces of one pitch and pixel size: drawing a
// glyph is then the least work there is, a store per offset, in address
// order. Adjacent pixels of a row go into one store of 1, 2, 4 or 8 pixels
// (kind 0 to 3), which halves the stores of a font like the demo's;
// glyph c's stores of kind k are at[k][first[k][c] .. first[k][c + 1]).
struct PixelOffsets {
    static constexpr int kKinds = 4;
    ptrdiff_t pitch;
    int bytes_per_pixel;
    std::vector<int32_t> at[kKinds];
    uint32_t first[kKinds][129];
};

// Offsets that a print uses: kept by the prepared font, or made for this
// print alone (`own`) when the font keeps as many layouts as it may.
struct OffsetsInUse {
    const PixelOffsets* offsets = nullptr;
    std::unique_ptr<const PixelOffsets> own;
};

// The offsets for the surface layout, from the prepared font's row masks
// (which it must have): made on the first print on each layout and kept
// for up to kKeptLayouts layouts, past which each print makes its own.
OffsetsInUse pixel_offsets(const SDL_PreparedFont& prepared, ptrdiff_t pitch, int bytes_per_pixel);

}  // namespace mxfont

struct SDL_PreparedFont {
    int32_t width, height;  // of the font when it was prepared
    // The form of glyphs drawn at the font's own size, which ink[] is of:
    //   rows:    glyphs of at most 32 x 64 cells, one mask of drawn columns
    //            per row, in `rows`;
    //   columns: wider glyphs of at most 64 rows, one mask of drawn rows per
    //            column, in `columns`;
    //   rects:   taller glyphs, which are drawn from their runs.
    mxfont::InkForm form = mxfont::InkForm::rects;
    mxfont::GlyphInk ink[128];
    std::vector<uint32_t> rows;
    std::vector<uint64_t> columns;
    // The vertical runs of drawn cells, for scaled and tall glyphs: those
    // of glyph c are runs[run_first[c] .. run_first[c + 1]).
    std::vector<mxfont::ColumnRun> runs;
    uint32_t run_first[129] = {};
    // The row masks' pixels as offsets for the first surface layouts drawn
    // on. A slot, once set, keeps its offsets until the prepared form goes,
    // so a print (from any thread) that finds them uses them without a
    // count or a lock.
    static constexpr int kKeptLayouts = 4;
    mutable std::atomic<const mxfont::PixelOffsets*> offsets[kKeptLayouts] = {};
    // The glyphs beyond code 127, prepared lazily: one slot per glyph the
    // font held when prepared (glyphs of at most 64 rows), set by the first
    // print that draws it (from any thread: the first to set a slot wins)
    // and kept until the prepared form goes. Only glyphs drawn take memory
    // beyond the slots.
    size_t char_count = 0;
    std::unique_ptr<std::atomic<const mxfont::CharInk*>[]> chars;

    SDL_PreparedFont() = default;
    SDL_PreparedFont(const SDL_PreparedFont&) = delete;
    SDL_PreparedFont& operator=(const SDL_PreparedFont&) = delete;
    ~SDL_PreparedFont() {
        for (auto& kept : offsets) delete kept.load();
        for (size_t i = 0; i < char_count; ++i) delete chars[i].load();
    }
};

#endif
