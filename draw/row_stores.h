// Internal: a glyph drawn from its row masks, with masked vector stores
// (AVX-512 BW and VL, and BMI2; see row_masks.h).
#ifndef MXFONT_DRAW_ROW_STORES_H
#define MXFONT_DRAW_ROW_STORES_H

#include <cstddef>
#include <cstdint>

namespace mxfont {

// Stores the low Bpp bytes of `pixel` at every drawn pixel of rows top to
// bottom of a glyph whose top-left pixel is at origin: bit x of rows[y] is
// the pixel at origin + y * pitch + x * Bpp, and no bit above `right` is
// set. Memory of pixels not drawn is neither read nor written. Bpp is 1 to
// 4; 3-byte pixels are stored low byte first.
template <int Bpp>
void store_rows(uint8_t* origin, ptrdiff_t pitch, const uint32_t* rows, int32_t top, int32_t bottom, int32_t right,
                uint32_t pixel);

}  // namespace mxfont

#endif
