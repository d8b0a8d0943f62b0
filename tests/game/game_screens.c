/* A game's screens, drawn from C with the layout by the face's metrics:
   a score right-aligned by "%5d" in a monospaced face and by alignment in
   a proportional one, a centred menu, a wrapped dialog, a high-score table
   on tab stops, a message with spaces at both ends on its background box,
   a string with '%' in it, a message faded in on a surface of its own, and
   a monospaced line with punctuation. Every screen is compared, pixel for
   pixel, with a plain walk of the fonts' cells and metrics written here,
   not with anything of the library's layout. Prints "ok" and returns 0
   when all is well.

       game_screens PROPORTIONAL.mxf MONOSPACED.mxf */
#include <draw/draw.h>
#include <font/font.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SCREEN_W 320
#define SCREEN_H 200

static int failures = 0;

static void check(int ok, const char* screen, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAIL: %s: %s\n", screen, what);
        ++failures;
    }
}

/* --- The expected pictures --------------------------------------------- */

typedef struct Picture {
    Uint32 pixels[SCREEN_H][SCREEN_W];
} Picture;

static void set_pixel(Picture* p, long x, long y, Uint32 v) {
    if (x >= 0 && y >= 0 && x < SCREEN_W && y < SCREEN_H) p->pixels[y][x] = v;
}

static void fill_box(Picture* p, long x, long y, long w, long h, Uint32 v) {
    long i, j;
    for (j = 0; j < h; ++j)
        for (i = 0; i < w; ++i) set_pixel(p, x + i, y + j, v);
}

/* A line of laid-out text: the characters [begin, end). */
typedef struct Line {
    const char* begin;
    const char* end;
} Line;

#define MAX_LINES 32

/* The layout, as the fonts' metrics and the style say it: each glyph's
   cells drawn from the pen plus its `left`, `ascent` - `baseline` rows
   below its line's top; the pen moved by its advance plus the letter
   spacing; a tab to the next stop (every tab_width pixels, by default 8
   spaces); lines line_skip apart, each placed in the width (or, without
   one, the widest line) by the alignment; with wrapping, as many words on
   a line as fit, broken at the spaces between them. */
typedef struct Walk {
    SDL_Font* font;
    SDL_FontMetrics m;
    SDL_TextStyle style;
    Line lines[MAX_LINES];
    long widths[MAX_LINES];
    int count;
} Walk;

static long advance_of(const Walk* w, unsigned c) {
    long a = w->m.glyphs[c].advance;
    if ((w->style.flags & SDL_TEXT_MONOSPACED) && w->font->metrics == NULL) a = w->font->width;
    a += w->style.letter_spacing;
    return a < 0 ? 0 : a;
}

static long left_of(const Walk* w, unsigned c) {
    if ((w->style.flags & SDL_TEXT_MONOSPACED) && w->font->metrics == NULL) return 0;
    return w->m.glyphs[c].left;
}

static long tab_stop(const Walk* w, long pen) {
    long tab = w->style.tab_width > 0 ? w->style.tab_width : 8 * advance_of(w, ' ');
    return tab > 0 ? (pen / tab + 1) * tab : pen;
}

/* The pen after the characters [b, e) of a line, from 0. */
static long width_of(const Walk* w, const char* b, const char* e) {
    long pen = 0;
    for (; b < e; ++b) {
        const unsigned c = (unsigned char)*b;
        if (c == '\t') pen = tab_stop(w, pen);
        else if (c < 128) pen += advance_of(w, c);
    }
    return pen;
}

static void add_line(Walk* w, const char* b, const char* e) {
    if (w->count == MAX_LINES) return;
    w->lines[w->count].begin = b;
    w->lines[w->count].end = e;
    w->widths[w->count] = width_of(w, b, e);
    ++w->count;
}

/* The words of [b, e), separated by single spaces, as many on a line as
   fit the width (every word of these screens fits a line alone). */
static void wrap(Walk* w, const char* b, const char* e) {
    const char* line = b;
    const char* word = b;
    while (word < e) {
        const char* word_end = word;
        while (word_end < e && *word_end != ' ') ++word_end;
        if (word != line && width_of(w, line, word_end) > w->style.width) {
            add_line(w, line, word - 1);
            line = word;
        }
        word = word_end < e ? word_end + 1 : e;
    }
    add_line(w, line, e);
}

static void walk_lines(Walk* w, const char* text) {
    const char* b = text;
    w->count = 0;
    for (;;) {
        const char* e = strchr(b, '\n');
        if (e == NULL) e = b + strlen(b);
        if (w->style.flags & SDL_TEXT_WRAP) wrap(w, b, e);
        else add_line(w, b, e);
        if (*e == '\0') break;
        b = e + 1;
    }
}

