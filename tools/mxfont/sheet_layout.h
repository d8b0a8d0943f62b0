// Where `mxfont sheet` puts each glyph, shared by the sheet and by import,
// which reads such a sheet back: a 16 x 8 grid of cells, each a one-pixel
// grid line, a label row of 7 pixels and the glyph, with its column 0 one
// pixel right of the grid line.
#ifndef MXFONT_TOOLS_SHEET_LAYOUT_H
#define MXFONT_TOOLS_SHEET_LAYOUT_H

#include <algorithm>

namespace mxfont {

struct SheetLayout {
    static constexpr int kLabelRows = 7;
    int cell_w, cell_h;  // grid pitch

    SheetLayout(int glyph_w, int glyph_h) : cell_w(std::max(glyph_w, 9) + 2), cell_h(glyph_h + kLabelRows + 2) {}
    int width() const { return 16 * cell_w + 1; }
    int height() const { return 8 * cell_h + 1; }
    // The picture position of column 0, row 0 of the glyph for `code`.
    int glyph_x(int code) const { return (code % 16) * cell_w + 1; }
    int glyph_y(int code) const { return (code / 16) * cell_h + 2 + kLabelRows; }
    int label_x(int code) const { return (code % 16) * cell_w + 2; }
    int label_y(int code) const { return (code / 16) * cell_h + 2; }
};

}  // namespace mxfont

#endif
