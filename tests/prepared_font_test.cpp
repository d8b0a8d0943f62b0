// A prepared font's life: made by SDL_prepare_font, dropped by every call
// that gives the font new cells, used only while it matches the font.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "draw/draw.h"
#include "draw/prepared_font.h"
#include "tests/drawing_forms.h"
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

// The code point of glyph i beyond 127: 256 from U+0100, 256 from U+0400,
// the rest from U+4E00.
uint32_t char_code(size_t i) { return i < 256 ? 0x100 + i : i < 512 ? 0x400 + (i - 256) : 0x4E00 + (i - 512); }

// `count` glyphs beyond 127 for each font, glyph i's cell (x, y) drawn
// where drawn(i, x, y).
template <class Drawn>
void add_chars(std::initializer_list<SDL_Font*> fonts, size_t count, Drawn&& drawn) {
    for (SDL_Font* f : fonts) {
        const size_t row = (static_cast<size_t>(f->width) + 7) / 8;
        std::vector<uint32_t> codes;
        std::vector<unsigned char> bits(count * row * f->height);
        for (size_t i = 0; i < count; ++i) {
            codes.push_back(char_code(i));
            for (int y = 0; y < f->height; ++y)
                for (int x = 0; x < f->width; ++x)
                    if (drawn(static_cast<int>(i), x, y)) bits[(i * f->height + y) * row + x / 8] |= 0x80 >> (x % 8);
        }
        ASSERT_TRUE(SDL_set_font_chars(f, count, codes.data(), bits.data(), nullptr));
    }
}

