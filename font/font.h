// mxfont: bitmap fonts for SDL 1.2.
//
// A font is 128 glyphs, one per 7-bit character code, all of one width and
// height. Each glyph is a grid of 32-bit cells; a cell is drawn when it
// differs from the font's `blank` value. Storage is owned by the record.
// Every failure sets SDL's error message (SDL_GetError) and says why.
#ifndef MXFONT_FONT_FONT_H
#define MXFONT_FONT_FONT_H

#include <SDL.h>

#ifdef __cplusplus
#include <cstdint>
#include <cstring>
#else
#include <stdbool.h>
#include <stdint.h>
#include <string.h>
#endif

// The library's version. CMake's package version and the pkg-config file
// are read from these three lines.
#define MXFONT_MAJOR_VERSION 0
#define MXFONT_MINOR_VERSION 2
#define MXFONT_PATCHLEVEL 0

// Marks the functions that a shared build of the library exports; nothing
// else leaves it.
#if defined(__GNUC__)
#define MXFONT_API __attribute__((visibility("default")))
#else
#define MXFONT_API
#endif

// The header's small helpers: inline in C++, static inline in C, so that a
// C program may include them in any number of files.
#ifdef __cplusplus
#define MXFONT_INLINE inline
#else
#define MXFONT_INLINE static inline
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The glyphs read into the form drawing uses (SDL_prepare_font); opaque.
typedef struct SDL_PreparedFont SDL_PreparedFont;

// Glyphs for Unicode code points beyond 127, one bit per cell
// (SDL_set_font_chars); opaque.
typedef struct SDL_FontChars SDL_FontChars;

// A run of code points, first to last, both included.
typedef struct SDL_CharRange {
    uint32_t first;
    uint32_t last;
} SDL_CharRange;

// Where the face puts one glyph, in pixels at the font's own size.
typedef struct SDL_GlyphMetrics {
    int32_t advance;  // how far the pen moves after the glyph, >= 0
    int32_t left;     // where the glyph's cell column 0 lies, from the pen (may be negative)
} SDL_GlyphMetrics;

// The spacing a face gives its glyphs, in pixels at the font's own size:
// what laying text out as the face does needs (SDL_PrintLayout and the
// other calls of draw/draw.h that take a style). A line's top is where
// its text is placed; its baseline lies `ascent` below that, and the
// glyphs' cells are drawn with row `baseline` just below it.
typedef struct SDL_FontMetrics {
    int32_t ascent;      // pixels from a line's top down to the baseline
    int32_t descent;     // pixels from the baseline down to the line's bottom, 0 or negative (as SDL_ttf)
    int32_t line_skip;   // pixels from one line's top to the next one's
    int32_t baseline;    // the cell row just below the baseline: rows 0 .. baseline - 1 stand above it
    int32_t monospaced;  // 1 when the face gives every glyph the same advance, else 0
    char name[64];       // the face's name, UTF-8, zero-terminated; may be empty
    SDL_GlyphMetrics glyphs[128];  // per code; a glyph without ink is a space of its advance
} SDL_FontMetrics;

// The in-memory font. Cell (x, y) of the glyph for code c is
// glyphs[c][x][y]: column first, x from the left edge, y from the top.
// Either all 128 glyph references are empty or all are present, each with
// `width` columns of `height` cells.
typedef struct SDL_Font {
    int32_t width;    // columns in every glyph, >= 0
    int32_t height;   // rows in every glyph, >= 0
    int32_t blank;    // the cell value that is never drawn
    int32_t** glyphs[128];  // per code: column table of `width` columns
    SDL_PreparedFont* prepared;  // null until SDL_prepare_font; owned
    SDL_FontMetrics* metrics;    // null, or the spacing the font carries (SDL_set_font_metrics); owned
    SDL_FontChars* chars;        // null, or glyphs beyond code 127 (SDL_set_font_chars); owned
} SDL_Font;

// --- Record life ---------------------------------------------------------

// Releases all glyph storage, the prepared form, the metrics and the glyphs
// beyond code 127, and leaves
// the font empty (all fields 0, no glyphs). Harmless on an empty font; a
// NULL font does nothing.
MXFONT_API void SDL_free_font(SDL_Font* font);

// Releases what the font held, then gives it 128 glyphs of width x height
// cells, every cell set to `fill`, and `blank` set to 0. Sizes must not be
// negative. If storage cannot be allocated the font is left empty (no
// glyphs) and SDL's error says "SDL_init_font: out of memory"; no call of
// the library lets an exception out to its caller. A NULL font does nothing.
MXFONT_API void SDL_init_font(SDL_Font* font, int width, int height, int fill);

