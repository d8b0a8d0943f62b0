// Printing and measuring when memory runs out: no exception reaches the
// caller (a C program could not catch it); the call draws less, never a
// pixel the whole print would not draw, and says so in SDL's error.
// Allocations fail on demand through the tests' operator new.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "draw/draw.h"
#include "font/font.h"
#include "tests/counted_new.h"
#include "tests/surface_check.h"

namespace {

// 9 x 7 cells, a different pattern in each glyph.
void fill_glyphs(SDL_Font* font) {
    // Cells nine pixels wide do not fit in one byte a row, so the glyph rows given further down
    // take two bytes each.
    SDL_init_font(font, 9, 7, 0);
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 7; ++y) font->glyphs[c][x][y] = (c + x * 3 + y * 5) % 4 == 0;
    // Three glyphs beyond 127, U+FFFD among them.
    const uint32_t codes[] = {0xE9, 0x416, 0xFFFD};
    // Three glyphs of seven rows, two bytes a row.
    unsigned char bits[3 * 7 * 2];
    // Even bytes hold a row's first eight pixels and keep all their bits; odd bytes hold only the
    // ninth, so all but the top bit is masked off. For i = 3, 0x5A + 111 is 0xC9, and the mask
    // leaves 0x80.
    for (size_t i = 0; i < sizeof bits; ++i) bits[i] = static_cast<unsigned char>(0x5A + 37 * i) & (i % 2 ? 0x80 : 0xFF);
    SDL_set_font_chars(font, 3, codes, bits, nullptr);
}

// One way of printing, with the measurement that goes with it. The test runs both under the same
// allocation limit and compares each with its own result when memory was plentiful.
struct Case {
    const char* name;
    // When set, SDL_prepare_font runs before the limit is armed, so its own allocations are not
    // refused.
    bool prepared;
    // The callables capture the test's text and styles by reference, so a Case must not outlive
    // them.
    std::function<void(SDL_Surface*, SDL_Font*)> print;
    std::function<SDL_TextSize(SDL_Font*)> measure;
};

}  // namespace

