// Reading a font drawn as a picture (mxfont import).
#ifndef MXFONT_TOOLS_IMPORT_PICTURE_H
#define MXFONT_TOOLS_IMPORT_PICTURE_H

#include <string>

#include "font/font.h"

namespace mxfont {

struct ImportOptions {
    int cell_w = 0, cell_h = 0;  // 1 to 250 each
    bool grid = false;           // cols and rows given
    int cols = 16, rows = 8;     // 1 to 128 each
    bool first_given = false;    // first given
    int first = 0;               // the top-left cell's code, 0 to 127
};

struct ImportReport {
    bool is_sheet = false;  // read as a sheet of mxfont sheet
    int cols = 0, rows = 0, first = 0;
    int inked = 0;          // glyphs with ink
};

// Reads the PNG at `path` into `font` (blank 0, lit cells 1). Returns 0, or
// kFailure or kUsage (cli.h) with a one-line message; a picture larger than
// any of its cell size can need is refused before it is decoded.
int import_picture(const char* path, const ImportOptions& options, SDL_Font* font, ImportReport& report,
                   std::string& error);

}  // namespace mxfont

#endif
