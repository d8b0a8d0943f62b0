// Where each glyph's ink goes in the font's cells.
//
// All glyphs share one baseline: the rows [0, above) of a cell lie above
// it. Printing moves the pen by the column index of a glyph's rightmost
// drawn cell, and the next glyph's column 0 lands on that column. So a
// glyph's ink is placed to end at its own advance (rightmost ink column =
// advance), which makes the pen move by the font's advance, but never
// starts before column 2, which keeps a blank column between neighbours so
// that no two glyphs touch, nor reaches past the cell's last column.
#ifndef MXFONT_TOOLS_PLACEMENT_H
#define MXFONT_TOOLS_PLACEMENT_H

#include <string>
#include <vector>

#include "font/font.h"
#include "glyph_source.h"

namespace mxfont {

constexpr int kMinInkColumn = 2;

struct PlaceOptions {
    int cell_w = 0, cell_h = 0;  // 0: derived from the glyphs
    int baseline_row = -1;       // last row above the baseline; -1: derived
    bool clip = false;           // cut ink that does not fit instead of failing
};

struct CellLayout {
    int cell_w = 0, cell_h = 0;
    int above = 0;                  // rows above the baseline; baseline row = above - 1
    std::vector<int> ink_column;    // per glyph: cell column of its first ink column
};

// The column where a glyph's ink starts in a cell of the given width.
int ink_column_for(const MonoGlyph& g, int cell_w);

// Lays the glyphs out; false with a message naming the first glyph whose
// ink does not fit (unless clipping).
bool place_glyphs(const GlyphSet& set, const PlaceOptions& options, CellLayout& layout, std::string& error);

// Makes the font: cells 0 blank, 1 drawn; codes 0..31 and 127 blank.
void fill_font(const GlyphSet& set, const CellLayout& layout, SDL_Font* font);

// The face's spacing for the font that fill_font makes of the same glyphs:
// each glyph's advance, and its `left`: where the face puts its ink from
// the pen, less the cell column the ink was placed at, so that a layout by
// the metrics puts the ink where the face does, whatever column the cells
// hold it in. Then the face's ascent, descent and line skip, the baseline
// row (`above`), monospaced when the face says so or all its glyphs have
// one advance, and its name. Codes without a glyph (0..31, 127, missing
// ones) advance by 0. Values past the font file's bounds are held to them.
SDL_FontMetrics face_metrics(const GlyphSet& set, const CellLayout& layout);

// The name as a font file may hold it: cut to 63 bytes at a character's
// start; a name that is not UTF-8 without control characters keeps its
// printable ASCII bytes, the others becoming '?'.
std::string storable_name(const std::string& name);

}  // namespace mxfont

#endif
