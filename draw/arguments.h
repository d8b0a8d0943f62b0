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

inline bool usable_arguments(const char* caller, const SDL_Font* font, const char* fmt) {
    if (font != nullptr && fmt != nullptr) return true;
    char message[128];
    std::snprintf(message, sizeof message, "%s: no %s", caller, font == nullptr ? "font" : "format");
    report_error(message);
    return false;
}

inline bool usable_arguments(const char* caller, const SDL_Surface* surface, const SDL_Font* font, const char* fmt) {
    if (surface != nullptr && surface->format != nullptr) return usable_arguments(caller, font, fmt);
    char message[128];
    std::snprintf(message, sizeof message, "%s: %s", caller,
                  surface == nullptr ? "no surface" : "the surface has no pixel format");
    report_error(message);
    return false;
}

}  // namespace mxfont

#endif
