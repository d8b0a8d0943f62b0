// Where `mxfont sheet` puts each glyph, shared by the sheet and by import,
// which reads such a sheet back: a grid of 16 cells across, each a
// one-pixel grid line, a label row of 7 pixels and the glyph, with its
// column 0 one pixel right of the grid line. The sheet of the 128 glyphs
// has 8 rows of cells; a page of 256 code points has 16, below a heading
// that names its first and last code point.
#ifndef MXFONT_TOOLS_SHEET_LAYOUT_H
#define MXFONT_TOOLS_SHEET_LAYOUT_H

#include <algorithm>

namespace mxfont {

struct SheetLayout {
    static constexpr int kLabelRows = 7;
    static constexpr int kPageCodes = 256;    // code points on a page, from a multiple of 256
    static constexpr int kHeadingRows = 9;    // a page's heading, above its grid
    static constexpr int kLabelPitch = 4;     // a heading character's width, blank column included
    int cell_w, cell_h;  // grid pitch
    int rows = 8;        // rows of cells
    int top = 0;         // picture rows above the grid

    // The sheet of the 128 glyphs.
    SheetLayout(int glyph_w, int glyph_h) : cell_w(std::max(glyph_w, 9) + 2), cell_h(glyph_h + kLabelRows + 2) {}
    // A page of 256 code points.
    static SheetLayout page(int glyph_w, int glyph_h) {
        SheetLayout layout(glyph_w, glyph_h);
        layout.rows = kPageCodes / 16, layout.top = kHeadingRows;
        return layout;
    }
    int cells() const { return 16 * rows; }
    int width() const { return 16 * cell_w + 1; }
    int height() const { return top + rows * cell_h + 1; }
    // The picture position of column 0, row 0 of the glyph in cell `cell`
    // (its code on the sheet of 128 glyphs; its code less the page's first).
    int glyph_x(int cell) const { return (cell % 16) * cell_w + 1; }
    int glyph_y(int cell) const { return top + (cell / 16) * cell_h + 2 + kLabelRows; }
    int label_x(int cell) const { return (cell % 16) * cell_w + 2; }
    int label_y(int cell) const { return top + (cell / 16) * cell_h + 2; }
    // The box a cell's label is drawn in: two characters, 3 x 5 each.
    static constexpr int kLabelW = 8, kLabelH = 5;
    // Where heading character i is drawn, 3 x 5 pixels.
    int heading_x(int i) const { return 2 + i * kLabelPitch; }
    int heading_y() const { return 2; }
};

}  // namespace mxfont

#endif
