// What an SDL programmer expects of the calls' arguments: NULL ones do
// nothing and say so through SDL_GetError, and the va_list forms give what
// the ... forms give.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>

#include "draw/draw.h"
#include "tests/font_check.h"
#include "tests/surface_check.h"

namespace {

// The helpers from here to measure_layout_v turn a dotted call into a va_list call, so a test can
// hand both forms the same arguments. va_start must name the last parameter before the dots, and
// va_end must run in the same function. The list is spent once the call has read it, so each
// helper makes one call per list.
void print_v(SDL_Surface* s, SDL_Font* font, int x, int y, Uint32 color, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    SDL_PrintTextV(s, font, x, y, color, fmt, args);
    va_end(args);
}

void print_sized_v(SDL_Surface* s, SDL_Font* font, int x, int y, int w, int h, Uint32 color, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    SDL_PrintTextSizedV(s, font, x, y, w, h, color, fmt, args);
    va_end(args);
}

// The size is kept in a local so that va_end runs after the list is read and before the return.
SDL_TextSize measure_v(SDL_Font* font, int x, int y, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const SDL_TextSize size = SDL_MeasureTextV(font, x, y, fmt, args);
    va_end(args);
    return size;
}

SDL_TextSize measure_sized_v(SDL_Font* font, int x, int y, int w, int h, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const SDL_TextSize size = SDL_MeasureTextSizedV(font, x, y, w, h, fmt, args);
    va_end(args);
    return size;
}

// The style goes through as a pointer, untouched, so a NULL one would reach the call as it is.
void print_layout_v(SDL_Surface* s, SDL_Font* font, int x, int y, Uint32 color, const SDL_TextStyle* style,
                    const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    SDL_PrintLayoutV(s, font, x, y, color, style, fmt, args);
    va_end(args);
}

SDL_TextMetrics measure_layout_v(SDL_Font* font, const SDL_TextStyle* style, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const SDL_TextMetrics m = SDL_MeasureLayoutV(font, style, fmt, args);
    va_end(args);
    return m;
}

// Draws diagonal stripes: a cell is 1 where x + y + c divides by 3, else 0, the blank. For 'a'
// (97) the cell at x 0, y 2 is drawn, as 99 divides by 3. Even space has ink, so a misplaced space
// shows too. Codes that differ by a multiple of 3, such as 'a' and 'd', look the same, so a swap
// between those would not be seen. Callers zero the font first and free it afterwards.
void checker_font(SDL_Font* font) {
    SDL_init_font(font, 4, 5, 0);
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 5; ++y) font->glyphs[c][x][y] = (x + y + c) % 3 == 0;
}

// Compares whole rows, pitch bytes each, any padding included. The pitch and height come from the
// first surface alone, so both must have been made with the same size and depth. The cast makes
// the product a size_t instead of an int.
bool same_pixels(SDL_Surface* a, SDL_Surface* b) {
    return std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * a->h) == 0;
}

}  // namespace

