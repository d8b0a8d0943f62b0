#include "draw/column_masks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace mxfont {

namespace {

inline uint64_t plain_mask(const int32_t* cells, int32_t from, int32_t count, int32_t blank) {
    uint64_t mask = 0;
    for (int32_t i = from; i < count; ++i) mask |= static_cast<uint64_t>(cells[i] != blank) << i;
    return mask;
}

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

// The drawn rows: those below `done` that are not blank, then the rest one by one.
inline uint64_t drawn(const int32_t* cells, uint64_t equal, int32_t done, int32_t height, int32_t blank) {
    return (~equal & below(done)) | plain_mask(cells, done, height, blank);
}

}  // namespace

__attribute__((target("sse2"))) void column_masks_sse2(int32_t* const* glyph, int32_t width, int32_t height,
                                                        int32_t blank, uint64_t* masks) {
    const __m128i b = _mm_set1_epi32(blank);
    for (int32_t x = 0; x < width; ++x) {
        const int32_t* cells = glyph[x];
        uint64_t equal = 0;
        int32_t i = 0;
        for (; cells != nullptr && i + 4 <= height; i += 4) equal |= equal4(cells, i, b);
        masks[x] = cells != nullptr ? drawn(cells, equal, i, height, blank) : 0;
    }
}

__attribute__((target("avx2"))) void column_masks_avx2(int32_t* const* glyph, int32_t width, int32_t height,
                                                        int32_t blank, uint64_t* masks) {
    const __m256i b = _mm256_set1_epi32(blank);
    for (int32_t x = 0; x < width; ++x) {
        const int32_t* cells = glyph[x];
        uint64_t equal = 0;
        int32_t i = 0;
        for (; cells != nullptr && i + 8 <= height; i += 8) {
            const __m256i e = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), b);
            equal |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(e)))) << i;
        }
        if (cells != nullptr && i + 4 <= height) equal |= equal4(cells, i, _mm256_castsi256_si128(b)), i += 4;
        masks[x] = cells != nullptr ? drawn(cells, equal, i, height, blank) : 0;
    }
}

ColumnMasksFn best_column_masks() {
    static const ColumnMasksFn best = __builtin_cpu_supports("avx2") ? column_masks_avx2 : column_masks_sse2;
    return best;
}

#else

ColumnMasksFn best_column_masks() { return column_masks_plain; }

#endif

}  // namespace mxfont
