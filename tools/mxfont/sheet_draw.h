// The pictures `mxfont sheet` makes, drawn for the tool and for the
// browser's preview page alike: a grid of 16 x 8 cells, each with its code
// in hex and its glyph, cell by cell; or a page of 256 code points, 16 x 16
// cells under a heading of its first and last code point, each cell of a
// code the font holds with the low two hex digits of its code.
#ifndef MXFONT_TOOLS_SHEET_DRAW_H
#define MXFONT_TOOLS_SHEET_DRAW_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "font/font.h"
#include "sheet_layout.h"

namespace mxfont {

// The 3 x 5 pictures of the labels' characters, row by row ('#' drawn):
// the hex digits, and U, + and - for a page's heading. Null for another.
inline const char* label_pattern(char c) {
    static const char* kDigits[16] = {"#####.##.##.###", ".#.##..#..#.###", "###..#####..###", "###..####..####",
                                      "#.##.####..#..#", "####..###..####", "####..####.####", "###..#..#..#..#",
                                      "####.#####.####", "####.####..####", ".#.#.#####.##.#", "##.#.###.#.###.",
                                      "####..#..#..###", "##.#.##.##.###.", "####..####..###", "####..####..#.."};
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    if (c >= 'A' && c <= 'F') return kDigits[c - 'A' + 10];
    if (c == 'U') return "#.##.##.##.####";
    if (c == '+') return "....#.###.#....";
    if (c == '-') return "......###......";
    return nullptr;
}

// A 3 x 5 font of the labels' characters.
inline void make_label_font(SDL_Font* font) {
    SDL_init_font(font, 4, 6, 0);  // a blank column and row to the right and below
    for (int c = 1; c < 128; ++c)
        if (const char* pattern = label_pattern(static_cast<char>(c)))
            for (int i = 0; i < 15; ++i) font->glyphs[c][i % 3][i / 3] = pattern[i] == '#';
}

// A page's heading: "U+0400-U+04FF" for the page from U+0400.
inline std::string page_heading(uint32_t first) {
    char text[32];
    std::snprintf(text, sizeof text, "U+%04X-U+%04X", static_cast<unsigned>(first),
                  static_cast<unsigned>(first + SheetLayout::kPageCodes - 1));
    return text;
}

// The first code points of the pages that hold a glyph of the font: the
// first page always (it has the 128 glyphs), then each page that a run of
// glyphs beyond 127 reaches, rising. `last_code` is the font's last code
// point.
inline std::vector<uint32_t> font_pages(const SDL_Font& font, uint32_t& last_code) {
    std::vector<SDL_CharRange> runs(SDL_get_font_char_ranges(&font, nullptr, 0));
    SDL_get_font_char_ranges(&font, runs.data(), runs.size());
    std::vector<uint32_t> pages{0};
    const uint32_t size = SheetLayout::kPageCodes;
    for (const SDL_CharRange& run : runs)
        for (uint32_t page = run.first / size * size; page <= run.last; page += size)
            if (page != pages.back()) pages.push_back(page);
    last_code = runs.empty() ? 127 : runs.back().last;
    return pages;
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

// Draws the page of `font` from code point `first` (a multiple of 256) on
// s, a black surface of the page layout's size, as draw_sheet draws the
// 128 glyphs: codes below 128 are the font's cells, the others its glyphs
// beyond 127. A code it lacks has neither label nor glyph, so that a
// glyph without ink (a space) stays told apart from it. The heading's
// characters are printed one by one at a fixed pitch, so that import can
// read them back.
template <class Fill, class Put>
void draw_page(SDL_Surface* s, const SDL_Font& font, uint32_t first, SDL_Font* labels, Uint32 grid, Uint32 ink,
               Uint32 label, Fill&& fill, Put&& put) {
    const SheetLayout page = SheetLayout::page(font.width, font.height);
    for (int i = 0; i <= 16; ++i) fill(i * page.cell_w, page.top, 1, s->h - page.top, grid);
    for (int i = 0; i <= page.rows; ++i) fill(0, page.top + i * page.cell_h, s->w, 1, grid);
    const std::string heading = page_heading(first);
    for (size_t i = 0; i < heading.size(); ++i)
        SDL_PrintText(s, labels, page.heading_x(static_cast<int>(i)), page.heading_y(), label, "%c", heading[i]);
    const size_t row_bytes = (static_cast<size_t>(font.width) + 7) / 8;
    std::vector<unsigned char> bits(row_bytes * static_cast<size_t>(font.height > 0 ? font.height : 0));
    for (int cell = 0; cell < page.cells(); ++cell) {
        const uint32_t code = first + static_cast<uint32_t>(cell);
        const bool held = code < 128 || SDL_get_font_char(&font, code, bits.data(), nullptr) == 1;
        if (held) SDL_PrintText(s, labels, page.label_x(cell), page.label_y(cell), label, "%02X", cell);
        if (code < 128) {
            for (int x = 0; x < font.width; ++x)
                for (int y = 0; y < font.height; ++y)
                    if (font.glyphs[code][x][y] != font.blank) put(page.glyph_x(cell) + x, page.glyph_y(cell) + y, ink);
        } else if (held) {
            for (int y = 0; y < font.height; ++y)
                for (int x = 0; x < font.width; ++x)
                    if (bits[static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x / 8)] & (0x80 >> (x % 8)))
                        put(page.glyph_x(cell) + x, page.glyph_y(cell) + y, ink);
        }
    }
}

}  // namespace mxfont

#endif
