// Fonts drawn as text art in the tests: '#' is a drawn cell, anything else
// is blank. Rows run top to bottom; a missing row or column is blank.
#ifndef MXFONT_TESTS_GLYPH_ART_H
#define MXFONT_TESTS_GLYPH_ART_H

#include <string>
#include <vector>

#include "font/font.h"
#include "tests/surface_check.h"

struct GlyphArt {
    unsigned char code;
    std::vector<std::string> rows;
    bool drawn(int x, int y) const {
        return y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size()) && rows[y][x] == '#';
    }
};

// A width x height font with the given blank; drawn cells get values other
// than blank (several of them, since any such value must draw).
inline void font_from_art(SDL_Font* font, int width, int height, int blank, const std::vector<GlyphArt>& art) {
    SDL_init_font(font, width, height, blank);
    font->blank = blank;
    for (const GlyphArt& g : art)
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (g.drawn(x, y)) font->glyphs[g.code][x][y] = blank + 1 + (x + y) % 3;
}

// Draws the art into the picture with its top-left corner at (x, y), each
// cell as a scale x scale block.
inline void stamp(Picture& picture, const GlyphArt& g, long long x, long long y, int scale, Uint32 color) {
    for (size_t row = 0; row < g.rows.size(); ++row)
        for (size_t col = 0; col < g.rows[row].size(); ++col)
            if (g.rows[row][col] == '#')
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        picture.set(x + static_cast<long long>(col) * scale + dx,
                                    y + static_cast<long long>(row) * scale + dy, color);
}

#endif
