#include "draw/glyph_masks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace mxfont {

namespace {

// Adds column x's mask to the extent without a branch: columns of thin
// glyphs alternate between empty and drawn too irregularly to predict.
inline void add_column(GlyphExtent& extent, int32_t x, uint64_t mask) {
    extent.rows |= mask;
    extent.right = mask != 0 ? x : extent.right;
}

}  // namespace

GlyphExtent column_masks_plain(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank,
                               uint64_t* masks) {
    GlyphExtent extent{0, -1};
    for (int32_t x = 0; x < width; ++x) {
        uint64_t mask = 0;
        if (const int32_t* cells = glyph[x])
            for (int32_t i = 0; i < height; ++i) mask |= static_cast<uint64_t>(cells[i] != blank) << i;
        masks[x] = mask;
        add_column(extent, x, mask);
    }
    return extent;
}

#if defined(__x86_64__) || defined(__i386__)

// Columns are compared a block of cells at a time. Here a last part
// shorter than a block is compared as the block that ends the column, which
// overlaps cells already compared and gives the same bits for them, so no
// cell past the column is ever read. The AVX2 form below loads its last
// block under a mask instead.

namespace {

inline uint64_t below(int32_t bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

}  // namespace

__attribute__((target("sse2"))) GlyphExtent column_masks_sse2(int32_t* const* glyph, int32_t width,
                                                               int32_t height, int32_t blank, uint64_t* masks) {
    if (height < 4) return column_masks_plain(glyph, width, height, blank, masks);
    const __m128i b = _mm_set1_epi32(blank);
    auto equal4 = [&](const int32_t* cells, int32_t i) {  // bit i + k set where cell i + k is blank
        const __m128i e = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)), b);
        return static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(e))) << i;
    };
    GlyphExtent extent{0, -1};
    for (int32_t x = 0; x < width; ++x) {
        uint64_t mask = 0;
        if (const int32_t* cells = glyph[x]) {
            uint64_t equal = 0;
            int32_t i = 0;
            for (; i + 4 <= height; i += 4) equal |= equal4(cells, i);
            if (i < height) equal |= equal4(cells, height - 4);
            mask = ~equal & below(height);
        }
        masks[x] = mask;
        add_column(extent, x, mask);
    }
    return extent;
}

namespace {

// 8 cells at a time; the number of blocks per column is fixed at compile
// time, so each column is straight-line code. The compares of four blocks
// are packed into one byte mask of 32 rows, one movemask per 32 rows. The
// last block is loaded under a mask of the rows left, which reads no cell
// past the column; its empty lanes fall outside `rows`.
template <int Blocks>
__attribute__((target("avx2"))) GlyphExtent avx2_blocks(int32_t* const* glyph, int32_t width, int32_t height,
                                                        int32_t blank, uint64_t* masks) {
    const __m256i b = _mm256_set1_epi32(blank);
    const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(height - 8 * (Blocks - 1)),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    // The packs interleave the blocks by 128-bit lane; this puts each
    // block's 8 bytes back together, in row order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const uint64_t rows = below(height);
    GlyphExtent extent{0, -1};
    for (int32_t x = 0; x < width; ++x) {
        uint64_t mask = 0;
        if (const int32_t* cells = glyph[x]) {
            uint64_t equal = 0;
            for (int group = 0; group < (Blocks + 3) / 4; ++group) {
                __m256i e[4];
                for (int k = 0; k < 4; ++k) {
                    const int block = 4 * group + k;
                    const int32_t* at = cells + 8 * block;
                    e[k] = block >= Blocks ? _mm256_setzero_si256()
                           : block + 1 < Blocks
                               ? _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), b)
                               : _mm256_cmpeq_epi32(_mm256_maskload_epi32(at, tail), b);
                }
                const __m256i bytes = _mm256_permutevar8x32_epi32(
                    _mm256_packs_epi16(_mm256_packs_epi32(e[0], e[1]), _mm256_packs_epi32(e[2], e[3])), order);
                equal |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(bytes))) << (32 * group);
            }
            mask = ~equal & rows;
        }
        masks[x] = mask;
        add_column(extent, x, mask);
    }
    return extent;
}

}  // namespace

__attribute__((target("avx2"))) GlyphExtent column_masks_avx2(int32_t* const* glyph, int32_t width,
                                                               int32_t height, int32_t blank, uint64_t* masks) {
    switch ((height + 7) / 8) {
    case 1: return avx2_blocks<1>(glyph, width, height, blank, masks);
    case 2: return avx2_blocks<2>(glyph, width, height, blank, masks);
    case 3: return avx2_blocks<3>(glyph, width, height, blank, masks);
    case 4: return avx2_blocks<4>(glyph, width, height, blank, masks);
    case 5: return avx2_blocks<5>(glyph, width, height, blank, masks);
    case 6: return avx2_blocks<6>(glyph, width, height, blank, masks);
    case 7: return avx2_blocks<7>(glyph, width, height, blank, masks);
    default: return avx2_blocks<8>(glyph, width, height, blank, masks);
    }
}

