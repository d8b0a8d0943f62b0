// A prepared font's life: made by SDL_prepare_font, dropped by every call
// that gives the font new cells, used only while it matches the font.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <thread>

#include "draw/draw.h"
#include "tests/temp_dir.h"
#include "tests/surface_check.h"

namespace {

// The pixels "ab" prints with the font, at its own size and scaled.
std::vector<Uint32> drawn(SDL_Font* font) {
    SurfacePtr s = make_surface(32, 64, 32);
    SDL_PrintText(s.get(), font, 0, 0, 7, "ab\nb");
    SDL_PrintTextSized(s.get(), font, 30, 0, 9, 11, 7, "ab");
    std::vector<Uint32> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) pixels.push_back(pixel_at(s.get(), x, y));
    return pixels;
}

// The same cells in each font: w x h, cell (c, x, y) drawn where
// (c * cm + x * xm + y) % mod == 0.
void init_patterned(std::initializer_list<SDL_Font*> fonts, int w, int h, int cm, int xm, int mod) {
    for (SDL_Font* f : fonts) {
        SDL_init_font(f, w, h, 0);
        for (int c = 0; c < 128; ++c)
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) f->glyphs[c][x][y] = (c * cm + x * xm + y) % mod == 0;
    }
}

// Every pixel of the surface, row by row.
std::vector<Uint32> pixels_of(SDL_Surface* s) {
    std::vector<Uint32> pixels;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) pixels.push_back(pixel_at(s, x, y));
    return pixels;
}

}  // namespace

TEST(PreparedFont, IsMadeDroppedAndRemadeWithTheCells) {
    TempDir dir;
    SDL_Font font;
    SDL_zero(&font);
    EXPECT_EQ(font.prepared, nullptr);
    SDL_prepare_font(&font);  // an empty font has nothing to prepare
    EXPECT_EQ(font.prepared, nullptr);

    SDL_init_font(&font, 5, 6, 0);
    font.glyphs['a'][1][2] = font.glyphs['b'][4][5] = 1;
    const std::vector<Uint32> plain = drawn(&font);
    SDL_prepare_font(&font);
    ASSERT_NE(font.prepared, nullptr);
    EXPECT_EQ(drawn(&font), plain);
    EXPECT_EQ(SDL_MeasureText(&font, 0, 0, "ab").w, 5 + 1);

    // Changed cells show once the font is prepared again.
    font.glyphs['a'][0][0] = 1;
    SDL_prepare_font(&font);
    SDL_Font copy;
    SDL_zero(&copy);
    SDL_init_font(&copy, 5, 6, 0);
    copy.glyphs['a'][1][2] = copy.glyphs['b'][4][5] = copy.glyphs['a'][0][0] = 1;
    EXPECT_EQ(drawn(&font), drawn(&copy));

    // Every call that gives the font new cells drops the prepared form.
    SDL_init_font(&font, 3, 3, 1);
    EXPECT_EQ(font.prepared, nullptr);
    SDL_prepare_font(&font);
    SDL_write_font(&copy, dir.file("copy.mxf").c_str());
    EXPECT_TRUE(SDL_read_font(&font, dir.file("copy.mxf").c_str()));
    EXPECT_EQ(font.prepared, nullptr);
    SDL_prepare_font(&font);
    EXPECT_EQ(drawn(&font), drawn(&copy));
    SDL_free_font(&font);  // the sanitizer build checks that it is released
    EXPECT_EQ(font.prepared, nullptr);
    SDL_free_font(&copy);
}

// A record whose glyph tables are only partly there (made by hand): a
// missing glyph draws nothing, prepared or not, at any height.
TEST(PreparedFont, MissingGlyphTablesDrawNothing) {
    for (int height : {6, 70}) {
        SCOPED_TRACE(::testing::Message() << "height " << height);
        SDL_Font font;
        SDL_zero(&font);
        SDL_init_font(&font, 5, height, 1);
        for (int code : {0, int{'b'}, 127}) {
            for (int x = 0; x < 5; ++x) delete[] font.glyphs[code][x];
            delete[] font.glyphs[code];
            font.glyphs[code] = nullptr;
        }
        SurfacePtr plain = make_surface(32, 64, 200), prepared = make_surface(32, 64, 200);
        SDL_PrintText(plain.get(), &font, 0, 0, 7, "ab\nb");
        SDL_prepare_font(&font);
        ASSERT_NE(font.prepared, nullptr);
        SDL_PrintText(prepared.get(), &font, 0, 0, 7, "ab\nb");
        // Only "a" draws: a solid 5-wide block; "b" is missing.
        Picture expected(64, 200);
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < height; ++y) expected.set(x, y, 7);
        EXPECT_TRUE(SurfaceMatches(plain.get(), expected));
        EXPECT_TRUE(SurfaceMatches(prepared.get(), expected));
        EXPECT_EQ(SDL_MeasureText(&font, 0, 0, "ab").w, 5);
        SDL_free_font(&font);
    }
}

// A prepared form left from another size (the caller changed the height
// by hand, within the columns it has): drawing reads the cells instead.
TEST(PreparedFont, AFormOfAnotherSizeIsNotUsed) {
    SDL_Font font, fresh;
    SDL_zero(&font), SDL_zero(&fresh);
    for (SDL_Font* f : {&font, &fresh}) {
        SDL_init_font(f, 5, 6, 0);
        f->glyphs['a'][1][5] = f->glyphs['a'][2][1] = 1;
    }
    SDL_prepare_font(&font);
    font.height = fresh.height = 4;  // row 5 is no longer part of the glyph
    EXPECT_EQ(drawn(&font), drawn(&fresh));
    EXPECT_EQ(SDL_MeasureText(&font, 0, 0, "a").h, 2);
    font.height = 6;
    SDL_free_font(&font);
    fresh.height = 6;
    SDL_free_font(&fresh);
}

