// The ink box of a glyph in an .mxf font.
#ifndef MXFONT_TOOLS_FONT_INK_H
#define MXFONT_TOOLS_FONT_INK_H

#include <algorithm>

#include "font/font.h"

namespace mxfont {

struct InkBox {
    int x = 0, y = 0, w = 0, h = 0;  // w 0: the glyph draws nothing
};

inline InkBox ink_box(const SDL_Font& font, int code) {
    int x0 = font.width, y0 = font.height, x1 = -1, y1 = -1;
    for (int x = 0; x < font.width; ++x)
        for (int y = 0; y < font.height; ++y)
            if (font.glyphs[code][x][y] != font.blank) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace mxfont

#endif
