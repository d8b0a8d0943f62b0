// The layout rules as a straightforward walk of every cell of every glyph:
// the expectation that printing and the tool's pictures are checked against.
#ifndef MXFONT_TESTS_REFERENCE_PRINT_H
#define MXFONT_TESTS_REFERENCE_PRINT_H

#include <algorithm>
#include <climits>
#include <string>

#include "font/font.h"
#include "tests/surface_check.h"

struct Extent {
    long long right = LLONG_MIN, bottom = LLONG_MIN;  // last drawn pixel
};

// Each glyph walked column by column and row by row, every drawn cell
// placed at pen + (j, i), as the layout rules say; only cells inside the
// clip rectangle reach the picture. Drawn column j shows font column
// floor(j * width / w), row i font row floor(i * height / h), worked out
// here rather than by the library's SDL_GetFX and SDL_GetFZ.
inline Extent reference_print(Picture& picture, const SDL_Rect& clip, SDL_Font* font, int x, int y, int w, int h,
                       Uint32 color, const std::string& text) {
    Extent e;
    long long pen_x = x, pen_y = y, advance = 0, line_step = 0;
    const bool cells = font->width > 0 && font->height > 0;
    for (unsigned char c : text) {
        if (c == 0) break;
        if (c == '\n') {
            pen_x = x;
            pen_y += line_step;
            continue;
        }
        if (c >= 128) continue;
        for (int j = 0; cells && j < w; ++j)
            for (int i = 0; i < h; ++i) {
                const long long fx = static_cast<long long>(j) * font->width / w;
                const long long fy = static_cast<long long>(i) * font->height / h;
                if (font->glyphs[c][fx][fy] == font->blank) continue;
                const long long px = pen_x + j, py = pen_y + i;
                if (px >= clip.x && py >= clip.y && px < clip.x + clip.w && py < clip.y + clip.h)
                    picture.set(px, py, color);
                e.right = std::max(e.right, pen_x + j);
                e.bottom = std::max(e.bottom, pen_y + i);
                advance = j;
                line_step = std::max<long long>(line_step, i);
            }
        pen_x += advance;
    }
    return e;
}


#endif