static Walk walk_of(SDL_Font* font, const SDL_TextStyle* style, const char* text) {
    Walk w;
    memset(&w, 0, sizeof w);
    w.font = font;
    SDL_get_font_metrics(font, &w.m);
    if (style != NULL) w.style = *style;
    walk_lines(&w, text);
    return w;
}

static long align_width(const Walk* w) {
    long widest = 0;
    int i;
    if (w->style.width > 0) return w->style.width;
    for (i = 0; i < w->count; ++i)
        if (w->widths[i] > widest) widest = w->widths[i];
    return widest;
}

static long line_x(const Walk* w, int i) {
    const long room = align_width(w) - w->widths[i];
    if (w->style.align == SDL_ALIGN_RIGHT) return room;
    if (w->style.align == SDL_ALIGN_CENTER) return room >= 0 ? room / 2 : -((1 - room) / 2); /* rounded down */
    return 0;
}

static void draw_glyph(Picture* p, const Walk* w, unsigned c, long x, long top, Uint32 color) {
    int cx, cy;
    if (w->font->glyphs[c] == NULL) return;
    for (cx = 0; cx < w->font->width; ++cx)
        for (cy = 0; cy < w->font->height; ++cy)
            if (w->font->glyphs[c][cx][cy] != w->font->blank)
                set_pixel(p, x + left_of(w, c) + cx, top + w->m.ascent - w->m.baseline + cy, color);
}

/* The text drawn into the picture with its first line's top-left corner at
   (x, y): each line's advance box in `background` first when the style
   asks for it, then the glyphs. */
static void reference(Picture* p, SDL_Font* font, const SDL_TextStyle* style, long x, long y, Uint32 color,
                      const char* text) {
    const Walk w = walk_of(font, style, text);
    int i;
    if (w.style.flags & SDL_TEXT_BACKGROUND)
        for (i = 0; i < w.count; ++i)
            fill_box(p, x + line_x(&w, i), y + (long)i * w.m.line_skip, w.widths[i], w.m.line_skip,
                     w.style.background);
    for (i = 0; i < w.count; ++i) {
        const long start = x + line_x(&w, i), top = y + (long)i * w.m.line_skip;
        long pen = start;
        const char* c;
        for (c = w.lines[i].begin; c < w.lines[i].end; ++c) {
            const unsigned code = (unsigned char)*c;
            if (code == '\t') {
                pen = start + tab_stop(&w, pen - start);
                continue;
            }
            if (code >= 128) continue;
            draw_glyph(p, &w, code, pen, top, color);
            pen += advance_of(&w, code);
        }
    }
}

/* --- Comparing ---------------------------------------------------------- */

