// Reading a font drawn as a picture (mxfont import).
#ifndef MXFONT_TOOLS_IMPORT_PICTURE_H
#define MXFONT_TOOLS_IMPORT_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "font/font.h"

namespace mxfont {

struct ImportOptions {
    int cell_w = 0, cell_h = 0;  // 1 to 250 each
    bool grid = false;           // cols and rows given
    int cols = 16, rows = 8;     // 1 to 128 each
    bool first_given = false;    // first given
    int first = 0;               // the top-left cell's code point, U+0000 to U+10FFFF
};

struct ImportReport {
    bool is_sheet = false;  // read as mxfont sheet's sheet of the 128 glyphs
    bool is_page = false;   // read as mxfont sheet's sheet of a page
    int cols = 0, rows = 0, first = 0;
    int inked = 0;          // glyphs with ink
};

// The spacing given on the command line; none given: no metrics.
struct SpacingOptions {
    int advance = -1;  // --advance N, or the cell width for --monospaced
    int gap = -1;      // --gap N
    int space = -1;    // --space N
    bool any() const { return advance >= 0 || gap >= 0 || space >= 0; }
};

// The metrics for an imported font: a fixed advance puts each glyph's cell
// column 0 at the pen and makes the font monospaced; otherwise a glyph
// with ink starts its ink at the pen and moves it by the ink's width and
// the gap (default 1). A glyph without ink among codes 32 to 126 moves the
// pen by the space's advance (default: the fixed advance, or a third of the
// cell width rounded up); codes 0 to 31 and 127 without ink, by 0. Ascent,
// descent, line skip and baseline are SDL_get_font_metrics's.
SDL_FontMetrics sheet_metrics(const SDL_Font& font, const SpacingOptions& spacing);

// Gives the font's glyphs beyond 127 metrics by the same rules (each has
// ink); false when out of memory.
bool space_chars(SDL_Font* font, const SpacingOptions& spacing);

// The codes whose cells have ink in column 0, rising: of the 128 glyphs,
// then of those beyond 127.
std::vector<uint32_t> ink_in_first_column(const SDL_Font& font);

// Reads the PNG at `path` into `font` (blank 0, lit cells 1; cells at codes
// beyond 127 with ink as its glyphs beyond 127, without metrics). Returns
// 0, or kFailure or kUsage (cli.h) with a one-line message; a picture
// larger than any of its cell size and options can need is refused before
// it is decoded, as are cells that reach past U+10FFFF or the surrogates.
int import_picture(const char* path, const ImportOptions& options, SDL_Font* font, ImportReport& report,
                   std::string& error);

}  // namespace mxfont

#endif