TEST(Arguments, VaListFormsGiveWhatTheDottedFormsGive) {
    SDL_Font font;
    SDL_zero(&font);
    checker_font(&font);
    // Mixes an int, a pointer, a char passed as int, a double and an unsigned value, so a list
    // read out of step changes the text. The first set of arguments gives "-42|str|q| 3.14", a
    // line break, then "beef"; %5.2f pads 3.14 to five characters.
    const char* fmt = "%d|%s|%c|%5.2f\n%x";
    for (int bits : {8, 16, 24, 32}) {
        SurfacePtr a = make_surface(bits, 120, 40), b = make_surface(bits, 120, 40);
        SDL_PrintText(a.get(), &font, 1, 2, 0x123456, fmt, -42, "str", 'q', 3.14159, 0xBEEF);
        print_v(b.get(), &font, 1, 2, 0x123456, fmt, -42, "str", 'q', 3.14159, 0xBEEF);
        EXPECT_TRUE(same_pixels(a.get(), b.get())) << bits << " bits";
        // Drawn over the text above without clearing, so the second comparison covers both draws.
        SDL_PrintTextSized(a.get(), &font, 3, 1, 7, 9, 0x654321, fmt, 7, "x", 'y', 2.5, 0x10);
        print_sized_v(b.get(), &font, 3, 1, 7, 9, 0x654321, fmt, 7, "x", 'y', 2.5, 0x10);
        EXPECT_TRUE(same_pixels(a.get(), b.get())) << bits << " bits, sized";
    }
    const SDL_TextSize m = SDL_MeasureText(&font, 0, 0, fmt, -42, "str", 'q', 3.14159, 0xBEEF);
    const SDL_TextSize mv = measure_v(&font, 0, 0, fmt, -42, "str", 'q', 3.14159, 0xBEEF);
    // Two failed measurements would both be 0 x 0 and still agree; this rules that out.
    EXPECT_GT(m.w, 0);
    EXPECT_EQ(m.w, mv.w);
    EXPECT_EQ(m.h, mv.h);
    const SDL_TextSize s = SDL_MeasureTextSized(&font, 0, 0, 9, 11, fmt, 1, "a", 'b', 1.0, 2);
    const SDL_TextSize sv = measure_sized_v(&font, 0, 0, 9, 11, fmt, 1, "a", 'b', 1.0, 2);
    EXPECT_EQ(s.w, sv.w);
    EXPECT_EQ(s.h, sv.h);

    SDL_TextStyle style{};
    style.flags = SDL_TEXT_WRAP | SDL_TEXT_UNDERLINE;
    style.width = 30;
    // The style is shared by both forms and by the measurements below, so drawing and measuring
    // wrap at the same 30 pixels.
    for (int bits : {8, 32}) {
        SurfacePtr a = make_surface(bits, 120, 40), b = make_surface(bits, 120, 40);
        SDL_PrintLayout(a.get(), &font, 1, 2, 0x123456, &style, fmt, -42, "str", 'q', 3.14159, 0xBEEF);
        print_layout_v(b.get(), &font, 1, 2, 0x123456, &style, fmt, -42, "str", 'q', 3.14159, 0xBEEF);
        EXPECT_TRUE(same_pixels(a.get(), b.get())) << bits << " bits, laid out";
    }
    const SDL_TextMetrics l = SDL_MeasureLayout(&font, &style, fmt, -42, "str", 'q', 3.14159, 0xBEEF);
    const SDL_TextMetrics lv = measure_layout_v(&font, &style, fmt, -42, "str", 'q', 3.14159, 0xBEEF);
    // The text holds one line break, which makes two lines by itself. A third can come only from
    // wrapping, so this shows that the style was applied.
    EXPECT_GT(l.lines, 2);
    // Compares the record byte for byte, so every field counts without being named.
    EXPECT_EQ(std::memcmp(&l, &lv, sizeof l), 0);
    SDL_free_font(&font);
}

// The plain-string forms take the text as it is: what the formatted forms
// draw and measure for "%s" and the same text, a '%' and all.
TEST(Arguments, PlainStringsAreTheTextAsItIs) {
    SDL_Font font;
    SDL_zero(&font);
    checker_font(&font);
    SDL_TextStyle style{};
    // Right alignment places a line by its width, so a text measured wrongly would also be drawn
    // in another place.
    style.align = SDL_ALIGN_RIGHT;
    style.width = 100;
    // Read as a format, the second text would fetch arguments nobody passed, and %n would write
    // through one of them. The others try a lone '%' at the end, an empty text, and a line break
    // with a tab.
    for (const char* text : {"CLEARED: 40%", "%s%d%n%%", "", "a\nb\tc"}) {
        SCOPED_TRACE(text);
        SurfacePtr a = make_surface(32, 120, 40), b = make_surface(32, 120, 40);
        SDL_PrintText(a.get(), &font, 1, 2, 0x123456, "%s", text);
        SDL_PrintTextSized(a.get(), &font, 3, 20, 7, 9, 0x654321, "%s", text);
        SDL_PrintString(b.get(), &font, 1, 2, 0x123456, text);
        SDL_PrintStringSized(b.get(), &font, 3, 20, 7, 9, 0x654321, text);
        EXPECT_TRUE(same_pixels(a.get(), b.get()));
        SDL_PrintLayout(a.get(), &font, 0, 10, 0xABCDEF, &style, "%s", text);
        SDL_PrintLayoutString(b.get(), &font, 0, 10, 0xABCDEF, &style, text);
        EXPECT_TRUE(same_pixels(a.get(), b.get()));
        const SDL_TextSize m = SDL_MeasureText(&font, 1, 2, "%s", text), ms = SDL_MeasureString(&font, 1, 2, text);
        EXPECT_EQ(m.w, ms.w);
        EXPECT_EQ(m.h, ms.h);
        const SDL_TextSize z = SDL_MeasureTextSized(&font, 1, 2, 7, 9, "%s", text),
                           zs = SDL_MeasureStringSized(&font, 1, 2, 7, 9, text);
        EXPECT_EQ(z.w, zs.w);
        EXPECT_EQ(z.h, zs.h);
        const SDL_TextMetrics l = SDL_MeasureLayout(&font, &style, "%s", text),
                              ls = SDL_MeasureLayoutString(&font, &style, text);
        EXPECT_EQ(std::memcmp(&l, &ls, sizeof l), 0);
    }
    // A '%' is a glyph like any other: "40%" is wider than "40".
    EXPECT_GT(SDL_MeasureString(&font, 0, 0, "40%").w, SDL_MeasureString(&font, 0, 0, "40").w);
    EXPECT_GT(SDL_MeasureLayoutString(&font, nullptr, "40%").pen_x, SDL_MeasureLayoutString(&font, nullptr, "40").pen_x);
    // Cut after 4999 characters, as formatted text is.
    std::string long_text(4999, ' ');
    // The line break is character 5000 and is cut off, which leaves one line of 4999 spaces.
    EXPECT_EQ(SDL_MeasureLayoutString(&font, nullptr, (long_text + "\n").c_str()).lines, 1);
    // With one space fewer the line break is character 4999 and is kept; it opens a second line,
    // though nothing follows it.
    EXPECT_EQ(SDL_MeasureLayoutString(&font, nullptr, (long_text.substr(1) + "\n").c_str()).lines, 2);
    SDL_free_font(&font);
}

