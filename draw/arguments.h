// Internal: the check that every drawing and measuring call makes of its
// arguments. A missing one makes the call do nothing, with SDL's error
// message naming it.
#ifndef MXFONT_DRAW_ARGUMENTS_H
#define MXFONT_DRAW_ARGUMENTS_H

#include <SDL.h>

#include <cstdio>

#include "font/font.h"
#include "font/sdl_error.h"

namespace mxfont {

// `text` is the format, or for the plain-string calls the text (`what`
// names it in the message).
inline bool usable_arguments(const char* caller, const SDL_Font* font, const char* text,
                             const char* what = "format") {
    if (font != nullptr && text != nullptr) return true;
    char message[128];
    std::snprintf(message, sizeof message, "%s: no %s", caller, font == nullptr ? "font" : what);
    report_error(message);
    return false;
}

inline bool usable_arguments(const char* caller, const SDL_Surface* surface, const SDL_Font* font, const char* text,
                             const char* what = "format") {
    if (surface != nullptr && surface->format != nullptr) return usable_arguments(caller, font, text, what);
    char message[128];
    std::snprintf(message, sizeof message, "%s: %s", caller,
                  surface == nullptr ? "no surface" : "the surface has no pixel format");
    report_error(message);
    return false;
}

}  // namespace mxfont

#endif
