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

// --- Plain strings -------------------------------------------------------

// The calls above with the text taken as it is, not as a format: a '%' in
// it is drawn like any other character. Cut after 4999 characters, as the
// formatted forms are. A NULL text draws nothing and sets SDL's error.
MXFONT_API void SDL_PrintString(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const char* text);
MXFONT_API void SDL_PrintStringSized(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h,
                                     Uint32 color, const char* text);
MXFONT_API SDL_TextSize SDL_MeasureString(SDL_Font* font, int x, int y, const char* text);
MXFONT_API SDL_TextSize SDL_MeasureStringSized(SDL_Font* font, int x, int y, int w, int h, const char* text);

// --- UTF-8 text ----------------------------------------------------------

// The calls above with the text in UTF-8: the same layout (advance by the
// rightmost drawn column, a glyph without ink by the last advance, lines by
// the deepest row drawn), and a character beyond 127 is drawn with the
// font's glyph for it (SDL_set_font_chars, `mxfont convert --chars`). A
// character the font has no glyph for, and bytes that are not UTF-8 (a
// lone byte 0x80 to 0xFF, an overlong form, a surrogate, a code point past
// U+10FFFF, a sequence cut short), are drawn with the replacement that
// SDL_set_font_replacement chooses: U+FFFD's glyph when the font has one,
// else a box of the cell's size, or nothing. Each maximal part of bad
// bytes that could start a sequence is one replaced character, and no
// byte after the text's terminating zero is ever read. Text cut after
// 4999 bytes loses the character the cut would split. ASCII text draws as
// the 7-bit calls draw it.
MXFONT_API void SDL_PrintUTF8(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const char* fmt, ...)
    MXFONT_PRINTF(6, 7);
MXFONT_API void SDL_PrintUTF8V(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const char* fmt,
                               va_list args) MXFONT_PRINTF(6, 0);
MXFONT_API void SDL_PrintUTF8Sized(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color,
                                   const char* fmt, ...) MXFONT_PRINTF(8, 9);
MXFONT_API void SDL_PrintUTF8SizedV(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color,
                                    const char* fmt, va_list args) MXFONT_PRINTF(8, 0);
MXFONT_API void SDL_PrintStringUTF8(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color,
                                    const char* text);
MXFONT_API void SDL_PrintStringUTF8Sized(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h,
                                         Uint32 color, const char* text);

// The box the matching UTF-8 print would fill, as SDL_MeasureText's; when
// `replaced` is not NULL, *replaced is set to how many characters were
// drawn with the replacement (missing from the font, or not UTF-8), so a
// program can tell that something was not shown as written (0 when the
// call draws nothing for a NULL font or text).
MXFONT_API SDL_TextSize SDL_MeasureUTF8(SDL_Font* font, int x, int y, int* replaced, const char* fmt, ...)
    MXFONT_PRINTF(5, 6);
MXFONT_API SDL_TextSize SDL_MeasureUTF8V(SDL_Font* font, int x, int y, int* replaced, const char* fmt, va_list args)
    MXFONT_PRINTF(5, 0);
MXFONT_API SDL_TextSize SDL_MeasureUTF8Sized(SDL_Font* font, int x, int y, int w, int h, int* replaced,
                                             const char* fmt, ...) MXFONT_PRINTF(7, 8);
MXFONT_API SDL_TextSize SDL_MeasureUTF8SizedV(SDL_Font* font, int x, int y, int w, int h, int* replaced,
                                              const char* fmt, va_list args) MXFONT_PRINTF(7, 0);
MXFONT_API SDL_TextSize SDL_MeasureStringUTF8(SDL_Font* font, int x, int y, const char* text, int* replaced);
MXFONT_API SDL_TextSize SDL_MeasureStringUTF8Sized(SDL_Font* font, int x, int y, int w, int h, const char* text,
                                                   int* replaced);

// --- Laying text out as the face does ------------------------------------
//
// The calls below lay text out by the font's metrics (SDL_get_font_metrics:
// those the font carries, or those worked out from its cells): each glyph
// is drawn with its cell column 0 at the pen plus its `left`, and moves the
// pen by its `advance`; a glyph without ink (a space) moves it by its own
// advance, at the start and end of a line too; a line's top is `line_skip`
// below the one before, and its cells are drawn `ascent` - `baseline` rows
// below its top, so that cell row `baseline` starts on the baseline. '\n'
// starts a line, '\t' moves the pen to the next tab stop, bytes 128 to 255
// draw nothing and move nothing; every other code is its glyph. A style
// record, passed per call, chooses the rest; a zeroed record (or NULL) is
// text at the font's own size, left-aligned, not wrapped.
//
// Scaled text (glyph_w, glyph_h) draws glyphs as SDL_PrintTextSized does
// and scales every metric in proportion: a horizontal one by glyph_w /
// width, a vertical one by glyph_h / height, rounded down, except
// `ascent` and `baseline`, which are rounded up (they are cell-row edges:
// drawn row ceil(r * glyph_h / height) is where cell row r starts).
// Scaled metrics are held within int's range. Letter spacing and tab
// widths are in drawn pixels and not scaled. A font without cells (of
// width or height 0) draws nothing, boxes and rules neither, but is still
// measured: along an axis without cells its metrics are used unscaled.

