// Internal: allocating a font's glyph storage, shared by the record
// operations and the file reader.
#ifndef MXFONT_FONT_GLYPH_STORAGE_H
#define MXFONT_FONT_GLYPH_STORAGE_H

#include "font/font.h"

namespace mxfont {

// Stores width and height in an empty font and allocates 128 column tables
// of `width` columns of `height` cells each. Cell values are left unset.
// On allocation failure the font is released to the empty state and
// std::bad_alloc propagates.
void allocate_glyphs(SDL_Font* font, int width, int height);

// SDL_init_font for the library's own callers and the tool: on allocation
// failure the font is empty and std::bad_alloc propagates.
void init_glyphs(SDL_Font* font, int width, int height, int fill);

}  // namespace mxfont

#endif
