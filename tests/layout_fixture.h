// A small font with hand-set metrics for the tests of the layout by the
// face's metrics, and expected pictures made from its cells alone.
//
// 6 x 8 cells, blank 0. Metrics: ascent 7, descent -2, line skip 10,
// baseline row 6, so cells are drawn one row below a line's top.
//   code  cells (columns x rows)      advance  left   ink from the pen
//   'A'   2..4 x 2..4                 4        -2     0..2
//   'I'   3    x 1..5                 3        -3     0
//   'g'   1    x 3..7 (below the      2        -1     0
//              baseline: rows 6, 7)
//   'x'   1..3 x 3..5                 4        -1     0..2
//   '%'   0    x 0                    2        0      0
//   ' '   no ink                      2        0
//   any other code: no ink, advance 1, left 0.
#ifndef MXFONT_TESTS_LAYOUT_FIXTURE_H
#define MXFONT_TESTS_LAYOUT_FIXTURE_H

#include <vector>

#include "draw/draw.h"
#include "tests/glyph_art.h"
#include "tests/surface_check.h"

inline const GlyphArt kLayoutA{'A', {"", "", "  ###", "  ###", "  ###"}};
inline const GlyphArt kLayoutI{'I', {"", "   #", "   #", "   #", "   #", "   #"}};
inline const GlyphArt kLayoutG{'g', {"", "", "", " #", " #", " #", " #", " #"}};
inline const GlyphArt kLayoutX{'x', {"", "", "", " ###", " ###", " ###"}};
inline const GlyphArt kLayoutPercent{'%', {"#"}};

inline void layout_cells(SDL_Font* font) {
    font_from_art(font, 6, 8, 0, {kLayoutA, kLayoutI, kLayoutG, kLayoutX, kLayoutPercent});
}

inline SDL_FontMetrics layout_metrics() {
    SDL_FontMetrics m{};
    m.ascent = 7, m.descent = -2, m.line_skip = 10, m.baseline = 6;
    for (SDL_GlyphMetrics& g : m.glyphs) g = SDL_GlyphMetrics{1, 0};
    m.glyphs['A'] = {4, -2};
    m.glyphs['I'] = {3, -3};
    m.glyphs['g'] = {2, -1};
    m.glyphs['x'] = {4, -1};
    m.glyphs['%'] = {2, 0};
    m.glyphs[' '] = {2, 0};
    return m;
}

// The fixture font with its metrics.
inline void layout_font(SDL_Font* font) {
    layout_cells(font);
    const SDL_FontMetrics m = layout_metrics();
    SDL_set_font_metrics(font, &m);
}

inline const GlyphArt& layout_art(char c) {
    switch (c) {
    case 'A': return kLayoutA;
    case 'I': return kLayoutI;
    case 'g': return kLayoutG;
    case 'x': return kLayoutX;
    default: return kLayoutPercent;
    }
}

// A glyph's cells with cell (0, 0) at (x, y), scaled from the font's
// 6 x 8 to w x h as scaled text is defined: drawn pixel (j, i) shows cell
// (floor(j * 6 / w), floor(i * 8 / h)).
inline void stamp_scaled(Picture& p, const GlyphArt& g, long long x, long long y, int w, int h, Uint32 color) {
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            if (g.drawn(j * 6 / w, i * 8 / h)) p.set(x + j, y + i, color);
}

inline void fill(Picture& p, long long x0, long long y0, long long x1, long long y1, Uint32 color) {
    for (long long y = y0; y < y1; ++y)
        for (long long x = x0; x < x1; ++x) p.set(x, y, color);
}

#endif
