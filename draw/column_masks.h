// Internal: a glyph's columns as bit masks of drawn rows (heights <= 64).
//
// This is the per-call cost of every glyph a text uses, so it comes in
// three forms: plain C++, SSE2 and AVX2, for the levels of simd_level.h,
// which picks among them (AVX-512 reads cells with the AVX2 form: its own
// was no faster). All give the same masks.
#ifndef MXFONT_DRAW_COLUMN_MASKS_H
#define MXFONT_DRAW_COLUMN_MASKS_H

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
// extent. height <= 64.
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

}  // namespace mxfont

#endif