// Reads every glyph once into the form that drawing uses and keeps it with
// the font, so that printing and measuring then read no cell: games that
// draw the same glyphs every frame should prepare their fonts. After
// changing the cells or `blank` of a prepared font, call SDL_prepare_font
// again; glyphs beyond 127 given after preparing (SDL_set_font_chars) are
// drawn as in a font not prepared until then. SDL_free_font releases the prepared form; SDL_init_font and
// SDL_read_font drop it. A font that is never prepared draws the same
// pixels. Out of memory leaves the font unprepared (SDL_GetError says so);
// a NULL font does nothing. For glyphs of up to 32 x 64 cells, the first
// print on a surface of a new pitch and pixel size also keeps the glyphs'
// pixels as offsets for that layout (about 10 KB for the demo's font), for
// the 16 layouts printed on most lately within 1 MB: a layout not printed
// on lately gives its offsets up to a new one, and prints on a layout whose
// offsets are kept allocate nothing. Printing one prepared font from
// several threads at once is safe.
MXFONT_API void SDL_prepare_font(SDL_Font* font);

// Gives the font the built-in one: 8 x 13 cells of the public-domain
// misc-fixed 6x13 font, codes 32 to 126 (every one but space has ink; the
// others are blank), with the face's metrics (monospaced, an advance of 6).
// Releases what the font held; a NULL font does nothing.
MXFONT_API void SDL_init_builtin_font(SDL_Font* font);

// --- Metrics -------------------------------------------------------------

// Fills *out with the font's spacing: the metrics it carries, or, for a
// font without them, metrics worked out from its cells:
// - a glyph with ink: `left` puts its leftmost drawn column at the pen and
//   `advance` is its ink's width plus one blank pixel;
// - a glyph without ink (a space): `left` 0, `advance` a third of the cell
//   width, rounded up;
// - `baseline` one row below the deepest drawn row of 'x' (the cell height
//   when 'x' has no ink), `ascent` = `baseline`, `descent` = `baseline` -
//   height, `line_skip` = height, `monospaced` 0, `name` empty.
// Returns 1 when the font carries its metrics, 0 when they were worked
// out, -1 for a NULL font or out (which sets SDL's error message; *out, if
// there is one, is then zeroed).
MXFONT_API int SDL_get_font_metrics(const SDL_Font* font, SDL_FontMetrics* out);

// Gives the font a copy of *metrics to carry (SDL_write_font saves it with
// the font), or, with NULL, drops what it carries. False, and the font as
// it was, for a NULL font or when out of memory. A font file holds metrics
// within bounds (advances 0 to 1000, `left` -1000 to 1000, ascent and line
// skip 0 to 1000, descent -1000 to 0, baseline 0 to the height, a UTF-8
// name without control characters): SDL_write_font saves no others.
MXFONT_API bool SDL_set_font_metrics(SDL_Font* font, const SDL_FontMetrics* metrics);

// --- Glyphs beyond code 127 --------------------------------------------

// A font may hold glyphs for any Unicode code points from 128 to 0x10FFFF
// beside its 128 cell glyphs: of the same width and height, each cell only
// drawn or not (one bit), with or without metrics of its own. They are
// kept compactly in the font's `chars` and saved with it (README: "Font
// files that carry their spacing"); the 128 glyphs and the functions that
// draw them are unchanged by them.
//
// Gives the font `count` such glyphs (replacing those it held), or, with
// count 0, drops them. `codes` are the code points, rising, from 128 to
// 0x10FFFF; `bits` holds the glyphs in that order, each `height` rows of
// (width + 7) / 8 bytes, the top row first, bit 7 (0x80) of a row's first
// byte its leftmost column (bits past the width are ignored); `metrics` is
// NULL or one SDL_GlyphMetrics per glyph (advance 0 to 1000, left -1000 to
// 1000). The font's width and height must not change while it holds them
// (SDL_init_font and SDL_read_font drop them). False, with SDL's error
// saying why and the font as it was, for a NULL font, codes that do not
// rise within that range, metrics out of bounds, or no memory.
MXFONT_API bool SDL_set_font_chars(SDL_Font* font, size_t count, const uint32_t* codes, const unsigned char* bits,
                                   const SDL_GlyphMetrics* metrics);

// What text in UTF-8 (draw/draw.h) draws for a character the font has no
// glyph for, and for bytes that are not UTF-8:
//   SDL_REPLACE_GLYPH  the font's glyph for U+FFFD when it has one, else a
//                      box of the cell's size (the default);
//   SDL_REPLACE_NONE   nothing: the pen stays, as for bytes 128 to 255 in
//                      the 7-bit calls;
//   SDL_REPLACE_BOX    the box, whatever the font holds.
// The box is the outline of cell columns 1 to width - 1 (0 to width - 1
// in cells narrower than 3) and of every row; laid out by metrics it
// advances by the cell width. Measuring counts the characters replaced
// either way. The choice is the program's: it is not saved with the font,
// and SDL_init_font, SDL_read_font and SDL_free_font return it to
// SDL_REPLACE_GLYPH. False for a NULL font or another value, or when out
// of memory (the choice then stays).
#define SDL_REPLACE_GLYPH 0
#define SDL_REPLACE_NONE 1
#define SDL_REPLACE_BOX 2
MXFONT_API bool SDL_set_font_replacement(SDL_Font* font, int replacement);
MXFONT_API int SDL_get_font_replacement(const SDL_Font* font);