// Where lines stand inside the style's width (with none, inside the widest
// line's): left at 0, centred at floor((width - line) / 2), right at
// width - line.
typedef enum SDL_TextAlign {
    SDL_ALIGN_LEFT = 0,
    SDL_ALIGN_CENTER = 1,
    SDL_ALIGN_RIGHT = 2
} SDL_TextAlign;

// Style flags, ORed together in SDL_TextStyle.flags. Each draws the same
// onto a surface and into a new one (SDL_RenderLayout*); none changes where
// glyphs go or what the advance box is.
//  BOLD:          each glyph drawn a second time, one pixel right.
//  ITALIC:        glyph rows sheared: drawn row y moves right by
//                 floor((b - 1 - y) / 4) pixels, b the drawn row just below
//                 the line's baseline (right above it, left below).
//  UNDERLINE:     t rows (t = glyph_h / height, at least 1) under each line's
//                 advance box, max(0, (-descent - t) / 2) rows below the
//                 baseline's row.
//  STRIKETHROUGH: t rows through the middle of the x-height (from the top of
//                 'x''s ink to the baseline; half the ascent when 'x' draws
//                 nothing above it): starting (x_height + t) / 2 rows above
//                 the baseline.
//  BACKGROUND:    each line's advance box (its width pen to pen, line_skip
//                 high) filled with `background` before any text is drawn.
//  MONOSPACED:    for a font that carries no metrics: every glyph advances by
//                 the cell width, its cell column 0 at the pen (the cells as
//                 drawn); a font with metrics keeps its own.
//  WRAP:          lines broken to fit `width` (see SDL_TextStyle).
//  UTF8:          the text is UTF-8, as for SDL_PrintUTF8: a character
//                 beyond 127 is drawn with the font's glyph for it, placed
//                 and advancing by that glyph's metrics (those it carries,
//                 else worked out from its ink as for the 128 glyphs), and
//                 one the font lacks, or bytes that are not UTF-8, with the
//                 replacement SDL_set_font_replacement chooses (the box
//                 advancing by the cell width; nothing: the pen stays).
//                 SDL_TextMetrics.replaced counts them. Without it each
//                 byte is a character and bytes 128 to 255 draw nothing
//                 and move nothing.
#define SDL_TEXT_BOLD 0x01
#define SDL_TEXT_ITALIC 0x02
#define SDL_TEXT_UNDERLINE 0x04
#define SDL_TEXT_STRIKETHROUGH 0x08
#define SDL_TEXT_BACKGROUND 0x10
#define SDL_TEXT_MONOSPACED 0x20
#define SDL_TEXT_WRAP 0x40
#define SDL_TEXT_UTF8 0x80

// Wrapping (SDL_TEXT_WRAP with a width above 0) is greedy: a word (a run of
// characters other than ' ' and '\t') stays on its line when its last pen
// position, after the spaces before it, is at most `width` (a line exactly
// the width fits); otherwise it starts the next line and the spaces before
// it are dropped. A word wider than a line of its own is broken between
// characters where it crosses the width, each line keeping at least one
// character. A paragraph's leading spaces stay, unless its first word fits
// alone but not after them (they are then dropped); its trailing spaces
// stay as far as they fit.
typedef struct SDL_TextStyle {
    int glyph_w, glyph_h;  // glyphs scaled to this many pixels; 0 or less: the font's own size
    int width;             // the width that alignment and wrapping use, in pixels; 0 or less: none
    int align;             // an SDL_TextAlign; any other value is left
    int letter_spacing;    // pixels added to every glyph's advance, not scaled (a glyph never
                           // moves the pen left: advance + spacing below 0 counts as 0)
    int tab_width;         // tab stops every this many pixels from the line's start; 0 or less:
                           // 8 times the space's advance (letter spacing included)
    int flags;             // SDL_TEXT_ flags
    Uint32 background;     // pixel value of the box behind each line, with SDL_TEXT_BACKGROUND
} SDL_TextStyle;

// Formats fmt (as SDL_PrintText: cut after 4999 characters) and draws it
// laid out by the font's metrics and the style, in `color`, the first
// line's top-left corner at (x, y): with a width, x is the left edge of the
// box [x, x + width) that alignment uses. Only pixels inside the clip
// rectangle are stored, on surfaces of 1 to 4 bytes per pixel; a surface
// that needs locking is locked around each pixel, as SDL_PrintText does. A
// NULL surface, font or fmt draws nothing and sets SDL's error message.
MXFONT_API void SDL_PrintLayout(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color,
                                const SDL_TextStyle* style, const char* fmt, ...) MXFONT_PRINTF(7, 8);
