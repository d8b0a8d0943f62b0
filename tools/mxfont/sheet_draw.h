// The picture `mxfont sheet` makes, drawn for the tool and for the browser's
// preview page alike: a grid of 16 x 8 cells, each with its code in hex and
// its glyph, cell by cell.
#ifndef MXFONT_TOOLS_SHEET_DRAW_H
#define MXFONT_TOOLS_SHEET_DRAW_H

#include "draw/draw.h"
#include "font/font.h"
#include "sheet_layout.h"

namespace mxfont {

// A 3 x 5 font of the hex digits for the sheet's labels.
inline void make_label_font(SDL_Font* font) {
    static const char* kDigits[16] = {"#####.##.##.###", ".#.##..#..#.###", "###..#####..###", "###..####..####",
                                      "#.##.####..#..#", "####..###..####", "####..####.####", "###..#..#..#..#",
                                      "####.#####.####", "####.####..####", ".#.#.#####.##.#", "##.#.###.#.###.",
                                      "####..#..#..###", "##.#.##.##.###.", "####..####..###", "####..####..#.."};
    SDL_init_font(font, 4, 6, 0);  // a blank column and row to the right and below
    for (int d = 0; d < 16; ++d)
        for (int i = 0; i < 15; ++i)
            font->glyphs[d < 10 ? '0' + d : 'A' + d - 10][i % 3][i / 3] = kDigits[d][i] == '#';
}

// Draws the sheet of `font` on s, a black surface of the layout's size:
// fill(x, y, w, h, pixel) fills a rectangle and put(x, y, pixel) stores one
// pixel (the surface's own ways of doing it), and the labels are printed
// in `labels`.
template <class Fill, class Put>
void draw_sheet(SDL_Surface* s, const SDL_Font& font, SDL_Font* labels, Uint32 grid, Uint32 ink, Uint32 label,
                Fill&& fill, Put&& put) {
    const SheetLayout sheet(font.width, font.height);
    for (int i = 0; i <= 16; ++i) fill(i * sheet.cell_w, 0, 1, s->h, grid);
    for (int i = 0; i <= 8; ++i) fill(0, i * sheet.cell_h, s->w, 1, grid);
    for (int code = 0; code < 128; ++code) {
        SDL_PrintText(s, labels, sheet.label_x(code), sheet.label_y(code), label, "%02X", code);
        // One glyph alone: its own cells, at the cell's place. Code 0 ends a
        // text and code 10 starts a line, so their cells are set one by one.
        for (int x = 0; x < font.width; ++x)
            for (int y = 0; y < font.height; ++y)
                if (font.glyphs[code][x][y] != font.blank) put(sheet.glyph_x(code) + x, sheet.glyph_y(code) + y, ink);
    }
}

}  // namespace mxfont

#endif
