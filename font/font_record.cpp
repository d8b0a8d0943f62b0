// The font record's storage: release, allocation and SDL_init_font.
#include <algorithm>
#include <new>

#include "font/font.h"
#include "font/font_chars.h"
#include "font/glyph_storage.h"
#include "font/prepared_form.h"
#include "font/sdl_error.h"

void SDL_free_font(SDL_Font* font) {
    if (font == nullptr) {
        mxfont::report_error("SDL_free_font: no font");
        return;
    }
    mxfont::release_prepared(font->prepared);
    delete font->metrics;
    delete font->chars;
    for (int32_t** glyph : font->glyphs) {
        if (glyph == nullptr) continue;
        for (int32_t x = 0; x < font->width; ++x) delete[] glyph[x];
        delete[] glyph;
    }
    SDL_zero(font);
}

namespace mxfont {

void allocate_glyphs(SDL_Font* font, int width, int height) {
    font->width = width;
    font->height = height;
    try {
        for (int32_t**& glyph : font->glyphs) {
            // Value-initialised, so a table cut short by a failed allocation
            // holds only null columns past the last one made.
            glyph = new int32_t*[static_cast<size_t>(width)]();
            for (int x = 0; x < width; ++x)
                glyph[x] = new int32_t[static_cast<size_t>(height)];
        }
    } catch (const std::bad_alloc&) {
        SDL_free_font(font);
        throw;
    }
}

}  // namespace mxfont

namespace mxfont {

void init_glyphs(SDL_Font* font, int width, int height, int fill) {
    // Release first: it walks the old width.
    SDL_free_font(font);
    allocate_glyphs(font, width, height);
    for (int32_t** glyph : font->glyphs)
        for (int x = 0; x < width; ++x) std::fill_n(glyph[x], height, fill);
    font->blank = 0;
}

}  // namespace mxfont

void SDL_init_font(SDL_Font* font, int width, int height, int fill) {
    if (font == nullptr) {
        mxfont::report_error("SDL_init_font: no font");
        return;
    }
    try {
        mxfont::init_glyphs(font, width, height, fill);
    } catch (const std::bad_alloc&) {  // the font is empty
        mxfont::report_out_of_memory("SDL_init_font");
    }
}
