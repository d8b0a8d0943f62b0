// Internal: the kernels that read a glyph's cells into bit masks, which
// the drawing plan's readers name, and what the masks add up to.
//
// Column masks (a mask of drawn rows per column) come in plain C++, SSE2
// and AVX2 kernels; row masks (a mask of drawn columns per row, for glyphs
// of at most 32 columns) in plain C++ and AVX-512 (F, BW and VL) kernels.
// Every kernel of a kind gives the same masks. Runs of drawn cells are read
// off column masks with bit scans.
#ifndef MXFONT_DRAW_GLYPH_MASKS_H
#define MXFONT_DRAW_GLYPH_MASKS_H

#include <cstdint>

namespace mxfont {

// What a glyph's masks add up to: every row drawn in some column, and the
// last column that draws anything (-1 when none does).
struct GlyphExtent {
    uint64_t rows;
    int32_t right;
};

// Sets masks[x], for x < width, to the drawn rows of column x (bit y set
// when glyph[x][y] != blank; 0 for a missing column), and returns their
// extent. height is 1 to 64.
using ColumnMasksFn = GlyphExtent (*)(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank,
                                      uint64_t* masks);

GlyphExtent column_masks_plain(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank,
                               uint64_t* masks);
#if defined(__x86_64__) || defined(__i386__)
GlyphExtent column_masks_sse2(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank,
                              uint64_t* masks);
GlyphExtent column_masks_avx2(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank,
                              uint64_t* masks);
#endif

constexpr int32_t kRowMaskColumns = 32;

// Sets rows[y], for y < height, to the drawn columns of row y (bit x set
// when glyph[x][y] != blank; a missing column draws nothing) and returns
// the extent. width <= 32, height 1 to 64.
using RowMasksFn = GlyphExtent (*)(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank,
                                   uint32_t* rows);

GlyphExtent row_masks_plain(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank, uint32_t* rows);
#if defined(__x86_64__) || defined(__i386__)
// The vector form for glyphs of this height: it comes in one version per
// 16 rows, picked once per call.
RowMasksFn row_masks_avx512_for(int32_t height);
#endif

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

// Calls run(begin, end) for every maximal run [begin, end) of set bits.
template <class Run>
void for_each_run_in_mask(uint64_t mask, Run&& run) {
    while (mask != 0) {
        const int32_t begin = __builtin_ctzll(mask);
        const uint64_t rest = ~(mask >> begin);
        const int32_t end = begin + (rest == 0 ? 64 - begin : __builtin_ctzll(rest));
        run(begin, end);
        mask = end >= 64 ? 0 : mask & (~uint64_t{0} << end);
    }
}

// Calls run(begin, end) for every maximal run [begin, end) of the `count`
// cells that differ from `blank`, in rising order; any count.
template <class Run>
void for_each_run(const int32_t* cells, int32_t count, int32_t blank, ColumnMasksFn masks_of, Run&& run) {
    int32_t open = -1;  // start of a run that reached the end of the last chunk
    for (int32_t base = 0; base < count; base += 64) {
        const int32_t n = count - base < 64 ? count - base : 64;
        int32_t* chunk = const_cast<int32_t*>(cells + base);
        uint64_t mask;
        masks_of(&chunk, 1, n, blank, &mask);
        if (open >= 0 && (mask & 1) == 0) run(open, base), open = -1;
        for_each_run_in_mask(mask, [&](int32_t begin, int32_t end) {
            const int32_t start = open >= 0 ? open : base + begin;  // an open run goes on only at bit 0
            open = -1;
            if (end == n && base + n < count) open = start;
            else run(start, base + end);
        });
    }
}

}  // namespace mxfont

#endif