static Uint32 pixel_at(SDL_Surface* s, int x, int y) {
    return ((Uint32*)s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFF;
}

/* Every pixel of the screen is the picture's, within `tolerance` in each
   colour channel. */
static void compare(SDL_Surface* screen, const Picture* expected, int tolerance, const char* name) {
    int x, y, k, wrong = 0;
    for (y = 0; y < SCREEN_H; ++y)
        for (x = 0; x < SCREEN_W; ++x) {
            const Uint32 got = pixel_at(screen, x, y), want = expected->pixels[y][x];
            for (k = 0; k < 24; k += 8) {
                const int d = (int)((got >> k) & 0xFF) - (int)((want >> k) & 0xFF);
                if (d > tolerance || d < -tolerance) {
                    if (wrong++ == 0)
                        fprintf(stderr, "FAIL: %s: pixel (%d, %d) is %06X, expected %06X\n", name, x, y,
                                (unsigned)got, (unsigned)want);
                    break;
                }
            }
        }
    if (wrong > 0) {
        fprintf(stderr, "FAIL: %s: %d pixels differ\n", name, wrong);
        ++failures;
    }
}

/* Some pixel of the picture is `color`: the screen is not an empty one. */
static int shows(const Picture* p, Uint32 color) {
    int x, y;
    for (y = 0; y < SCREEN_H; ++y)
        for (x = 0; x < SCREEN_W; ++x)
            if (p->pixels[y][x] == color) return 1;
    return 0;
}

/* The measured layout is the walk's: its advance box, its lines and their
   widths, and the pen after the text. */
static void check_measure(SDL_Font* font, const SDL_TextStyle* style, const char* text, const char* name) {
    const Walk w = walk_of(font, style, text);
    const SDL_TextMetrics m = SDL_MeasureLayoutString(font, style, text);
    int i, widths_ok = 1;
    check(m.lines == w.count, name, "the measured number of lines");
    for (i = 0; i < w.count && i < m.lines; ++i) widths_ok &= m.line_widths[i] == w.widths[i];
    check(widths_ok, name, "the measured line widths");
    check(m.box.w == align_width(&w), name, "the advance box's width");
    check(m.box.h == w.count * w.m.line_skip, name, "the advance box's height");
    check(m.pen_x == line_x(&w, w.count - 1) + w.widths[w.count - 1], name, "the pen after the text");
    check(m.pen_y == (w.count - 1) * w.m.line_skip, name, "the line the pen ends on");
}

/* --- The screens ---------------------------------------------------------- */

static SDL_Font proportional, monospaced;
static SDL_Surface* screen;
static Picture expected;

static void clear(Uint32 color) {
    int x, y;
    SDL_FillRect(screen, NULL, color);
    for (y = 0; y < SCREEN_H; ++y)
        for (x = 0; x < SCREEN_W; ++x) expected.pixels[y][x] = color;
}

static SDL_TextStyle style_of(int width, int align, int flags) {
    SDL_TextStyle s;
    memset(&s, 0, sizeof s);
    s.width = width;
    s.align = align;
    s.flags = flags;
    return s;
}

/* The HUD: the score right-aligned two ways. "%5d" pads with spaces, which
   move the pen by the space's advance: in the monospaced face, whose
   digits and space advance alike, the numbers' last digits line up. In the
   proportional face alignment does it, inside 100 pixels. */
static void hud(void) {
    const SDL_TextStyle right = style_of(100, SDL_ALIGN_RIGHT, 0), mono = style_of(0, SDL_ALIGN_LEFT, SDL_TEXT_MONOSPACED);
    const int scores[3] = {7, 420, 31337};
    char text[16];
    int i;
    clear(0);
    for (i = 0; i < 3; ++i) {
        SDL_PrintLayout(screen, &monospaced, 10, 10 + 20 * i, 0xFFFF00, &mono, "%5d", scores[i]);
        sprintf(text, "%5d", scores[i]);
        reference(&expected, &monospaced, &mono, 10, 10 + 20 * i, 0xFFFF00, text);
        check(SDL_MeasureLayout(&monospaced, &mono, "%5d", scores[i]).pen_x ==
                  SDL_MeasureLayout(&monospaced, &mono, "%5d", 0).pen_x,
              "hud", "\"%5d\" ends every score at one column in the monospaced face");
        SDL_PrintLayout(screen, &proportional, 150, 10 + 25 * i, 0x00FFFF, &right, "%d", scores[i]);
        sprintf(text, "%d", scores[i]);
        reference(&expected, &proportional, &right, 150, 10 + 25 * i, 0x00FFFF, text);
        check_measure(&proportional, &right, text, "right-aligned score");
    }
    check(shows(&expected, 0xFFFF00) && shows(&expected, 0x00FFFF), "hud", "the reference draws the scores");
    compare(screen, &expected, 0, "hud");
}

/* The title menu, its lines centred across the screen in one call. */
static void menu(void) {
    const SDL_TextStyle centred = style_of(SCREEN_W, SDL_ALIGN_CENTER, 0);
    const char* items = "New game\nLoad game\nOptions\n\nQuit";
    clear(0x000040);
    SDL_PrintLayoutString(screen, &proportional, 0, 30, 0xFFFFFF, &centred, items);
    reference(&expected, &proportional, &centred, 0, 30, 0xFFFFFF, items);
    check_measure(&proportional, &centred, items, "menu");
    compare(screen, &expected, 0, "menu");
}

/* A dialog box, its text wrapped to 180 pixels on a background. */
static void dialog(void) {
    const SDL_TextStyle wrapped = style_of(180, SDL_ALIGN_LEFT, SDL_TEXT_WRAP);
    const char* text = "The old man looks up from his map. It is dangerous to go alone: take this lamp, "
                       "and mind the bridge.";
    SDL_Rect box = {60, 40, 200, 120};
    clear(0);
    SDL_FillRect(screen, &box, 0x402000);
    fill_box(&expected, 60, 40, 200, 120, 0x402000);
    SDL_PrintLayoutString(screen, &proportional, 70, 50, 0xFFE0C0, &wrapped, text);
    reference(&expected, &proportional, &wrapped, 70, 50, 0xFFE0C0, text);
    check_measure(&proportional, &wrapped, text, "dialog");
    check(SDL_MeasureLayoutString(&proportional, &wrapped, text).lines > 2, "dialog", "the text is wrapped");
    compare(screen, &expected, 0, "dialog");
}

/* The high-score table: rank, name and score on tab stops 70 pixels apart,
   whatever the names' widths. */
static void high_scores(void) {
    SDL_TextStyle table = style_of(0, SDL_ALIGN_LEFT, 0);
    const char* rows = "1.\tWILLOW\t31337\n2.\tAL\t12000\n3.\tMAXIMILIAN\t9500\n4.\tJO\t420";
    table.tab_width = 70;
    clear(0);
    SDL_PrintLayoutString(screen, &proportional, 20, 20, 0xC0FFC0, &table, rows);
    reference(&expected, &proportional, &table, 20, 20, 0xC0FFC0, rows);
    check_measure(&proportional, &table, rows, "high scores");
    compare(screen, &expected, 0, "high scores");
}

/* "  READY  " on its background box: the spaces at both ends move the pen
   and widen the box, and the text is centred with them. */
static void ready(void) {
    SDL_TextStyle boxed = style_of(SCREEN_W, SDL_ALIGN_CENTER, SDL_TEXT_BACKGROUND);
    const Walk plain = walk_of(&proportional, NULL, "READY");
    const Walk spaced = walk_of(&proportional, NULL, "  READY  ");
    boxed.background = 0x800000;
    clear(0);
    SDL_PrintLayoutString(screen, &proportional, 0, 80, 0xFFFFFF, &boxed, "  READY  ");
    reference(&expected, &proportional, &boxed, 0, 80, 0xFFFFFF, "  READY  ");
    check(spaced.widths[0] == plain.widths[0] + 4 * advance_of(&plain, ' '), "ready",
          "four spaces widen the line by four space advances");
    check_measure(&proportional, &boxed, "  READY  ", "ready");
    compare(screen, &expected, 0, "ready");
}

/* A string with '%' in it, taken as it is by the plain-string calls of
   both layouts: the same pixels as printing it through "%s". */
static void cleared(void) {
    const char* text = "CLEARED: 40% (100% next time)";
    SDL_Surface* through_format = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    int x, y, same = 1;
    clear(0);
    SDL_PrintLayoutString(screen, &proportional, 10, 10, 0xFF8000, NULL, text);
    reference(&expected, &proportional, NULL, 10, 10, 0xFF8000, text);
    compare(screen, &expected, 0, "'%' in a plain string");

    SDL_FillRect(screen, NULL, 0);
    SDL_FillRect(through_format, NULL, 0);
    SDL_PrintString(screen, &proportional, 10, 40, 0xFF8000, text);
    SDL_PrintText(through_format, &proportional, 10, 40, 0xFF8000, "%s", text);
    for (y = 0; y < SCREEN_H; ++y)
        for (x = 0; x < SCREEN_W; ++x) same &= pixel_at(screen, x, y) == pixel_at(through_format, x, y);
    check(same, "'%' in a plain string", "SDL_PrintString draws what SDL_PrintText draws through \"%s\"");
    check(SDL_MeasureString(&proportional, 0, 0, text).w == SDL_MeasureText(&proportional, 0, 0, "%s", text).w &&
              SDL_MeasureString(&proportional, 0, 0, text).w > 0,
          "'%' in a plain string", "SDL_MeasureString measures what SDL_MeasureText measures through \"%s\"");
    SDL_FreeSurface(through_format);
}

/* Alpha `a` of 255 blends `over` onto `under`, per channel. */
static Uint32 blend(Uint32 over, Uint32 under, int a) {
    Uint32 out = 0;
    int k;
    for (k = 0; k < 24; k += 8) {
        const int o = (int)((over >> k) & 0xFF), u = (int)((under >> k) & 0xFF);
        out |= (Uint32)(u + (o - u) * a / 255) << k;
    }
    return out;
}

/* "GAME OVER" faded in on a picture: made once on a surface of its own and
   blitted each frame. SDL 1.2 blends a surface with per-pixel alpha by its
   pixels' alpha alone (SDL_SetAlpha's value does not scale it), so the
   Blended text fades by its alpha channel, scaled here frame by frame; the
   Solid one, with its colour key, fades by SDL_SetAlpha. Either way the
   frame is the text's pixels blended onto the picture, and nothing else
   changes. */
static void fade(void) {
    const SDL_Color red = {0xFF, 0x20, 0x20, 0};
    const int alphas[3] = {64, 160, 255};
    SDL_Surface* blended = SDL_RenderLayoutBlended(&proportional, NULL, red, "GAME OVER");
    SDL_Surface* solid = SDL_RenderLayoutSolid(&proportional, NULL, red, "GAME OVER");
    static Picture text;
    int i, x, y;
    check(blended != NULL && solid != NULL, "fade", SDL_GetError());
    if (blended == NULL || solid == NULL) return;
    memset(&text, 0, sizeof text);
    reference(&text, &proportional, NULL, 100, 90, 1, "GAME OVER");
    check(blended->w == walk_of(&proportional, NULL, "GAME OVER").widths[0] &&
              blended->h == walk_of(&proportional, NULL, "GAME OVER").m.line_skip,
          "fade", "the surface is the text's advance box");
    for (i = 0; i < 3; ++i) {
        SDL_Rect at = {100, 90, 0, 0};
        Uint32* p = (Uint32*)blended->pixels;
        char name[64];
        /* The picture behind: stripes. */
        clear(0);
        for (y = 0; y < SCREEN_H; ++y)
            for (x = 0; x < SCREEN_W; ++x) {
                const Uint32 v = (x / 8 + y / 8) % 2 ? 0x204060 : 0x608020;
                ((Uint32*)screen->pixels)[y * (screen->pitch / 4) + x] = v;
                expected.pixels[y][x] = text.pixels[y][x] ? blend(0xFF2020, v, alphas[i]) : v;
            }
        for (y = 0; y < blended->h; ++y)
            for (x = 0; x < blended->w; ++x) {
                Uint32* q = p + y * (blended->pitch / 4) + x;
                if (*q >> 24) *q = (*q & 0xFFFFFF) | (Uint32)alphas[i] << 24;
            }
        SDL_BlitSurface(blended, NULL, screen, &at);
        sprintf(name, "fade, Blended at alpha %d", alphas[i]);
        compare(screen, &expected, 1, name);

        for (y = 0; y < SCREEN_H; ++y)
            for (x = 0; x < SCREEN_W; ++x)
                ((Uint32*)screen->pixels)[y * (screen->pitch / 4) + x] = (x / 8 + y / 8) % 2 ? 0x204060 : 0x608020;
        at.x = 100, at.y = 90;
        /* Fully faded in, the surface alpha is turned off: SDL 1.2's
           compatibility layer over SDL2 (1.2.60) blits nothing of a
           colour-keyed surface at surface alpha 255. */
        SDL_SetAlpha(solid, alphas[i] < 255 ? SDL_SRCALPHA : 0, (Uint8)alphas[i]);
        SDL_BlitSurface(solid, NULL, screen, &at);
        sprintf(name, "fade, Solid at alpha %d", alphas[i]);
        compare(screen, &expected, 1, name);
    }
    SDL_FreeSurface(blended);
    SDL_FreeSurface(solid);
}

/* A clock and speech in the monospaced face: every character, ':' and '!'
   and '\'' too, in a step of one width, the punctuation placed where the
   face puts it (a font without metrics is monospaced by the style's flag:
   steps of the cell's width). */
static void monospaced_line(void) {
    const char* text = "[00:03] Let's go! (x2), ok?";
    const SDL_TextStyle mono = style_of(0, SDL_ALIGN_LEFT, SDL_TEXT_MONOSPACED);
    clear(0);
    SDL_PrintLayoutString(screen, &monospaced, 4, 150, 0xFFFFFF, &mono, text);
    reference(&expected, &monospaced, &mono, 4, 150, 0xFFFFFF, text);
    check_measure(&monospaced, &mono, text, "monospaced line");
    compare(screen, &expected, 0, "monospaced line");
}

int main(int argc, char** argv) {
    if (argc != 3) return fprintf(stderr, "usage: game_screens PROPORTIONAL.mxf MONOSPACED.mxf\n"), 2;
    SDL_zero(&proportional);
    SDL_zero(&monospaced);
    if (!SDL_read_font(&proportional, argv[1]) || !SDL_read_font(&monospaced, argv[2]))
        return fprintf(stderr, "FAIL: %s\n", SDL_GetError()), 1;
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (screen == NULL) return fprintf(stderr, "FAIL: no screen: %s\n", SDL_GetError()), 1;

    /* Each screen drawn twice: the fonts as read, then prepared. */
    {
        int pass;
        for (pass = 0; pass < 2; ++pass) {
            hud();
            menu();
            dialog();
            high_scores();
            ready();
            cleared();
            fade();
            monospaced_line();
            SDL_prepare_font(&proportional);
            SDL_prepare_font(&monospaced);
        }
    }
    SDL_FreeSurface(screen);
    SDL_free_font(&proportional);
    SDL_free_font(&monospaced);
    if (failures > 0) return 1;
    puts("ok");
    return 0;
}
