// mxfont: drawing bitmap-font text onto SDL 1.2 surfaces.
//
// Text is formatted printf-style and drawn pixel by pixel in one colour.
// Layout: each glyph moves the pen right by the column index of its
// rightmost drawn cell (a glyph that draws nothing moves it by the last
// glyph's advance); a newline returns to the call's x and moves down by the
// deepest row index drawn so far in the call. There is no wrapping.
// Only pixels inside the surface's clip rectangle (SDL_SetClipRect; by
// default the whole surface) are stored; bytes 128 to 255 have no glyph and
// neither draw nor move the pen. A NULL surface, font or format, or a
// surface without a pixel format, draws nothing and sets SDL's error message.
//
// A surface that needs locking (SDL_MUSTLOCK: hardware and RLE surfaces) is
// locked and unlocked around every pixel, which makes a line of text take
// thousands of lock calls. Lock such a surface once around your drawing
// calls (SDL_LockSurface ... SDL_UnlockSurface): each pixel's lock is then a
// nested one, nearly free, and the pixels are the same.
#ifndef MXFONT_DRAW_DRAW_H
#define MXFONT_DRAW_DRAW_H

#include <SDL.h>

#ifdef __cplusplus
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#else
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#endif

#include "font/font.h"

#if defined(__GNUC__)
#define MXFONT_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define MXFONT_PRINTF(fmt_index, first_arg)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// --- Pixels --------------------------------------------------------------

// Stores `pixel` (a value in the surface's format, as SDL_MapRGB gives it)
// at (x, y): 1, 2, 3 or 4 bytes per pixel, 2 and 4 in the machine's byte
// order and 3 as SDL stores them: low byte first on little-endian
// machines, high byte first on big-endian ones.
// A position outside the surface's clip rectangle stores nothing. A surface
// that needs locking is locked around the store; if the lock fails nothing
// is stored. Any other pixel size writes "Error Unknown BitDepth!" to
// stderr. A NULL surface, or one without a pixel format, stores nothing and
// sets SDL's error message.
MXFONT_INLINE void SDL_SetPixel(SDL_Surface* surface, int x, int y, Uint32 pixel) {
    const SDL_Rect* clip;
    int inside;
    Uint8* p = NULL;
    if (surface == NULL || surface->format == NULL) {
        SDL_SetError(surface == NULL ? "SDL_SetPixel: no surface" : "SDL_SetPixel: the surface has no pixel format");
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0) return;
    clip = &surface->clip_rect;
    inside = x >= 0 && y >= 0 && x < surface->w && y < surface->h && x >= clip->x && y >= clip->y &&
             x < clip->x + clip->w && y < clip->y + clip->h;
    if (inside) p = (Uint8*)surface->pixels + (ptrdiff_t)y * surface->pitch;
    switch (surface->format->BytesPerPixel) {
    case 1:
        if (inside) p[x] = (Uint8)pixel;
        break;
    case 2:
        if (inside) {
            const Uint16 v = (Uint16)pixel;
            memcpy(p + 2 * (ptrdiff_t)x, &v, 2);
        }
        break;
    case 3:
        if (inside) {
            p += 3 * (ptrdiff_t)x;
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
            p[0] = (Uint8)(pixel >> 16);
            p[1] = (Uint8)(pixel >> 8);
            p[2] = (Uint8)pixel;
#else
            p[0] = (Uint8)pixel;
            p[1] = (Uint8)(pixel >> 8);
            p[2] = (Uint8)(pixel >> 16);
#endif
        }
        break;
    case 4:
        if (inside) memcpy(p + 4 * (ptrdiff_t)x, &pixel, 4);
        break;
    default:
        fputs("Error Unknown BitDepth!\n", stderr);
        break;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

// --- Scaling -------------------------------------------------------------

// The font column shown by drawn column x of a glyph drawn w pixels wide:
// floor(x * width / w), the product formed in 64 bits. 0 when w <= 0 or
// the font is NULL.
MXFONT_INLINE int SDL_GetFX(SDL_Font* font, int x, int w) {
    if (w <= 0 || font == NULL) return 0;
    return (int)((int64_t)x * font->width / w);
}

// The font row shown by drawn row y of a glyph drawn h pixels high:
// floor(y * height / h), the product formed in 64 bits. 0 when h <= 0 or
// the font is NULL.
MXFONT_INLINE int SDL_GetFZ(SDL_Font* font, int y, int h) {
    if (h <= 0 || font == NULL) return 0;
    return (int)((int64_t)y * font->height / h);
}

// --- Printing ------------------------------------------------------------

// Formats fmt (printf conventions; cut after 4999 characters) and draws it
// with its top-left corner at (x, y), every glyph at the font's own size,
// in `color` (a pixel value in the surface's format), inside the surface's
// clip rectangle. A NULL surface, font or fmt draws nothing; SDL_GetError
// then names it.
MXFONT_API void SDL_PrintText(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color,
                   const char* fmt, ...) MXFONT_PRINTF(6, 7);
// The same, with the arguments as a va_list (for printf-style wrappers).
MXFONT_API void SDL_PrintTextV(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color,
                               const char* fmt, va_list args) MXFONT_PRINTF(6, 0);

// As SDL_PrintText, with every glyph scaled to w x h pixels: drawn column j
// shows font column SDL_GetFX(font, j, w), drawn row i font row
// SDL_GetFZ(font, i, h). Advance and line step are in drawn pixels. Draws
// nothing when w or h is 0 or less, or the font has no cells, and, as
// SDL_PrintText, for a NULL surface, font or fmt.
MXFONT_API void SDL_PrintTextSized(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h,
                        Uint32 color, const char* fmt, ...) MXFONT_PRINTF(8, 9);
MXFONT_API void SDL_PrintTextSizedV(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h,
                                    Uint32 color, const char* fmt, va_list args) MXFONT_PRINTF(8, 0);

// --- Measuring -----------------------------------------------------------

// The smallest box with its top-left corner at the call's (x, y) that holds
// every pixel the matching printing call would draw (on- or off-surface,
// whatever the clip rectangle). 0 x 0 when it draws nothing, and for a
// NULL font or format (which sets SDL's error message); sizes beyond
// INT_MAX are given as INT_MAX.
typedef struct SDL_TextSize {
    int w;
    int h;
} SDL_TextSize;

// The box SDL_PrintText with the same font, position and text would fill.
MXFONT_API SDL_TextSize SDL_MeasureText(SDL_Font* font, int x, int y, const char* fmt, ...) MXFONT_PRINTF(4, 5);
MXFONT_API SDL_TextSize SDL_MeasureTextV(SDL_Font* font, int x, int y, const char* fmt, va_list args)
    MXFONT_PRINTF(4, 0);

// The box SDL_PrintTextSized with the same arguments would fill.
MXFONT_API SDL_TextSize SDL_MeasureTextSized(SDL_Font* font, int x, int y, int w, int h, const char* fmt, ...)
    MXFONT_PRINTF(6, 7);
MXFONT_API SDL_TextSize SDL_MeasureTextSizedV(SDL_Font* font, int x, int y, int w, int h, const char* fmt,
                                              va_list args) MXFONT_PRINTF(6, 0);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
