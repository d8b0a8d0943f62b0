// Internal: what the font record's code knows of a prepared form (see
// SDL_prepare_font): that it starts with the function which releases it.
// The drawing code makes prepared forms and sets that function, so the
// record's code releases them without depending on the drawing code.
#ifndef MXFONT_FONT_PREPARED_FORM_H
#define MXFONT_FONT_PREPARED_FORM_H

#include "font/font.h"

namespace mxfont {

// The first member of every prepared form: what releases it, and the
// font's size when it was prepared (the form fits only a font of that size).
struct PreparedHead {
    void (*release)(SDL_PreparedFont* prepared);
    int32_t width, height;
};

// Releases a font's prepared form; null is fine.
inline void release_prepared(SDL_PreparedFont* prepared) {
    if (prepared != nullptr) reinterpret_cast<PreparedHead*>(prepared)->release(prepared);
}

}  // namespace mxfont

#endif
