// Text on a surface of its own, as SDL_ttf's TTF_Render* give it: the text
// is measured by its advance box, a surface of that size is made, and the
// text is printed into it by SDL_PrintLayoutString, so that every style
// draws exactly as it does on any other surface.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "draw/draw.h"
#include "font/sdl_error.h"

namespace {

enum class Kind { solid, shaded, blended };

const char* name_of(Kind kind) {
    switch (kind) {
    case Kind::solid: return "SDL_RenderLayoutSolid";
    case Kind::shaded: return "SDL_RenderLayoutShaded";
    case Kind::blended: return "SDL_RenderLayoutBlended";
    }
    return "";
}

SDL_Surface* failure(Kind kind, const std::string& why) {
    mxfont::report_error((std::string(name_of(kind)) + ": " + why).c_str());
    return nullptr;
}

// SDL 1.2 (and its compatibility layer) makes surfaces of up to 16383 x
// 65535 pixels and keeps their bytes' count in an int: a larger text is
// refused here, by its size, rather than by SDL or by a count that wraps.
bool fits_a_surface(int w, int h, int bytes_per_pixel) {
    const long long pitch = (static_cast<long long>(w) * bytes_per_pixel + 3) / 4 * 4;
    return w <= 16383 && h <= 65535 && pitch * h <= 0x7FFFFFFF;
}

SDL_Surface* make_surface(Kind kind, int w, int h) {
    if (kind == Kind::blended)  // as SDL_ttf lays its blended text out: ARGB in a 32-bit word
        return SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                    0xFF000000);
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
}

SDL_Surface* render(Kind kind, SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg, SDL_Color bg,
                    const char* text) {
    if (font == nullptr) return failure(kind, "no font");
    if (text == nullptr) return failure(kind, "no text");
    if (*text == '\0') return failure(kind, "the text is empty");
    // The surface's own background stands behind the text: a line's box in
    // the style's background (a pixel value of another surface's format)
    // has no place on it.
    SDL_TextStyle s = style != nullptr ? *style : SDL_TextStyle{};
    s.flags &= ~SDL_TEXT_BACKGROUND;
    const SDL_TextMetrics m = SDL_MeasureLayoutString(font, &s, text);
    const int bytes = kind == Kind::blended ? 4 : 1;
    char size[64];
    std::snprintf(size, sizeof size, "%d x %d", m.box.w, m.box.h);
    if (m.box.w <= 0 || m.box.h <= 0) return failure(kind, std::string("the text's box is ") + size);
    if (!fits_a_surface(m.box.w, m.box.h, bytes))
        return failure(kind, std::string("the text's box, ") + size + ", is larger than an SDL surface of " +
                                 std::to_string(8 * bytes) + " bits may be");
    SDL_Surface* out = make_surface(kind, m.box.w, m.box.h);
    if (out == nullptr) return failure(kind, std::string("cannot make a surface of ") + size + ": " + SDL_GetError());
    // The background is stored here, not by SDL_FillRect, which took more
    // than the rest of the call together (0.6 us of 1 for a line of text on
    // SDL 1.2.15, 6 us on its compatibility layer). The surface is a new
    // software one: no lock, and its rows follow each other pitch apart.
    Uint8* const pixels = static_cast<Uint8*>(out->pixels);
    const size_t row_bytes = static_cast<size_t>(out->w) * bytes;
    Uint32 ink = 1;
    if (kind == Kind::blended) {
        // Everything but the text transparent, in the text's colour so that
        // scaling or filtering the surface blends no other colour in.
        const Uint32 clear = SDL_MapRGBA(out->format, fg.r, fg.g, fg.b, 0);
        for (int y = 0; y < out->h; ++y) {
            Uint32* row = reinterpret_cast<Uint32*>(pixels + static_cast<size_t>(y) * out->pitch);
            std::fill(row, row + out->w, clear);
        }
        ink = SDL_MapRGBA(out->format, fg.r, fg.g, fg.b, 255);
    } else {
        std::memset(pixels, 0, static_cast<size_t>(out->pitch) * (out->h - 1) + row_bytes);
        // Solid text's pixel 0 is never seen through its key; it is the
        // text's opposite, as SDL_ttf's is, should the key be turned off.
        SDL_Color colors[2] = {kind == Kind::shaded ? bg : SDL_Color{static_cast<Uint8>(255 - fg.r),
                                                                     static_cast<Uint8>(255 - fg.g),
                                                                     static_cast<Uint8>(255 - fg.b), 0},
                               fg};
        SDL_SetColors(out, colors, 0, 2);
        if (kind == Kind::solid) SDL_SetColorKey(out, SDL_SRCCOLORKEY, 0);
    }
    SDL_PrintLayoutString(out, font, -m.box.x, -m.box.y, ink, &s, text);
    return out;
}

}  // namespace

SDL_Surface* SDL_RenderLayoutSolid(SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg, const char* text) {
    return render(Kind::solid, font, style, fg, SDL_Color{0, 0, 0, 0}, text);
}

SDL_Surface* SDL_RenderLayoutShaded(SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg, SDL_Color bg,
                                    const char* text) {
    return render(Kind::shaded, font, style, fg, bg, text);
}

SDL_Surface* SDL_RenderLayoutBlended(SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg, const char* text) {
    return render(Kind::blended, font, style, fg, SDL_Color{0, 0, 0, 0}, text);
}