// One prepared font printed from two threads at once, each on surfaces of
// its own 12 layouts (pitch and pixel size) in turn: more than the font
// keeps, so that offsets are made, kept and given up while the other
// thread prints. Every print gives the unprepared font's pixels.
TEST(PreparedFont, TwoThreadsPrintOneFontOnMoreLayoutsThanItKeeps) {
    SDL_Font font, plain;
    SDL_zero(&font), SDL_zero(&plain);
    init_patterned({&font, &plain}, 6, 7, 7, 3, 5);
    SDL_prepare_font(&font);
    const char* text = "mixed\nglyphs 0123";
    struct Target {
        SurfacePtr surface;
        std::vector<Uint32> want;
    };
    // The surfaces are made here: the threads call nothing of SDL's, whose
    // own per-thread state (SDL2's) is never freed for threads it did not start.
    auto targets_of = [&](int first_width) {
        std::vector<Target> targets;
        for (int i = 0; i < 12; ++i) {
            const int bits = i % 3 == 0 ? 16 : 32, w = first_width + i;
            SurfacePtr want = make_surface(bits, w, 20);
            SDL_PrintText(want.get(), &plain, 1, 1, 7, "%s", text);
            targets.push_back(Target{make_surface(bits, w, 20), pixels_of(want.get())});
        }
        return targets;
    };
    std::vector<Target> a_targets = targets_of(70), b_targets = targets_of(90);
    std::atomic<int> wrong{0};
    auto run = [&](std::vector<Target>* targets) {
        for (int i = 0; i < 600; ++i) {
            Target& t = (*targets)[static_cast<size_t>(i) % targets->size()];
            SDL_Surface* s = t.surface.get();
            std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * s->h);
            SDL_PrintText(s, &font, 1, 1, 7, "%s", text);
            if (pixels_of(s) != t.want) ++wrong;
        }
    };
    std::thread a(run, &a_targets), b(run, &b_targets);
    a.join(), b.join();
    EXPECT_EQ(wrong.load(), 0);
    SDL_free_font(&font), SDL_free_font(&plain);
}

// Surfaces of 24 layouts (pitch and pixel size), more than the font keeps
// offsets for, and of a font whose offsets fill the bytes it keeps after a
// few layouts: every print gives the unprepared font's pixels, the second
// time round too, after the first layouts gave their offsets up.
TEST(PreparedFont, PrintsOnMoreLayoutsThanItKeeps) {
    struct Font {
        int w, h, cm, xm, mod;
    };
    for (const Font f : {Font{5, 6, 1, 2, 3}, Font{32, 64, 1, 0, 1}}) {  // the second draws every cell
        SCOPED_TRACE(::testing::Message() << f.w << " x " << f.h);
        SDL_Font font, plain;
        SDL_zero(&font), SDL_zero(&plain);
        init_patterned({&font, &plain}, f.w, f.h, f.cm, f.xm, f.mod);
        SDL_prepare_font(&font);
        const int bits[] = {8, 16, 24, 32};
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 24; ++i) {
                const int b = bits[i % 4], w = 110 + i;
                SurfacePtr want = make_surface(b, w, 140), got = make_surface(b, w, 140);
                SDL_PrintText(want.get(), &plain, 1, 1, 5, "%s", "la\n 01");
                SDL_PrintText(got.get(), &font, 1, 1, 5, "%s", "la\n 01");
                EXPECT_EQ(pixels_of(got.get()), pixels_of(want.get())) << b << " bits, " << w << " wide, round " << round;
            }
        SDL_free_font(&font), SDL_free_font(&plain);
    }
}

// Surfaces of every pixel size that share one pitch (80 bytes: 80 pixels of
// 1 byte, 40 of 2, 26 of 3 rounded up, 20 of 4): offsets made for one are
// never used for another, in either order, the second time round too.
TEST(PreparedFont, LayoutsOfOnePitchAndAnotherPixelSizeAreKeptApart) {
    SDL_Font font, plain;
    SDL_zero(&font), SDL_zero(&plain);
    init_patterned({&plain}, 5, 6, 1, 2, 3);
    const struct { int bits, w; } layouts[] = {{8, 80}, {16, 40}, {24, 26}, {32, 20}};
    for (bool reversed : {false, true}) {
        init_patterned({&font}, 5, 6, 1, 2, 3);  // prepared afresh: no layouts kept yet
        SDL_prepare_font(&font);
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 4; ++i) {
                const auto& l = layouts[reversed ? 3 - i : i];
                SurfacePtr want = make_surface(l.bits, l.w, 16), got = make_surface(l.bits, l.w, 16);
                ASSERT_EQ(got->pitch, 80);
                SDL_PrintText(want.get(), &plain, 1, 1, 0x123456, "%s", "a0\n1b");
                SDL_PrintText(got.get(), &font, 1, 1, 0x123456, "%s", "a0\n1b");
                EXPECT_EQ(pixels_of(got.get()), pixels_of(want.get()))
                    << l.bits << " bits, round " << round << (reversed ? ", largest pixels first" : "");
            }
    }
    SDL_free_font(&font), SDL_free_font(&plain);
}
