/* mxfont from C: read a font, prepare it, print and measure with it, lay
   text out by its metrics, use the built-in font and the va_list forms,
   and keep a font in memory through SDL_RWops. Checks what it drew; prints
   "ok" and returns 0 when all is well.

       c_consumer FONT.mxf */
#include <draw/draw.h>
#include <font/font.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAIL: %s (%s)\n", what, SDL_GetError());
        ++failures;
    }
}

/* A printf-style wrapper of the program's own, over the va_list forms. */
static SDL_TextSize print_and_measure(SDL_Surface* s, SDL_Font* font, int x, int y, Uint32 color,
                                      const char* fmt, ...) MXFONT_PRINTF(6, 7);
static SDL_TextSize print_and_measure(SDL_Surface* s, SDL_Font* font, int x, int y, Uint32 color,
                                      const char* fmt, ...) {
    SDL_TextSize size;
    va_list args;
    va_start(args, fmt);
    SDL_PrintTextV(s, font, x, y, color, fmt, args);
    va_end(args);
    va_start(args, fmt);
    size = SDL_MeasureTextV(font, x, y, fmt, args);
    va_end(args);
    return size;
}

static Uint32 pixel_at(SDL_Surface* s, int x, int y) {
    return ((Uint32*)s->pixels)[y * (s->pitch / 4) + x];
}

/* Some pixel of `color` is drawn, every one lies inside the box at (x, y),
   and the box's last row and last column each hold one. */
static int ink_fills_box(SDL_Surface* s, int x, int y, SDL_TextSize box, Uint32 color) {
    int px, py, any = 0, bottom = 0, right = 0;
    for (py = 0; py < s->h; ++py)
        for (px = 0; px < s->w; ++px) {
            if (pixel_at(s, px, py) != color) continue;
            if (px < x || py < y || px >= x + box.w || py >= y + box.h) return 0;
            any = 1;
            bottom |= py == y + box.h - 1;
            right |= px == x + box.w - 1;
        }
    return any && bottom && right;
}

int main(int argc, char** argv) {
    SDL_Font font, copy;
    SDL_Surface* s;
    SDL_TextSize box;
    SDL_TextMetrics metrics;
    SDL_TextRect ink;
    int advance = 0;
    SDL_RWops* rw;
    static unsigned char file[16 + 128 * 250 * 250 * 4];
    int c, x, y, same = 1;

    if (argc != 2) return fprintf(stderr, "usage: c_consumer FONT.mxf\n"), 2;
    SDL_zero(&font);
    SDL_zero(&copy);
    s = SDL_CreateRGBSurface(SDL_SWSURFACE, 400, 100, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    check(s != NULL, "a surface");
    if (s == NULL) return 1;

    /* A solid 2 x 3 font: "AB" covers columns 0 to 2 (B starts on A's
       last column) and rows 0 to 2, at (5, 6). */
    SDL_init_font(&font, 2, 3, 1);
    SDL_PrintText(s, &font, 5, 6, 0x123456, "%s", "AB");
    for (y = 0; y < 100; ++y)
        for (x = 0; x < 400; ++x)
            same &= (pixel_at(s, x, y) == 0x123456) == (x >= 5 && x <= 7 && y >= 6 && y <= 8);
    check(same, "a solid font draws exactly its cells");

    /* Laid out by the metrics worked out from its cells: each glyph
       advances by its ink and one blank column, and "A%" is a string, not
       a format. */
    SDL_FillRect(s, NULL, 0);
    SDL_PrintLayoutString(s, &font, 5, 6, 0x123456, NULL, "A%");
    for (y = 0; y < 100; ++y)
        for (x = 0; x < 400; ++x)
            same &= (pixel_at(s, x, y) == 0x123456) == ((x == 5 || x == 6 || x == 8 || x == 9) && y >= 6 && y <= 8);
    check(same, "a string laid out by the font's metrics");
    metrics = SDL_MeasureLayoutString(&font, NULL, "A%");
    check(metrics.box.w == 6 && metrics.box.h == 3 && metrics.pen_x == 6 && metrics.lines == 1 && metrics.ink.w == 5,
          "SDL_MeasureLayoutString");
    check(SDL_GlyphLayout(&font, NULL, 'A', &advance, &ink) && advance == 3 && ink.w == 2 && ink.h == 3,
          "SDL_GlyphLayout");

    /* The font file, prepared: what it draws fills the measured box. */
    check(SDL_read_font(&font, argv[1]), "SDL_read_font");
    SDL_prepare_font(&font);
    SDL_FillRect(s, NULL, 0);
    box = print_and_measure(s, &font, 3, 4, 0xABCDEF, "C %s %d", "is", 99);
    check(ink_fills_box(s, 3, 4, box, 0xABCDEF), "a prepared font's text fills its measured box");

    /* Through a stream, to memory and back: the same cells. */
    rw = SDL_RWFromMem(file, sizeof file);
    check(SDL_write_font_RW(&font, rw, 1), "SDL_write_font_RW");
    check(SDL_read_font_RW(&copy, SDL_RWFromConstMem(file, sizeof file), 1), "SDL_read_font_RW");
    check(copy.width == font.width && copy.height == font.height && copy.blank == font.blank, "the header read back");
    for (c = 0; c < 128 && copy.glyphs[c] != NULL; ++c)
        for (x = 0; x < font.width; ++x)
            for (y = 0; y < font.height; ++y) same &= copy.glyphs[c][x][y] == font.glyphs[c][x][y];
    check(same, "the cells read back");

    /* The built-in font, scaled twice over. */
    SDL_init_builtin_font(&font);
    SDL_FillRect(s, NULL, 0);
    SDL_PrintTextSized(s, &font, 10, 20, 16, 26, 0x00FF00, "Hello\nC");
    box = SDL_MeasureTextSized(&font, 10, 20, 16, 26, "Hello\nC");
    check(ink_fills_box(s, 10, 20, box, 0x00FF00), "the built-in font's text fills its measured box");
    check(SDL_GetFX(&font, 15, 16) == 7 && SDL_GetFZ(&font, 25, 26) == 12, "SDL_GetFX and SDL_GetFZ");
    SDL_SetPixel(s, 399, 99, 0x0000FF);
    check(pixel_at(s, 399, 99) == 0x0000FF, "SDL_SetPixel");

    SDL_free_font(&font);
    SDL_free_font(&copy);
    SDL_FreeSurface(s);
    if (failures == 0) printf("ok: mxfont %d.%d.%d from C\n", MXFONT_MAJOR_VERSION, MXFONT_MINOR_VERSION, MXFONT_PATCHLEVEL);
    return failures == 0 ? 0 : 1;
}
