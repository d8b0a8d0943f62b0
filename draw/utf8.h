// Internal: reading UTF-8 text, the one place that decodes it.
#ifndef MXFONT_DRAW_UTF8_H
#define MXFONT_DRAW_UTF8_H

#include <cstdint>

namespace mxfont {

// What next_utf8 gives for bytes that are not UTF-8; no code point has it.
constexpr uint32_t kBadSequence = 0xFFFFFFFFu;

// The code point that starts at p, with p moved past it. Bytes that are
// not UTF-8 give kBadSequence, once for each maximal part that could start
// a sequence (as Unicode recommends and browsers do): a lone byte 0x80 to
// 0xBF, C0, C1 or F5 to FF; a sequence cut short by a byte that cannot
// continue it (the cut bytes give one kBadSequence, and the byte that cut
// it is read next); an overlong form (E0 80..9F, F0 80..8F), a surrogate
// (ED A0..BF) or a code point past U+10FFFF (F4 90..BF). A zero byte never
// continues a sequence, so p never moves past a text's terminating zero.
__attribute__((always_inline)) inline uint32_t next_utf8(const unsigned char*& p) {
    const uint32_t b0 = p[0];
    if (b0 < 0x80) {
        ++p;
        return b0;
    }
    // Two and three bytes, the forms of most scripts, are read straight on.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        const uint32_t b1 = p[1];
        if ((b1 & 0xC0) != 0x80) {
            ++p;
            return kBadSequence;
        }
        p += 2;
        return (b0 & 0x1F) << 6 | (b1 & 0x3F);
    }
    if (b0 >= 0xE1 && b0 <= 0xEF && b0 != 0xED) {
        const uint32_t b1 = p[1];
        if ((b1 & 0xC0) != 0x80) {
            ++p;
            return kBadSequence;
        }
        const uint32_t b2 = p[2];
        if ((b2 & 0xC0) != 0x80) {
            p += 2;
            return kBadSequence;
        }
        p += 3;
        return (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
    }
    // The others: the sequence's length and the range its second byte must
    // lie in.
    uint32_t length, lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) length = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) length = 3, lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
    else if (b0 >= 0xF0 && b0 <= 0xF4) length = 4, lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
    else {
        ++p;
        return kBadSequence;
    }
    uint32_t value = b0 & (0x7F >> length);
    for (uint32_t i = 1; i < length; ++i) {
        const uint32_t b = p[i];
        if (b < lo || b > hi) {
            p += i;
            return kBadSequence;
        }
        value = value << 6 | (b & 0x3F);
        lo = 0x80, hi = 0xBF;
    }
    p += length;
    return value;
}

}  // namespace mxfont

#endif