MXFONT_API void SDL_PrintLayoutV(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color,
                                 const SDL_TextStyle* style, const char* fmt, va_list args) MXFONT_PRINTF(7, 0);
// The text as it is, not a format (a NULL text draws nothing).
MXFONT_API void SDL_PrintLayoutString(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color,
                                      const SDL_TextStyle* style, const char* text);

// A box of pixels [x, x + w) x [y, y + h), in int (an SDL_Rect's 16-bit
// fields cannot hold long or large text).
typedef struct SDL_TextRect {
    int x, y, w, h;
} SDL_TextRect;

// What a program needs to place laid-out text, all relative to the (x, y)
// the print call would get, at the style's size. Values beyond int's range
// are held at its limits.
#define SDL_TEXT_MAX_LINES 64
typedef struct SDL_TextMetrics {
    SDL_TextRect ink;  // every pixel drawn (background and rules too); 0 x 0 at (0, 0) when none is
    SDL_TextRect box;  // the advance box: the lines' widths pen to pen (trailing spaces included)
                       // and, with a width, [0, width); lines x line_skip high, from y 0
    int pen_x, pen_y;  // where the next glyph would go: after the last line's last character,
                       // on that line's top
    int lines;         // lines laid out (an empty text is one line; a final '\n' starts one)
    int ascent, descent, line_skip;  // the font's, at the style's size (descent 0 or negative)
    int line_widths[SDL_TEXT_MAX_LINES];  // pen to pen, of the first SDL_TEXT_MAX_LINES lines
    int replaced;      // with SDL_TEXT_UTF8: characters drawn with the replacement (missing from
                       // the font, or not UTF-8); else 0
} SDL_TextMetrics;

// What SDL_PrintLayout with the same font, style and text would draw. A
// NULL font or fmt gives a zeroed record and sets SDL's error message.
MXFONT_API SDL_TextMetrics SDL_MeasureLayout(SDL_Font* font, const SDL_TextStyle* style, const char* fmt, ...)
    MXFONT_PRINTF(3, 4);
MXFONT_API SDL_TextMetrics SDL_MeasureLayoutV(SDL_Font* font, const SDL_TextStyle* style, const char* fmt,
                                              va_list args) MXFONT_PRINTF(3, 0);
MXFONT_API SDL_TextMetrics SDL_MeasureLayoutString(SDL_Font* font, const SDL_TextStyle* style, const char* text);

// One glyph as the layout draws it at the style's size: *advance, how far
// it moves the pen (letter spacing included), and *ink, its drawn pixels
// with the pen at (0, 0) on a line's top (0 x 0 when it draws nothing);
// '\n' and '\t' are their glyphs here. Either pointer may be NULL. False,
// and nothing stored, for a NULL font or a code outside 0 to 127; with
// SDL_TEXT_UTF8 in the style, any code point from 0 to 0x10FFFF, beyond
// 127 the glyph it is drawn with (the replacement's for one the font
// lacks).
MXFONT_API bool SDL_GlyphLayout(SDL_Font* font, const SDL_TextStyle* style, int code, int* advance,
                                SDL_TextRect* ink);

// --- Text on a surface of its own ----------------------------------------
//
// New surfaces holding the laid-out text, sized by its advance box (as
// SDL_ttf's TTF_Render* are) and drawn as SDL_PrintLayoutString draws it:
// the caller frees them with SDL_FreeSurface. The surface's own background
// stands behind the text; the style's SDL_TEXT_BACKGROUND is not drawn.
// NULL (and SDL's error set) when the text is empty, when its box is wider
// than 16383 pixels, higher than 65535 or more than 2 GB (what SDL 1.2
// makes), or when memory runs out. SDL 1.2 blends a surface with per-pixel
// alpha by that alpha alone, whatever SDL_SetAlpha sets: fade a Solid
// surface with SDL_SetAlpha, or scale a Blended one's alpha channel.

// 8 bits per pixel with a colour key: pixel 0 transparent, 1 the text.
MXFONT_API SDL_Surface* SDL_RenderLayoutSolid(SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg,
                                              const char* text);
// 8 bits per pixel, pixel 0 the background colour, 1 the text.
MXFONT_API SDL_Surface* SDL_RenderLayoutShaded(SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg,
                                               SDL_Color bg, const char* text);
// 32 bits per pixel with per-pixel alpha (SDL_SRCALPHA): the text in fg
// with alpha 255, everything else transparent.
MXFONT_API SDL_Surface* SDL_RenderLayoutBlended(SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg,
                                                const char* text);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
