// Internal: a glyph's rows as bit masks of drawn columns, for glyphs of at
// most 32 columns and 64 rows.
//
// With row masks and AVX-512 (F, BW and VL) and BMI2, printing stores a
// whole glyph row with one to four masked vector stores instead of one
// store per pixel. At that level they are made on every call; at the
// others unprepared text is printed from column masks. A prepared font has
// them at every level, and draws them from its pixel offsets.
#ifndef MXFONT_DRAW_ROW_MASKS_H
#define MXFONT_DRAW_ROW_MASKS_H

#include <cstdint>

#include "draw/column_masks.h"

namespace mxfont {

constexpr int32_t kRowMaskColumns = 32;

// Sets rows[y], for y < height, to the drawn columns of row y (bit x set
// when glyph[x][y] != blank; a missing column draws nothing) and returns
// the extent. width <= 32, height <= 64.
using RowMasksFn = GlyphExtent (*)(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank,
                                   uint32_t* rows);

GlyphExtent row_masks_plain(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank, uint32_t* rows);
#if defined(__x86_64__) || defined(__i386__)
// The vector form for glyphs of this height: it comes in one version per
// 16 rows, picked once per call.
RowMasksFn row_masks_avx512_for(int32_t height);
#endif

}  // namespace mxfont

#endif
