// Internal: the spacing of a font that carries no metrics, worked out from
// its cells, for SDL_get_font_metrics, SDL_get_font_char and the layout by
// the face alike. A glyph moves the pen by its ink and one blank column,
// its first drawn column at the pen; a glyph without ink moves by a third
// of the cell width, rounded up. The baseline is one row below the deepest
// drawn row of 'x', or the cell's bottom for a font without an 'x' drawn.
#ifndef MXFONT_FONT_WORKED_OUT_METRICS_H
#define MXFONT_FONT_WORKED_OUT_METRICS_H

#include <algorithm>
#include <cstdint>

#include "font/font.h"

namespace mxfont {

// `ink_left` and `ink_right` are the first and last drawn column, ink_right
// below 0 for a glyph without ink.
inline SDL_GlyphMetrics worked_out_glyph(int32_t cell_width, int32_t ink_left, int32_t ink_right) {
    if (ink_right < 0) return SDL_GlyphMetrics{(std::max(cell_width, 0) + 2) / 3, 0};
    return SDL_GlyphMetrics{ink_right - ink_left + 2, -ink_left};
}

// `x_right` below 0 when 'x' has no ink; `x_bottom` its deepest drawn row.
template <class Row>
inline Row worked_out_baseline(Row cell_height, int32_t x_right, Row x_bottom) {
    return x_right < 0 ? cell_height : x_bottom + 1;
}

}  // namespace mxfont

#endif