#endif

GlyphExtent row_masks_plain(int32_t* const* glyph, int32_t width, int32_t height, int32_t blank, uint32_t* rows) {
    for (int32_t y = 0; y < height; ++y) rows[y] = 0;
    for (int32_t x = 0; x < width; ++x)
        if (const int32_t* cells = glyph[x])
            for (int32_t y = 0; y < height; ++y) rows[y] |= static_cast<uint32_t>(cells[y] != blank) << x;
    GlyphExtent extent{0, -1};
    uint32_t columns = 0;
    for (int32_t y = 0; y < height; ++y) {
        extent.rows |= static_cast<uint64_t>(rows[y] != 0) << y;
        columns |= rows[y];
    }
    if (columns != 0) extent.right = 31 - __builtin_clz(columns);
    return extent;
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

inline uint32_t below32(int32_t bits) { return bits >= 32 ? ~uint32_t{0} : (uint32_t{1} << bits) - 1; }

// acc with `bit` set in the lanes of the 16 cells that differ from b. The
// last block of a column is loaded under the mask of the rows left, which
// reads no cell past the column.
template <bool Last>
__attribute__((target("avx512f,avx512bw,avx512vl"))) inline __m512i add_block(__m512i acc, const int32_t* cells,
                                                                              __m512i b, __mmask16 tail,
                                                                              __m512i bit) {
    const __mmask16 drawn = Last ? _mm512_mask_cmpneq_epi32_mask(tail, _mm512_maskz_loadu_epi32(tail, cells), b)
                                 : _mm512_cmpneq_epi32_mask(_mm512_loadu_si512(cells), b);
    return _mm512_mask_or_epi32(acc, drawn, acc, bit);
}

// Each column is compared 16 rows at a time, as for column masks; the
// compare then sets the column's bit in each of 16 row masks at once. The
// accumulators are named, not an array, which keeps each in a register.
template <int Blocks>
__attribute__((target("avx512f,avx512bw,avx512vl"))) GlyphExtent avx512_rows(int32_t* const* glyph, int32_t width,
                                                                             int32_t height, int32_t blank,
                                                                             uint32_t* rows) {
    const __m512i b = _mm512_set1_epi32(blank);
    const __mmask16 tail = static_cast<__mmask16>(below32(height - 16 * (Blocks - 1)));
    __m512i acc0 = _mm512_setzero_si512(), acc1 = acc0, acc2 = acc0, acc3 = acc0;
    __m512i bit = _mm512_set1_epi32(1);
    for (int32_t x = 0; x < width; ++x) {
        if (const int32_t* cells = glyph[x]) {
            acc0 = add_block<Blocks == 1>(acc0, cells, b, tail, bit);
            if constexpr (Blocks > 1) acc1 = add_block<Blocks == 2>(acc1, cells + 16, b, tail, bit);
            if constexpr (Blocks > 2) acc2 = add_block<Blocks == 3>(acc2, cells + 32, b, tail, bit);
            if constexpr (Blocks > 3) acc3 = add_block<Blocks == 4>(acc3, cells + 48, b, tail, bit);
        }
        bit = _mm512_add_epi32(bit, bit);  // the next column's bit
    }
    const __m512i acc[4] = {acc0, acc1, acc2, acc3};
    GlyphExtent extent{0, -1};
    __m512i columns = acc0;
    for (int k = 0; k < Blocks; ++k) {
        _mm512_mask_storeu_epi32(rows + 16 * k, k + 1 < Blocks ? 0xFFFF : tail, acc[k]);
        extent.rows |= static_cast<uint64_t>(_mm512_test_epi32_mask(acc[k], acc[k])) << (16 * k);
        columns = _mm512_or_si512(columns, acc[k]);
    }
    // OR of the 16 lanes: the columns drawn in any row.
    __m256i half = _mm256_or_si256(_mm512_maskz_extracti64x4_epi64(0xFF, columns, 0),
                                   _mm512_maskz_extracti64x4_epi64(0xFF, columns, 1));
    __m128i quarter = _mm_or_si128(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
    quarter = _mm_or_si128(quarter, _mm_shuffle_epi32(quarter, 0x4E));
    quarter = _mm_or_si128(quarter, _mm_shuffle_epi32(quarter, 0xB1));
    const uint32_t drawn_columns = static_cast<uint32_t>(_mm_cvtsi128_si32(quarter));
    if (drawn_columns != 0) extent.right = 31 - __builtin_clz(drawn_columns);
    return extent;
}

}  // namespace

RowMasksFn row_masks_avx512_for(int32_t height) {
    switch ((height + 15) / 16) {
    case 1: return avx512_rows<1>;
    case 2: return avx512_rows<2>;
    case 3: return avx512_rows<3>;
    default: return avx512_rows<4>;
    }
}

#endif

}  // namespace mxfont
