/*
 * Draws a glyph row by row, turning each row's bits into a store mask for a vector filled with the
 * pixel value. store_rows moves to the first drawn row and picks the number of stores per row from
 * the rightmost column; rows_of then loops with that number fixed at compile time. The caller must
 * already know that the processor has the instruction sets named in the target attributes.
 */
#include "draw/row_stores.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace mxfont {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Bits 0, 3, 6, ... 60: where pdep puts 21 pixel bits, one per 3 bytes.
constexpr uint64_t kEveryThird = 0x1249249249249249;

// 64 bytes of 24-bit pixels from byte 0: the pattern repeats every 3
// quadwords.
__attribute__((target("avx512f"))) inline __m512i pixels24(uint32_t pixel) {
    // The top byte is dropped because it would run into the next pixel. For 0x112233, q0 is
    // 0x2233112233112233: two whole pixels and the low two bytes of a third, whose last byte,
    // 0x11, opens q1.
    const uint64_t p = pixel & 0xFFFFFF;
    const uint64_t q0 = p | p << 24 | p << 48;
    const uint64_t q1 = p >> 16 | p << 8 | p << 32 | p << 56;
    const uint64_t q2 = p >> 8 | p << 16 | p << 40;
    return _mm512_set_epi64(static_cast<long long>(q1), static_cast<long long>(q0), static_cast<long long>(q2),
                            static_cast<long long>(q1), static_cast<long long>(q0), static_cast<long long>(q2),
                            static_cast<long long>(q1), static_cast<long long>(q0));
}

// One row of up to 32 pixels takes Stores masked stores of one vector each.
template <int Bpp, int Stores>
__attribute__((target("avx512f,avx512bw,avx512vl,bmi2"))) void rows_of(uint8_t* p, ptrdiff_t pitch,
                                                                      const uint32_t* rows, int32_t count,
                                                                      uint32_t pixel) {
    if constexpr (Bpp == 1) {
        const __m256i v = _mm256_set1_epi8(static_cast<char>(pixel));
        for (int32_t y = 0; y < count; ++y, p += pitch)
            _mm256_mask_storeu_epi8(p, static_cast<__mmask32>(rows[y]), v);
    } else if constexpr (Bpp == 2) {
        const __m256i v = _mm256_set1_epi16(static_cast<short>(pixel));
        for (int32_t y = 0; y < count; ++y, p += pitch) {
            const uint32_t m = rows[y];
            for (int k = 0; k < Stores; ++k)
                _mm256_mask_storeu_epi16(p + 32 * k, static_cast<__mmask16>(m >> (16 * k)), v);
        }
    } else if constexpr (Bpp == 3) {
        // 21 pixels (63 bytes) per store, under a byte mask with each
        // pixel's bit spread to its three bytes.
        const __m512i v = pixels24(pixel);
        for (int32_t y = 0; y < count; ++y, p += pitch) {
            const uint32_t m = rows[y];
            // Multiplying by 7 also sets the two bits above each spread bit, with no carries: m =
            // 5 spreads to 0x41 and becomes 0x1C7, bytes 0 to 2 and 6 to 8. Byte 63 is never
            // stored, so the next store starts there.
            _mm512_mask_storeu_epi8(p, _pdep_u64(m, kEveryThird) * 7, v);
            if (Stores > 1) _mm512_mask_storeu_epi8(p + 63, _pdep_u64(m >> 21, kEveryThird) * 7, v);
        }
    } else {
        const __m256i v = _mm256_set1_epi32(static_cast<int>(pixel));
        for (int32_t y = 0; y < count; ++y, p += pitch) {
            const uint32_t m = rows[y];
            for (int k = 0; k < Stores; ++k)
                _mm256_mask_storeu_epi32(p + 32 * k, static_cast<__mmask8>(m >> (8 * k)), v);
        }
    }
}

}  // namespace

template <int Bpp>
void store_rows(uint8_t* origin, ptrdiff_t pitch, const uint32_t* rows, int32_t top, int32_t bottom, int32_t right,
                uint32_t pixel) {
    uint8_t* p = origin + top * pitch;
    const int32_t count = bottom - top + 1;
    // right is a column index, so 15 still fits one store of 16 pixels, and 20 one of 21.
    if ((Bpp == 2 && right >= 16) || (Bpp == 3 && right >= 21))
        return rows_of<Bpp, 2>(p, pitch, rows + top, count, pixel);
    if (Bpp == 4) {
        // A vector holds 8 of these pixels: right = 17 gives 2, so three stores cover columns 0 to
        // 23.
        switch (right / 8) {
        case 0: return rows_of<Bpp, 1>(p, pitch, rows + top, count, pixel);
        case 1: return rows_of<Bpp, 2>(p, pitch, rows + top, count, pixel);
        case 2: return rows_of<Bpp, 3>(p, pitch, rows + top, count, pixel);
        default: return rows_of<Bpp, 4>(p, pitch, rows + top, count, pixel);
        }
    }
    rows_of<Bpp, 1>(p, pitch, rows + top, count, pixel);
}

// The template's body is visible only in this source, so each pixel size that callers link against
// must be instantiated here.
template void store_rows<1>(uint8_t*, ptrdiff_t, const uint32_t*, int32_t, int32_t, int32_t, uint32_t);
template void store_rows<2>(uint8_t*, ptrdiff_t, const uint32_t*, int32_t, int32_t, int32_t, uint32_t);
template void store_rows<3>(uint8_t*, ptrdiff_t, const uint32_t*, int32_t, int32_t, int32_t, uint32_t);
template void store_rows<4>(uint8_t*, ptrdiff_t, const uint32_t*, int32_t, int32_t, int32_t, uint32_t);

#endif

}  // namespace mxfont