// How many glyphs beyond code 127 the font holds (0 for a NULL font).
MXFONT_API size_t SDL_font_char_count(const SDL_Font* font);

// The runs of code points beyond 127 the font holds, ascending and never
// touching: up to `max` are written to `out` (which may be NULL with max
// 0); returns how many there are.
MXFONT_API size_t SDL_get_font_char_ranges(const SDL_Font* font, SDL_CharRange* out, size_t max);

// Whether the font has a glyph for `code` (codes 0 to 127: its cells, when
// it has glyphs): 1, with the glyph's rows written to `bits` (if not NULL:
// height rows of (width + 7) / 8 bytes, as SDL_set_font_chars takes them)
// and its metrics to `metrics` (if not NULL: those it carries, else worked
// out as SDL_get_font_metrics does for a font without metrics); 0 when it
// has none (nothing written); -1 for a NULL font.
MXFONT_API int SDL_get_font_char(const SDL_Font* font, uint32_t code, unsigned char* bits,
                                 SDL_GlyphMetrics* metrics);

// --- Font file -----------------------------------------------------------

// Replaces the font with the one in the file at `path`. Returns true when
// the file held a valid header (magic -100, sizes 0..250): the font then has
// 128 glyphs, and cells that the file does not supply equal `blank`.
// Returns false when no font was read: the font is empty when the file
// cannot be opened (a directory cannot) or a read of it fails, when `path`
// is NULL and when storage cannot be allocated, and the blank 20 x 25 font
// (all cells 0, blank 0) when the header is short, has a wrong magic number
// or a size out of range. Never throws. A NULL font gives false.
// After its 128 glyphs a file may hold the font's metrics and glyphs beyond
// code 127 (README: "Font files that carry their spacing"): a sound block
// gives the font its `metrics` and `chars`; other data after the glyphs is
// ignored; a damaged block (cut short, a wrong checksum, version or length,
// a value out of bounds) is refused whole: the font still reads (true)
// with its 128 glyphs only, and SDL's error message says "'PATH': metrics
// block refused: WHY".
MXFONT_API bool SDL_read_font(SDL_Font* font, const char* path);

// Reads the font from a stream, exactly as SDL_read_font reads a file (a
// refused metrics block's message has no path): a
// stream that ends early is a file that ends early, and one whose read
// fails (returns -1, or claims more bytes than asked for, or gives 0 while
// setting SDL's error message or, for SDL 1.2's own file streams, leaving
// their C file in error) is a read that fails. SDL's error message is
// cleared before each read of the stream. A NULL stream gives false and an empty font. When freesrc is
// non-zero the stream is closed (SDL_RWclose) before returning, whatever
// the outcome.
MXFONT_API bool SDL_read_font_RW(SDL_Font* font, SDL_RWops* src, int freesrc);

// Writes the font (header and all 128 glyphs, then, when the font carries
// `metrics` or `chars`, their block) to `path`; a font without them gives
// the bytes it always has. Metrics out of the block's bounds (README) are not
// saved: nothing is written and the error says which value is wrong. A regular file is
// replaced only once it has been written in full, keeping its owner, group
// and mode; on any failure the old file is untouched and no stray file is
// left. A symbolic link is followed: the file it names is written (or
// made); a loop of links is an error. Anything else (a FIFO, a device) is
// written through, as a plain open would. A new file gets mode 0666 less
// the umask. Another user's file whose replacement cannot be given back to
// that user (saving into a shared folder) is not saved, and stays as it
// was. A font whose width or height lies outside 0 to 250, which no read
// would take back, is not saved, and the path is not touched. The outcome
// is told by SDL_GetError only (clear it first); a NULL font or path saves
// nothing.
MXFONT_API void SDL_write_font(SDL_Font* font, const char* path);

// Writes the same bytes as SDL_write_font to a stream. True only when every
// byte was written (and, with freesrc non-zero, the stream then closed
// without error): SDL 1.2's own file streams are flushed and their C file
// checked. When freesrc is non-zero the stream is closed before
// returning, whatever the outcome. A NULL font or stream gives false, and
// so does a font of a size outside 0 to 250, of which nothing is written.
MXFONT_API bool SDL_write_font_RW(SDL_Font* font, SDL_RWops* dst, int freesrc);

#ifdef __cplusplus
}  // extern "C"
#endif

// SDL_zero(p) sets every byte of *p to zero; for SDL_Font that is the empty
// state. It releases nothing: use it only on a record without storage. It
// takes a pointer, in C and C++ alike. SDL2's headers, and SDL 1.2 headers
// that borrow from them (Emscripten's), define an SDL_zero of their own
// that takes an object: this header replaces it, so after it SDL_zero
// always means this one.
#ifdef SDL_zero
#undef SDL_zero
#endif
#ifdef __cplusplus
template <typename T>
inline void SDL_zero(T* record) {
    memset(static_cast<void*>(record), 0, sizeof *record);
}
#else
#define SDL_zero(p) ((void)memset((p), 0, sizeof *(p)))
#endif

#endif
