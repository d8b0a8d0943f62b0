// Internal: a glyph's columns as bit masks of drawn rows (heights <= 64).
//
// This is the per-call cost of every glyph a text uses, so it comes in
// three forms: plain C++, SSE2 (every x86-64) and AVX2 (chosen at run time
// when the processor has it). All give the same masks.
#ifndef MXFONT_DRAW_COLUMN_MASKS_H
#define MXFONT_DRAW_COLUMN_MASKS_H

#include <cstdint>

namespace mxfont {

// Sets masks[x], for x < width, to the drawn rows of column x (bit y set
// when glyph[x][y] != blank; 0 for a missing column). height <= 64.
using ColumnMasksFn = void (*)(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank,
                               uint64_t* masks);

void column_masks_plain(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank, uint64_t* masks);
#if defined(__x86_64__) || defined(__i386__)
void column_masks_sse2(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank, uint64_t* masks);
void column_masks_avx2(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank, uint64_t* masks);
#endif

// The fastest form this processor runs.
ColumnMasksFn best_column_masks();

}  // namespace mxfont

#endif
