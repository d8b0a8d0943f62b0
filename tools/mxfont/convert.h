// Turning a font file into an .mxf font.
#ifndef MXFONT_TOOLS_CONVERT_H
#define MXFONT_TOOLS_CONVERT_H

#include <string>
#include <vector>

#include "font/font.h"
#include "placement.h"

namespace mxfont {

struct ConvertOptions {
    int face = 0;     // the face of a collection or multi-size file
    int size_px = 0;  // 0: the largest that fits the cell, or 16 without a cell
    PlaceOptions place;
};

struct ConvertReport {
    std::string name;
    std::string charmap;
    int size_px = 0;
    CellLayout layout;
    std::vector<int> missing;  // printable codes the font has no glyph for: blank
    bool unhinted = false;     // rendered without hinting, which failed
};

// Renders codes 32..126 of the font file into `font` (blank 0, drawn 1),
// which then carries the face's metrics (face_metrics).
// With a cell and no size, the size is the largest from 1 to 250 px (for a
// bitmap font, the largest strike) at which every glyph fits the cell
// whole; clipping applies only to an explicit size. Codes the font has no
// glyph for are left blank and listed in the report. False with a one-line
// message on any failure, when the font has none of the printable codes,
// and when no printable code has ink.
bool convert_font(const char* path, const ConvertOptions& options, SDL_Font* font, ConvertReport& report,
                  std::string& error);

}  // namespace mxfont

#endif