// Each call with one argument NULL: nothing drawn, nothing changed, and
// SDL's error names the call and the argument.
TEST(Arguments, NullArgumentsDoNothingAndSaySo) {
    SDL_Font font;
    SDL_zero(&font);
    // The cells are 0 and the blank is 1, so every cell counts as ink and a draw that slipped
    // through would have something to put on the surface.
    SDL_init_font(&font, 2, 2, 1);
    SurfacePtr s = make_surface(32, 8, 8);
    SDL_Surface* surface = s.get();
    struct Case {
        std::function<void()> call;
        const char* error;
    };
    SDL_TextSize size{-1, -1};
    SDL_TextMetrics metrics;
    // A surface whose pixel format is gone: its pixels are still there.
    SurfacePtr unformatted = make_surface(32, 8, 8);
    // Held here because the surface's own pointer is cleared next; the loop and the end of the
    // test put it back.
    SDL_PixelFormat* format = unformatted->format;
    unformatted->format = nullptr;
    SDL_Surface* no_format = unformatted.get();
    // The lambdas capture by reference, so the loop sees what they store in size and metrics. A
    // NULL style is no error: the layout cases pass one, and the message names the other bad
    // argument.
    const std::vector<Case> cases = {
        {[&] { SDL_SetPixel(nullptr, 1, 1, 5); }, "SDL_SetPixel: no surface"},
        {[&] { SDL_SetPixel(no_format, 1, 1, 5); }, "SDL_SetPixel: the surface has no pixel format"},
        {[&] { SDL_PrintText(no_format, &font, 0, 0, 5, "a"); }, "SDL_PrintText: the surface has no pixel format"},
        {[&] { SDL_PrintTextSized(no_format, &font, 0, 0, 4, 4, 5, "a"); },
         "SDL_PrintTextSized: the surface has no pixel format"},
        {[&] { SDL_PrintText(nullptr, &font, 0, 0, 5, "a"); }, "SDL_PrintText: no surface"},
        {[&] { SDL_PrintText(surface, nullptr, 0, 0, 5, "a"); }, "SDL_PrintText: no font"},
        {[&] { SDL_PrintText(surface, &font, 0, 0, 5, nullptr); }, "SDL_PrintText: no format"},
        {[&] { SDL_PrintTextSized(nullptr, &font, 0, 0, 4, 4, 5, "a"); }, "SDL_PrintTextSized: no surface"},
        {[&] { SDL_PrintTextSized(surface, nullptr, 0, 0, 4, 4, 5, "a"); }, "SDL_PrintTextSized: no font"},
        {[&] { SDL_PrintTextSized(surface, &font, 0, 0, 4, 4, 5, nullptr); }, "SDL_PrintTextSized: no format"},
        {[&] { size = SDL_MeasureText(nullptr, 0, 0, "a"); }, "SDL_MeasureText: no font"},
        {[&] { size = SDL_MeasureText(&font, 0, 0, nullptr); }, "SDL_MeasureText: no format"},
        {[&] { size = SDL_MeasureTextSized(nullptr, 0, 0, 4, 4, "a"); }, "SDL_MeasureTextSized: no font"},
        {[&] { size = SDL_MeasureTextSized(&font, 0, 0, 4, 4, nullptr); }, "SDL_MeasureTextSized: no format"},
        {[&] { SDL_PrintString(nullptr, &font, 0, 0, 5, "a"); }, "SDL_PrintString: no surface"},
        {[&] { SDL_PrintString(surface, nullptr, 0, 0, 5, "a"); }, "SDL_PrintString: no font"},
        {[&] { SDL_PrintString(surface, &font, 0, 0, 5, nullptr); }, "SDL_PrintString: no text"},
        {[&] { SDL_PrintStringSized(no_format, &font, 0, 0, 4, 4, 5, "a"); },
         "SDL_PrintStringSized: the surface has no pixel format"},
        {[&] { SDL_PrintStringSized(surface, &font, 0, 0, 4, 4, 5, nullptr); }, "SDL_PrintStringSized: no text"},
        {[&] { size = SDL_MeasureString(nullptr, 0, 0, "a"); }, "SDL_MeasureString: no font"},
        {[&] { size = SDL_MeasureString(&font, 0, 0, nullptr); }, "SDL_MeasureString: no text"},
        {[&] { size = SDL_MeasureStringSized(&font, 0, 0, 4, 4, nullptr); }, "SDL_MeasureStringSized: no text"},
        {[&] { SDL_PrintLayout(nullptr, &font, 0, 0, 5, nullptr, "a"); }, "SDL_PrintLayout: no surface"},
        {[&] { SDL_PrintLayout(no_format, &font, 0, 0, 5, nullptr, "a"); },
         "SDL_PrintLayout: the surface has no pixel format"},
        {[&] { SDL_PrintLayout(surface, nullptr, 0, 0, 5, nullptr, "a"); }, "SDL_PrintLayout: no font"},
        {[&] { SDL_PrintLayout(surface, &font, 0, 0, 5, nullptr, nullptr); }, "SDL_PrintLayout: no format"},
        {[&] { SDL_PrintLayoutString(surface, &font, 0, 0, 5, nullptr, nullptr); }, "SDL_PrintLayoutString: no text"},
        {[&] { SDL_PrintLayoutString(nullptr, &font, 0, 0, 5, nullptr, "a"); }, "SDL_PrintLayoutString: no surface"},
        {[&] { metrics = SDL_MeasureLayout(nullptr, nullptr, "a"); }, "SDL_MeasureLayout: no font"},
        {[&] { metrics = SDL_MeasureLayout(&font, nullptr, nullptr); }, "SDL_MeasureLayout: no format"},
        {[&] { metrics = SDL_MeasureLayoutString(&font, nullptr, nullptr); }, "SDL_MeasureLayoutString: no text"},
        {[&] { SDL_free_font(nullptr); }, "SDL_free_font: no font"},
        {[&] { SDL_init_font(nullptr, 2, 2, 1); }, "SDL_init_font: no font"},
        {[&] { SDL_init_builtin_font(nullptr); }, "SDL_init_builtin_font: no font"},
        {[&] { SDL_write_font(nullptr, "unused.mxf"); }, "SDL_write_font: no font"},
        {[&] { SDL_read_font(nullptr, "unused.mxf"); }, "SDL_read_font: no font"},
    };
    for (const Case& c : cases) {
        // SDL keeps the last error until it is replaced or cleared, so without this a silent call
        // could pass on an earlier case's message.
        SDL_ClearError();
        size = SDL_TextSize{-1, -1};
        // Bytes of 0xFF make lines read as -1, which no measurement returns, so the check below
        // can tell whether this case wrote the record.
        std::memset(&metrics, 0xFF, sizeof metrics);
        c.call();
        EXPECT_STREQ(SDL_GetError(), c.error);
        // Still -1 means that this case does not measure a size, and there is nothing to check.
        if (size.w != -1) {  // measuring gives 0 x 0
            EXPECT_TRUE(size.w == 0 && size.h == 0) << c.error;
        }
        if (metrics.lines != -1) {  // a zeroed record
            const SDL_TextMetrics zero{};
            EXPECT_EQ(std::memcmp(&metrics, &zero, sizeof zero), 0) << c.error;
        }
        EXPECT_TRUE(SurfaceMatches(surface, Picture(8, 8))) << c.error;
        // The format is lent back only while the pixels are compared, then removed again so that
        // the next case meets the same broken surface.
        unformatted->format = format;
        EXPECT_TRUE(SurfaceMatches(no_format, Picture(8, 8))) << c.error;
        unformatted->format = nullptr;
    }
    // Put back for good, so the surface is whole when it is released at the end of the test.
    unformatted->format = format;
    // These two return a plain number, so they stand outside the table: a NULL first argument
    // gives 0, whatever the other two are.
    EXPECT_EQ(SDL_GetFX(nullptr, 3, 4), 0);
    EXPECT_EQ(SDL_GetFZ(nullptr, 3, 4), 0);
    // After all the failed calls the font still has its 2 x 2 size, its cells of 0 and its blank
    // of 1.
    EXPECT_TRUE(IsUniformFont(font, 2, 2, 0, 1));
    SDL_free_font(&font);
}
