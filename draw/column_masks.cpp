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

__attribute__((target("sse2"))) void column_masks_sse2(int32_t* const* glyph, int32_t width, int32_t height,
                                                        int32_t blank, uint64_t* masks) {
    const __m128i b = _mm_set1_epi32(blank);
    for (int32_t x = 0; x < width; ++x) {
        const int32_t* cells = glyph[x];
        if (cells == nullptr) {
            masks[x] = 0;
            continue;
        }
        uint64_t equal = 0;
        int32_t i = 0;
        for (; i + 4 <= height; i += 4) {
            const __m128i e = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)), b);
            equal |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(e))) << i;
        }
        masks[x] = (~equal & below(i)) | plain_mask(cells, i, height, blank);
    }
}

__attribute__((target("avx2"))) void column_masks_avx2(int32_t* const* glyph, int32_t width, int32_t height,
                                                        int32_t blank, uint64_t* masks) {
    const __m256i b = _mm256_set1_epi32(blank);
    for (int32_t x = 0; x < width; ++x) {
        const int32_t* cells = glyph[x];
        if (cells == nullptr) {
            masks[x] = 0;
            continue;
        }
        uint64_t equal = 0;
        int32_t i = 0;
        for (; i + 8 <= height; i += 8) {
            const __m256i e = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), b);
            equal |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(e)))) << i;
        }
        if (i + 4 <= height) {
            const __m128i e = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)),
                                              _mm256_castsi256_si128(b));
            equal |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(e))) << i;
            i += 4;
        }
        masks[x] = (~equal & below(i)) | plain_mask(cells, i, height, blank);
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
