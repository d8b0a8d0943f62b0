// Internal: the one place that asks the processor what it runs, and the
// drawing forms picked from that.
//
// Levels rise from the portable C++ forms (none) through SSE2, AVX2 and
// AVX-512 (F, BW and VL, with BMI2 for the row stores). Drawing uses the
// highest level the processor has, capped by the MXFONT_SIMD environment
// variable (none, sse2, avx2 or avx512), which is read once.
#ifndef MXFONT_DRAW_SIMD_LEVEL_H
#define MXFONT_DRAW_SIMD_LEVEL_H

#include <cstdint>

#include "draw/column_masks.h"
#include "draw/row_masks.h"

namespace mxfont {

enum class SimdLevel : uint8_t { none, sse2, avx2, avx512 };
constexpr int kSimdLevels = 4;

// "none", "sse2", "avx2" or "avx512".
const char* simd_level_name(SimdLevel level);
// Whether the processor runs `level`; when it does not, *why says what it lacks.
bool processor_runs(SimdLevel level, const char** why);

// The processor-specific forms of one level.
struct DrawingForms {
    SimdLevel level;
    ColumnMasksFn column_masks;
    // Row masks by glyph height, for printing from row masks with vector
    // stores; null where printing works from column masks.
    RowMasksFn (*row_masks_for)(int32_t height);
};

// The forms drawing uses now.
const DrawingForms& drawing_forms();
// The level drawing starts with: the processor's, capped by MXFONT_SIMD.
SimdLevel default_simd_level();
// Makes drawing use `level`, capped to what the processor runs; returns the
// level now in use. For tests and benchmarks that compare levels.
SimdLevel use_simd_level(SimdLevel level);

}  // namespace mxfont

#endif
