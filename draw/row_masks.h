// Internal: a glyph's rows as bit masks of drawn columns, for glyphs of at
// most 32 columns and 64 rows.
//
// With row masks, printing stores a whole glyph row with one to four masked
// vector stores instead of one store per pixel, and has no loop whose
// length depends on the pixels. It needs AVX-512 (F, BW and VL) and BMI2,
// so it is used only where the processor has them; elsewhere printing
// works from column masks.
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
GlyphExtent row_masks_avx512(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank, uint32_t* rows);
#endif
// The fastest form this processor runs for glyphs of this height (the
// vector form comes in one version per 16 rows).
RowMasksFn best_row_masks(int32_t height);

// Whether printing draws from row masks: by default, when the processor
// runs the vector form. Tests turn it off to check the column path on
// such processors too.
bool row_drawing();
void set_row_drawing(bool on);

}  // namespace mxfont

#endif
