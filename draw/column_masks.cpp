/*
 * Compares glyph cells with the blank value and packs the results into one 64-bit word per column.
 * The vector forms gather the cells that equal blank, then invert that word and trim it to the
 * height. Columns too short for one vector load pass down from AVX2 to SSE2 to the plain loop, so
 * the forms agree at every height up to 64. best_column_masks picks the form for the running
 * processor.
 */
#include "draw/column_masks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace mxfont {

namespace {

inline uint64_t plain_mask(const int32_t* cells, int32_t from, int32_t count, int32_t blank) {
    uint64_t mask = 0;
    // The cast widens the bit before the shift, so rows 32 to 63 keep theirs; i must stay below
    // 64.
    for (int32_t i = from; i < count; ++i) mask |= static_cast<uint64_t>(cells[i] != blank) << i;
    return mask;
}

// Shifting a 64-bit value by 64 is undefined, so a full column gets all ones directly; below(5) is
// 0x1F.
inline uint64_t below(int32_t bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

}  // namespace

void column_masks_plain(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank, uint64_t* masks) {
    for (int32_t x = 0; x < width; ++x) masks[x] = glyph[x] != nullptr ? plain_mask(glyph[x], 0, height, blank) : 0;
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Bits i..i+3 set where cells[i..i+3] equal the blank value in b.
inline uint64_t equal4(const int32_t* cells, int32_t i, __m128i b) {
    const __m128i e = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)), b);
    return static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(e))) << i;
}

}  // namespace

// Columns of 4 cells or more are compared 4 at a time; a last part shorter
// than 4 is compared as the 4 cells that end the column, which overlap
// cells already compared and give the same bits for them.
__attribute__((target("sse2"))) void column_masks_sse2(int32_t* const* glyph, int32_t width, int32_t height,
                                                        int32_t blank, uint64_t* masks) {
    // With fewer than 4 cells, the closing load at height - 4 would start before the column.
    if (height < 4) return column_masks_plain(glyph, width, height, blank, masks);
    const __m128i b = _mm_set1_epi32(blank);
    for (int32_t x = 0; x < width; ++x) {
        const int32_t* cells = glyph[x];
        if (cells == nullptr) {
            masks[x] = 0;
            continue;
        }
        uint64_t equal = 0;
        int32_t i = 0;
        for (; i + 4 <= height; i += 4) equal |= equal4(cells, i, b);
        // For height 10 the loop covers rows 0 to 7 and this load rows 6 to 9.
        if (i < height) equal |= equal4(cells, height - 4, b);
        // Inverting also sets the bits past the last row, which below(height) clears.
        masks[x] = ~equal & below(height);
    }
}

// The same with 8 cells at a time.
__attribute__((target("avx2"))) void column_masks_avx2(int32_t* const* glyph, int32_t width, int32_t height,
                                                        int32_t blank, uint64_t* masks) {
    if (height < 8) return column_masks_sse2(glyph, width, height, blank, masks);
    const __m256i b = _mm256_set1_epi32(blank);
    // The lambda is a function of its own, so it needs the target attribute too.
    auto equal8 = [&](const int32_t* cells, int32_t i) __attribute__((target("avx2"))) {
        const __m256i e = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), b);
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(e)))) << i;
    };
    for (int32_t x = 0; x < width; ++x) {
        const int32_t* cells = glyph[x];
        if (cells == nullptr) {
            masks[x] = 0;
            continue;
        }
        uint64_t equal = 0;
        int32_t i = 0;
        for (; i + 8 <= height; i += 8) equal |= equal8(cells, i);
        // For height 13 this reads rows 5 to 12.
        if (i < height) equal |= equal8(cells, height - 8);
        masks[x] = ~equal & below(height);
    }
}

ColumnMasksFn best_column_masks() {
    // The processor is queried on the first call only; later calls reuse the stored pointer.
    static const ColumnMasksFn best = __builtin_cpu_supports("avx2") ? column_masks_avx2 : column_masks_sse2;
    return best;
}

#else

ColumnMasksFn best_column_masks() { return column_masks_plain; }

#endif

}  // namespace mxfont