// For each case, a print and a measurement without a limit give the reference. The same calls are
// then repeated with 0, 1, 2 and more allocations allowed, until a print gets through with none
// refused; this makes each allocation of the print the first to fail once.
TEST(DrawMemory, OutOfMemoryDrawsLessAndSaysSo) {
    const char* text = "The quick brown fox\njumps over 13 lazy dogs";
    SDL_TextStyle style{};
    // The first line's 19 characters at 13 pixels each would take 247, more than the width of 200,
    // so wrapping has a line to break.
    style.glyph_w = 13, style.glyph_h = 11, style.width = 200;
    style.flags = SDL_TEXT_WRAP | SDL_TEXT_UNDERLINE | SDL_TEXT_ITALIC;
    // Characters beyond 127, one of them missing (drawn as U+FFFD's glyph).
    const char* utf8 = "The quick \xC3\xA9 fox\njumps \xD0\x96 13 \xE4\xB8\xAD dogs";
    // Read as UTF-8, C3 A9 is U+00E9 and D0 96 is U+0416, both given to the font by fill_glyphs;
    // E4 B8 AD is U+4E2D, which was not given and so is the missing one.
    SDL_TextStyle utf8_style{};
    utf8_style.flags = SDL_TEXT_UTF8;
    // Reduces the metrics to the width and height of their box, so that layouts fit the same
    // measure signature as the other calls.
    auto layout_box = [&](SDL_Font* f) {
        const SDL_TextMetrics m = SDL_MeasureLayoutString(f, &style, text);
        return SDL_TextSize{m.box.w, m.box.h};
    };
    // Each row measures with the same text and the same style or size that it prints with.
    const Case cases[] = {
        {"laid out by metrics, scaled and wrapped", false,
         [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintLayoutString(s, f, 3, 2, 0xFF, &style, text); }, layout_box},
        {"laid out by metrics, prepared", true,
         [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintLayout(s, f, 3, 2, 0xFF, nullptr, "%s", text); },
         [&](SDL_Font* f) {
             const SDL_TextMetrics m = SDL_MeasureLayout(f, nullptr, "%s", text);
             return SDL_TextSize{m.box.w, m.box.h};
         }},
        {"own size", false, [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintText(s, f, 3, 2, 0xFF, "%s", text); },
         [&](SDL_Font* f) { return SDL_MeasureText(f, 3, 2, "%s", text); }},
        {"scaled", false,
         [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintTextSized(s, f, 1, 4, 19, 15, 0xFF, "%s", text); },
         [&](SDL_Font* f) { return SDL_MeasureTextSized(f, 1, 4, 19, 15, "%s", text); }},
        {"scaled, prepared", true,
         [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintTextSized(s, f, 1, 4, 5, 30, 0xFF, "%s", text); },
         [&](SDL_Font* f) { return SDL_MeasureTextSized(f, 1, 4, 5, 30, "%s", text); }},
        {"UTF-8, own size", false, [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintUTF8(s, f, 3, 2, 0xFF, "%s", utf8); },
         [&](SDL_Font* f) { return SDL_MeasureUTF8(f, 3, 2, nullptr, "%s", utf8); }},
        {"UTF-8, scaled", false,
         [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintStringUTF8Sized(s, f, 1, 4, 19, 15, 0xFF, utf8); },
         [&](SDL_Font* f) { return SDL_MeasureStringUTF8Sized(f, 1, 4, 19, 15, utf8, nullptr); }},
        {"UTF-8, prepared, glyphs beyond 127 prepared on first use", true,
         [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintStringUTF8(s, f, 0, 0, 0xFF, utf8); },
         [&](SDL_Font* f) { return SDL_MeasureStringUTF8(f, 0, 0, utf8, nullptr); }},
        {"UTF-8 laid out by metrics, prepared", true,
         [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintLayoutString(s, f, 3, 2, 0xFF, &utf8_style, utf8); },
         [&](SDL_Font* f) {
             const SDL_TextMetrics m = SDL_MeasureLayoutString(f, &utf8_style, utf8);
             return SDL_TextSize{m.box.w, m.box.h};
         }},
        {"UTF-8 laid out by metrics", false,
         [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintLayoutString(s, f, 3, 2, 0xFF, &utf8_style, utf8); },
         [&](SDL_Font* f) {
             const SDL_TextMetrics m = SDL_MeasureLayoutString(f, &utf8_style, utf8);
             return SDL_TextSize{m.box.w, m.box.h};
         }},
        {"own size, prepared, a new layout", true,
         [&](SDL_Surface* s, SDL_Font* f) { SDL_PrintText(s, f, 0, 0, 0xFF, "%s", text); },
         [&](SDL_Font* f) { return SDL_MeasureText(f, 0, 0, "%s", text); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Font font;
        SDL_zero(&font);
        fill_glyphs(&font);
        if (c.prepared) SDL_prepare_font(&font);
        SurfacePtr whole = make_surface(32, 700, 120);
        ASSERT_TRUE(whole);
        c.print(whole.get(), &font);
        const SDL_TextSize size = c.measure(&font);
        // SurfaceMatches takes a Picture, so the reference pixels are copied into one; the surface
        // itself stays for the stray pixel count.
        Picture whole_picture(700, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 700; ++x) whole_picture.set(x, y, pixel_at(whole.get(), x, y));
        bool completed = false;
        // The bound only stops a print that never completes; the check after the loop then fails.
        for (long fail_at = 0; fail_at < 20000 && !completed; ++fail_at) {
            SCOPED_TRACE(fail_at);
            // A fresh font each time: its prepared form keeps the offsets of
            // the layouts it was printed on.
            SDL_Font f;
            SDL_zero(&f);
            fill_glyphs(&f);
            if (c.prepared) SDL_prepare_font(&f);
            SurfacePtr s = make_surface(32, 700, 120);
            ASSERT_TRUE(s);
            SDL_ClearError();
            // With fail_at = 2, two allocations succeed and bring the count to 0; the third and
            // all later ones are refused until the limit is lifted.
            counted_new::allocations_left = fail_at;
            counted_new::refused = false;
            EXPECT_NO_THROW(c.print(s.get(), &f));
            // Lifted before anything else runs, because the error string and the test framework's
            // messages allocate through the same operator new.
            counted_new::allocations_left = -1;
            // Read here, since the flag is cleared again for the measurement. Only the print
            // decides when the loop ends.
            completed = !counted_new::refused;
            // Copied, because SDL keeps its message in a buffer that later errors overwrite.
            const std::string error = SDL_GetError();
            // A stray pixel has ink here and none in the whole print. Missing ink is not counted,
            // as a print short of memory may leave text out.
            int drawn = 0, stray = 0;
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x)
                    if (pixel_at(s.get(), x, y) != 0) ++drawn, stray += pixel_at(whole.get(), x, y) == 0;
            EXPECT_EQ(stray, 0);
            // A print that completed, or refused an allocation it could do
            // without, drew the whole text.
            if (completed || error.empty()) EXPECT_TRUE(SurfaceMatches(s.get(), whole_picture));
            else EXPECT_EQ(error.substr(error.find(':')), ": out of memory") << error;
            // With memory again, the same font (and what it kept) draws it all.
            SurfacePtr again = make_surface(32, 700, 120);
            ASSERT_TRUE(again);
            c.print(again.get(), &f);
            EXPECT_TRUE(SurfaceMatches(again.get(), whole_picture));

            SDL_ClearError();
            // The same limit now applies to measuring, on a font that has just printed in full.
            counted_new::allocations_left = fail_at;
            counted_new::refused = false;
            // Neither a real size nor the 0 x 0 of a failed measurement, so a call that threw
            // before assigning cannot pass the checks below.
            SDL_TextSize measured{-1, -1};
            EXPECT_NO_THROW(measured = c.measure(&f));
            counted_new::allocations_left = -1;
            const std::string measure_error = SDL_GetError();
            // A measurement is exact or nothing: without an error it must equal the reference even
            // if an allocation was refused, and with one it must be 0 x 0, never the size of part
            // of the text.
            if (measure_error.empty()) {
                EXPECT_EQ(measured.w, size.w);
                EXPECT_EQ(measured.h, size.h);
            } else {
                // The part before the colon names the function called and differs between cases,
                // so only the rest is compared.
                EXPECT_EQ(measure_error.substr(measure_error.find(':')), ": out of memory") << measure_error;
                EXPECT_EQ(measured.w, 0);
                EXPECT_EQ(measured.h, 0);
            }
            SDL_free_font(&f);
        }
        EXPECT_TRUE(completed);
        SDL_free_font(&font);
    }
}

// Text on its own surface when memory runs out: no surface and SDL's error
// says so, or the whole text; and the next call, with memory, makes the
// same pixels as one that never ran short.
TEST(DrawMemory, TextOnItsOwnSurfaceIsWholeOrNotMade) {
    const char* text = "The quick brown fox\njumps over 13 lazy dogs";
    SDL_Font font;
    SDL_zero(&font);
    fill_glyphs(&font);
    SDL_TextStyle style{};
    style.glyph_w = 13, style.glyph_h = 11, style.width = 150;
    style.flags = SDL_TEXT_WRAP | SDL_TEXT_BOLD;
    const SDL_Color white{255, 255, 255, 0};
    // Sizes are compared first, since the loops use a's bounds for both surfaces and would read
    // outside a smaller b.
    auto same = [](SDL_Surface* a, SDL_Surface* b) {
        if (a->w != b->w || a->h != b->h) return false;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x)
                if (pixel_at(a, x, y) != pixel_at(b, x, y)) return false;
        return true;
    };
    SDL_Surface* whole = SDL_RenderLayoutSolid(&font, &style, white, text);
    ASSERT_NE(whole, nullptr);
    bool completed = false;
    // Unlike the test above, one font serves every round, so a call that ran short must leave it
    // fit for the next.
    for (long fail_at = 0; fail_at < 20000 && !completed; ++fail_at) {
        SCOPED_TRACE(fail_at);
        SDL_ClearError();
        counted_new::allocations_left = fail_at;
        counted_new::refused = false;
        // Stays null if the call throws, so no stale pointer is compared or freed.
        SDL_Surface* made = nullptr;
        EXPECT_NO_THROW(made = SDL_RenderLayoutSolid(&font, &style, white, text));
        counted_new::allocations_left = -1;
        completed = !counted_new::refused;
        // Null is allowed only with this exact message; a surface that was made must be complete,
        // even when some allocation was refused on the way.
        if (made == nullptr) {
            EXPECT_STREQ(SDL_GetError(), "SDL_RenderLayoutSolid: out of memory");
        } else {
            EXPECT_TRUE(same(made, whole));
            SDL_FreeSurface(made);
        }
        // The limit is off here, so this call must succeed whatever the previous one left in the
        // font.
        SDL_Surface* again = SDL_RenderLayoutSolid(&font, &style, white, text);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(same(again, whole));
        SDL_FreeSurface(again);
    }
    EXPECT_TRUE(completed);
    SDL_FreeSurface(whole);
    SDL_free_font(&font);
}