// The text of glyphs `first` to `first + count - 1` beyond 127, in UTF-8.
std::string utf8_of(size_t first, size_t count) {
    std::string out;
    for (size_t i = first; i < first + count; ++i) {
        const uint32_t c = char_code(i);
        if (c < 0x800) out += static_cast<char>(0xC0 | c >> 6);
        else out += static_cast<char>(0xE0 | c >> 12), out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// What the text prints, pixel by pixel, by the layout's rules: each glyph's
// drawn cells at the pen (its bits as SDL_get_font_char gives them), the
// pen moved by its rightmost drawn column (by the last advance for a glyph
// without ink), lines by the deepest drawn row; only pixels inside `clip`.
Picture reference_utf8(SDL_Font* font, int w, int h, const SDL_Rect& clip, int x, int y, Uint32 color,
                       const std::string& text) {
    Picture picture(w, h);
    const size_t row = (static_cast<size_t>(font->width) + 7) / 8;
    std::vector<unsigned char> bits(row * font->height);
    long long pen_x = x, pen_y = y, advance = 0, line_step = 0;
    for (size_t at = 0; at < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[at]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        uint32_t code = length == 1 ? b : b & (length == 2 ? 0x1F : 0x0F);
        for (int i = 1; i < length; ++i) code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        at += static_cast<size_t>(length);
        if (code == '\n') {
            pen_x = x, pen_y += line_step;
            continue;
        }
        std::fill(bits.begin(), bits.end(), 0);
        SDL_get_font_char(font, code, bits.data(), nullptr);
        for (int j = 0; j < font->width; ++j)
            for (int i = 0; i < font->height; ++i) {
                if (!(bits[static_cast<size_t>(i) * row + j / 8] & (0x80 >> (j % 8)))) continue;
                const long long px = pen_x + j, py = pen_y + i;
                if (px >= clip.x && py >= clip.y && px < clip.x + clip.w && py < clip.y + clip.h)
                    picture.set(px, py, color);
                advance = j;
                line_step = std::max<long long>(line_step, i);
            }
        pen_x += advance;
    }
    return picture;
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
// thread prints, and the offsets of glyphs beyond 127 are made for each
// layout by whichever thread prints them first; and scaled, each surface
// at a size of its own, more sizes than the font keeps rectangles for.
// Every print gives the unprepared font's pixels. Once for each way a
// print marks what it holds (see HoldMarks): a mark that a scan missed
// would let the other thread's offsets go while they are stored from,
// which the sanitizer builds report.
class PreparedFontMarks : public ::testing::TestWithParam<mxfont::HoldMarks> {
protected:
    void SetUp() override {
        if (!mxfont::use_hold_marks(GetParam()))
            GTEST_SKIP() << "no barrier on every thread here (Linux's membarrier): prints mark with fences";
    }
    // Back to what the first hold chose.
    void TearDown() override {
        if (!mxfont::use_hold_marks(mxfont::HoldMarks::barrier)) mxfont::use_hold_marks(mxfont::HoldMarks::fence);
    }
};
INSTANTIATE_TEST_SUITE_P(Marks, PreparedFontMarks,
                         ::testing::Values(mxfont::HoldMarks::fence, mxfont::HoldMarks::barrier),
                         [](const ::testing::TestParamInfo<mxfont::HoldMarks>& info) {
                             return info.param == mxfont::HoldMarks::fence ? "fence" : "barrier";
                         });

TEST_P(PreparedFontMarks, TwoThreadsPrintOneFontOnMoreLayoutsThanItKeeps) {
    SDL_Font font, plain;
    SDL_zero(&font), SDL_zero(&plain);
    init_patterned({&font, &plain}, 6, 7, 7, 3, 5);
    add_chars({&font, &plain}, 600, [](int i, int x, int y) { return (i * 3 + x * 5 + y) % 4 == 0; });
    SDL_prepare_font(&font);
    const char* text = "mixed\nglyphs 0123";
    // Lines that fit on every surface, as offsets are used for glyphs wholly on it.
    const std::string utf8 =
        "m" + utf8_of(0, 11) + "\n" + utf8_of(240, 12) + "\n" + utf8_of(252, 12) + "\n" + utf8_of(590, 10);
    struct Target {
        SurfacePtr surface;
        int glyph_w, glyph_h;
        std::vector<Uint32> want, want_utf8, want_sized;
    };
    // The surfaces are made here: the threads call nothing of SDL's, whose
    // own per-thread state (SDL2's) is never freed for threads it did not start.
    auto targets_of = [&](int first_width, int glyph_h) {
        std::vector<Target> targets;
        for (int i = 0; i < 12; ++i) {
            const int bits = i % 3 == 0 ? 16 : 32, w = first_width + i;
            SurfacePtr want = make_surface(bits, w, 40), want_utf8 = make_surface(bits, w, 40),
                       want_sized = make_surface(bits, w, 40);
            SDL_PrintText(want.get(), &plain, 1, 1, 7, "%s", text);
            SDL_PrintStringUTF8(want_utf8.get(), &plain, 1, 1, 7, utf8.c_str());
            SDL_PrintTextSized(want_sized.get(), &plain, 1, 1, 7 + i, glyph_h, 7, "%s", text);
            targets.push_back(Target{make_surface(bits, w, 40), 7 + i, glyph_h, pixels_of(want.get()),
                                     pixels_of(want_utf8.get()), pixels_of(want_sized.get())});
        }
        return targets;
    };
    std::vector<Target> a_targets = targets_of(70, 8), b_targets = targets_of(90, 10);
    std::atomic<int> wrong{0};
    auto run = [&](std::vector<Target>* targets) {
        for (int i = 0; i < 600; ++i) {
            Target& t = (*targets)[static_cast<size_t>(i) % targets->size()];
            SDL_Surface* s = t.surface.get();
            std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * s->h);
            SDL_PrintText(s, &font, 1, 1, 7, "%s", text);
            if (pixels_of(s) != t.want) ++wrong;
            std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * s->h);
            SDL_PrintStringUTF8(s, &font, 1, 1, 7, utf8.c_str());
            if (pixels_of(s) != t.want_utf8) ++wrong;
            std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * s->h);
            SDL_PrintTextSized(s, &font, 1, 1, t.glyph_w, t.glyph_h, 7, "%s", text);
            if (pixels_of(s) != t.want_sized) ++wrong;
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

// One prepared font printed scaled at sizes in turn, as a program does: a
// size for the first time and again, another height for the same width and
// another width for the same height, scaled down, more sizes than the font
// keeps rectangles for and then the first again, after its glyphs beyond
// 127 are given anew, and after its cells change and it is prepared again.
// Each print, wholly inside a clip rectangle and across each of its edges,
// gives the unprepared font's pixels.
TEST(PreparedFont, PrintsScaledAtSizesInTurnAsUnprepared) {
    SDL_Font font, plain;
    SDL_zero(&font), SDL_zero(&plain);
    init_patterned({&font, &plain}, 6, 7, 7, 3, 5);
    SDL_prepare_font(&font);
    enum class Then { print, new_chars, new_cells };
    struct Step {
        int w, h;
        Then then;
    };
    std::vector<Step> steps = {{12, 14, Then::print}, {12, 14, Then::print}, {12, 21, Then::print},
                               {18, 14, Then::print}, {4, 5, Then::print}};
    for (int i = 0; i < 9; ++i) steps.push_back({7 + i, 9, Then::print});
    steps.push_back({12, 14, Then::print});
    steps.push_back({12, 14, Then::new_chars});
    steps.push_back({12, 14, Then::new_cells});
    steps.push_back({12, 21, Then::print});
    const std::string text = "mixed " + utf8_of(0, 3) + "\nglyphs 0123";
    const SDL_Rect clip = {20, 15, 150, 70};
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.then == Then::new_chars)
            add_chars({&font, &plain}, 3, [](int c, int x, int y) { return (c + x * 2 + y) % 3 == 0; });
        if (step.then == Then::new_cells) {
            init_patterned({&font, &plain}, 6, 7, 5, 2, 3);
            SDL_prepare_font(&font);
        }
        for (const auto& [x, y] : {std::pair{30, 25}, std::pair{12, 8}, std::pair{150, 70}}) {
            SCOPED_TRACE(::testing::Message() << "step " << i << ": " << step.w << " x " << step.h << " at (" << x
                                              << ", " << y << ")");
            SurfacePtr want = make_surface(32, 200, 100), got = make_surface(32, 200, 100);
            for (SDL_Surface* s : {want.get(), got.get()}) {
                SDL_Rect c = clip;
                SDL_SetClipRect(s, &c);
            }
            SDL_PrintStringUTF8Sized(want.get(), &plain, x, y, step.w, step.h, 5, text.c_str());
            SDL_PrintStringUTF8Sized(got.get(), &font, x, y, step.w, step.h, 5, text.c_str());
            EXPECT_EQ(pixels_of(got.get()), pixels_of(want.get()));
        }
    }
    SDL_free_font(&font), SDL_free_font(&plain);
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

class PreparedFontLevels : public EachSimdLevel {};
MXFONT_EACH_SIMD_LEVEL(PreparedFontLevels);

// Glyphs beyond 127 of three chunks of the lookup, with and without ink,
// printed on 24 layouts (every pixel size, 24 pitches: more than the font
// keeps), wholly on the surface, cut by its edges and by a clip rectangle,
// twice round: the prepared font prints what the unprepared one does and
// what the glyphs' bits say. A font of wide rows (runs of 8 pixels and
// more) and one of 32 x 64 cells, which fills the bytes kept after a few
// layouts.
TEST_P(PreparedFontLevels, GlyphsBeyond127PrintAsTheirBitsOnEveryLayout) {
    struct Font {
        int w, h;
        bool (*drawn)(int, int, int);
    };
    const Font fonts[] = {
        {13, 9, [](int i, int x, int y) { return i % 41 != 7 && (i * 7 + x * (x > 9 ? 1 : 5) + y * 3) % 11 < 6; }},
        {32, 64, [](int i, int x, int y) { return (i + x / 9 + y * 5) % 13 != 0; }},
    };
    // Glyphs of each chunk, ASCII among them, on two lines.
    const std::string text = "a" + utf8_of(0, 30) + " b" + utf8_of(126, 6) + utf8_of(250, 12) + "\n" + utf8_of(500, 40) + "!";
    for (const Font& f : fonts) {
        SCOPED_TRACE(::testing::Message() << f.w << " x " << f.h);
        SDL_Font font, plain;
        SDL_zero(&font), SDL_zero(&plain);
        init_patterned({&font, &plain}, f.w, f.h, 3, 2, 5);
        add_chars({&font, &plain}, 600, f.drawn);
        SDL_prepare_font(&font);
        const int bits[] = {8, 16, 24, 32};
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 24; ++i) {
                const int b = bits[i % 4], w = 300 + 7 * i, h = 2 * f.h + 20;
                SCOPED_TRACE(::testing::Message() << b << " bits, " << w << " wide, round " << round);
                // Wholly on the surface; cut by a clip rectangle; over its edges.
                const int way = i % 3, x = way == 2 ? -5 : 2, y = way == 2 ? -3 : 2;
                const SDL_Rect clip = way == 1 ? SDL_Rect{9, 5, static_cast<Uint16>(w / 2), static_cast<Uint16>(f.h)}
                                               : SDL_Rect{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
                SurfacePtr got = make_surface(b, w, h), unprepared = make_surface(b, w, h);
                SDL_Rect c = clip;
                SDL_SetClipRect(got.get(), &c), SDL_SetClipRect(unprepared.get(), &c);
                const Uint32 color = stored(got.get(), 0xA5C3E7);
                SDL_PrintStringUTF8(got.get(), &font, x, y, color, text.c_str());
                SDL_PrintStringUTF8(unprepared.get(), &plain, x, y, color, text.c_str());
                const Picture want = reference_utf8(&plain, w, h, clip, x, y, color, text);
                EXPECT_TRUE(SurfaceMatches(got.get(), want));
                EXPECT_TRUE(SurfaceMatches(unprepared.get(), want));
            }
        SDL_free_font(&font), SDL_free_font(&plain);
    }
}

// Every glyph of a font of 2,000 glyphs beyond 127, each of 32 x 64 cells
// of long runs, printed on one layout: their offsets stop at the bytes the
// font keeps, and the glyphs past that print as their bits all the same.
TEST(PreparedFont, OffsetsOfGlyphsBeyond127StayWithinTheBytesKept) {
    SDL_Font font, plain;
    SDL_zero(&font), SDL_zero(&plain);
    init_patterned({&font, &plain}, 32, 64, 1, 1, 7);
    const size_t count = 2000;
    add_chars({&font, &plain}, count, [](int i, int x, int y) { return (i + x / 3 + y) % 9 != 0; });
    SDL_prepare_font(&font);
    SurfacePtr got = make_surface(32, 40, 70), unprepared = make_surface(32, 40, 70);
    size_t wrong = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string text = utf8_of(i, 1);
        std::memset(got->pixels, 0, static_cast<size_t>(got->pitch) * got->h);
        std::memset(unprepared->pixels, 0, static_cast<size_t>(unprepared->pitch) * unprepared->h);
        SDL_PrintStringUTF8(got.get(), &font, 1, 1, 7, text.c_str());
        SDL_PrintStringUTF8(unprepared.get(), &plain, 1, 1, 7, text.c_str());
        wrong += pixels_of(got.get()) != pixels_of(unprepared.get());
    }
    EXPECT_EQ(wrong, 0u);
    const SDL_Rect all{0, 0, 40, 70};
    const Picture last = reference_utf8(&plain, 40, 70, all, 1, 1, 7, utf8_of(count - 1, 1));
    EXPECT_TRUE(SurfaceMatches(got.get(), last));
    size_t kept = 0;
    for (const auto& slot : font.prepared->layouts.sets.slots)
        if (const mxfont::PixelOffsets* offsets = slot.kept.load()) kept += offsets->bytes();
    EXPECT_GT(kept, mxfont::KeptLayouts::kBytes / 2);
    EXPECT_LE(kept, mxfont::KeptLayouts::kBytes);
    SDL_free_font(&font), SDL_free_font(&plain);
}

// Glyphs beyond 127 given anew after the font was prepared (as many as
// before, other bits) print as the new ones, prepared as they were drawn
// and on a layout that kept the old ones' offsets.
TEST(PreparedFont, GlyphsBeyond127GivenAnewPrintAsTheNewOnes) {
    SDL_Font font, plain;
    SDL_zero(&font), SDL_zero(&plain);
    init_patterned({&font, &plain}, 8, 9, 3, 2, 5);
    add_chars({&font}, 40, [](int i, int x, int y) { return (i + x + y) % 3 == 0; });
    SDL_prepare_font(&font);
    const std::string text = utf8_of(0, 40);
    SurfacePtr got = make_surface(32, 400, 20), want = make_surface(32, 400, 20);
    SDL_PrintStringUTF8(got.get(), &font, 1, 1, 7, text.c_str());
    add_chars({&font, &plain}, 40, [](int i, int x, int y) { return (i * 2 + x * 3 + y) % 4 == 0; });
    std::memset(got->pixels, 0, static_cast<size_t>(got->pitch) * got->h);
    SDL_PrintStringUTF8(got.get(), &font, 1, 1, 7, text.c_str());
    SDL_PrintStringUTF8(want.get(), &plain, 1, 1, 7, text.c_str());
    EXPECT_EQ(pixels_of(got.get()), pixels_of(want.get()));
    SDL_free_font(&font), SDL_free_font(&plain);
}
