// Printing and measuring against a straightforward walk of every cell of
// every glyph, on random fonts (prepared or not), texts, positions, glyph
// sizes and clip rectangles, on surfaces written directly and on surfaces
// that need locking.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <utility>
#include <vector>

#include "draw/draw.h"
#include "tests/drawing_forms.h"
#include "tests/lock_counter.h"
#include "tests/reference_print.h"
#include "tests/surface_check.h"

class PrintReference : public EachSimdLevel {};
MXFONT_EACH_SIMD_LEVEL(PrintReference);

TEST_P(PrintReference, RandomFontsTextsAndSizesMatchTheStraightforwardWalk) {
    std::mt19937 rng(20261222);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::string alphabet = std::string("abcd \n\n\x01\x7f\x80\xff", 12);
    SDL_Font font;
    SDL_zero(&font);
    for (int round = 0; round < 300; ++round) {
        // Every tenth font is taller than 64 rows, which is laid out
        // differently; every tenth another is wide and gets a long text of
        // many distinct glyphs, more than the layout keeps without the heap.
        // Another tenth has glyphs of 10 to 33 columns and up to 64 rows,
        // around the widest that row masks take, and the long text too.
        const bool tall = round % 10 == 0, wide = round % 10 == 5, row_wide = round % 10 == 3;
        const int fw = wide ? pick(60, 120) : row_wide ? pick(10, 33) : pick(0, 9);
        const int fh = tall ? pick(60, 140) : row_wide ? pick(1, 64) : pick(0, 9);
        const int blank = pick(-1, 1);
        SDL_init_font(&font, fw, fh, 0);
        font.blank = blank;
        const int density = pick(0, 100);
        for (auto glyph : font.glyphs)
            for (int x = 0; x < fw; ++x)
                for (int y = 0; y < fh; ++y) glyph[x][y] = pick(0, 99) < density ? blank + pick(1, 2) : blank;
        const bool prepared = round % 2 == 1;
        if (prepared) SDL_prepare_font(&font);
        std::string text;
        for (int n = pick(0, 12); n > 0; --n) text += alphabet[static_cast<size_t>(pick(0, 11))];
        for (int n = wide || row_wide ? 60 : 0; n > 0; --n) text += static_cast<char>(pick(1, 127));
        const int sw = wide || row_wide ? pick(100, 400) : pick(1, 40);
        const int sh = tall || row_wide ? pick(1, 160) : pick(1, 40);
        const int x = pick(-20, sw + 5), y = pick(-20, sh + 5);
        const bool sized = pick(0, 1) == 1;
        const int gw = sized ? pick(-2, 25) : fw, gh = sized ? pick(-2, tall ? 200 : 25) : fh;
        const int bits = 8 * pick(1, 4);
        // Half the rounds clip, to a rectangle that may reach past the
        // surface (SDL cuts it to the surface); a quarter need locking.
        SDL_Rect clip = {0, 0, static_cast<Uint16>(sw), static_cast<Uint16>(sh)};
        const bool clipped = pick(0, 1) == 1, locked = pick(0, 3) == 0;
        if (clipped) {
            clip.x = static_cast<Sint16>(pick(-5, sw));
            clip.y = static_cast<Sint16>(pick(-5, sh));
            clip.w = static_cast<Uint16>(pick(0, sw + 5));
            clip.h = static_cast<Uint16>(pick(0, sh + 5));
        }
        SCOPED_TRACE(::testing::Message() << "round " << round << ": font " << fw << "x" << fh
                                          << ", glyphs " << gw << "x" << gh << (sized ? " sized" : "") << ", at ("
                                          << x << ", " << y << ") on " << sw << "x" << sh << "x" << bits
                                          << (locked ? " locked" : "") << (prepared ? " prepared" : "") << ", clip " << clip.x << "," << clip.y
                                          << " " << clip.w << "x" << clip.h);

        SurfacePtr s = make_surface(bits, sw, sh);
        SDL_SetClipRect(s.get(), &clip);
        if (locked) s->flags |= SDL_ASYNCBLIT;
        Picture expected(sw, sh);
        const Extent e = reference_print(expected, s->clip_rect, &font, x, y, gw, gh, 0xFFFFFFFF, text);
        SDL_TextSize size;
        if (sized) {
            SDL_PrintTextSized(s.get(), &font, x, y, gw, gh, 0xFFFFFFFF, "%s", text.c_str());
            size = SDL_MeasureTextSized(&font, x, y, gw, gh, "%s", text.c_str());
        } else {
            SDL_PrintText(s.get(), &font, x, y, 0xFFFFFFFF, "%s", text.c_str());
            size = SDL_MeasureText(&font, x, y, "%s", text.c_str());
        }
        s->flags &= ~SDL_ASYNCBLIT;
        ASSERT_TRUE(SurfaceMatches(s.get(), expected));
        const bool drew = e.right != LLONG_MIN;
        ASSERT_EQ(size.w, drew ? e.right - x + 1 : 0);
        ASSERT_EQ(size.h, drew ? e.bottom - y + 1 : 0);
    }
    SDL_free_font(&font);
}

// Fixed cases beside the random ones: every glyph size around the edges of
// the drawing forms (8-cell blocks, 16-row versions, 32 columns of row
// masks, 64 rows of column masks, 64-cell chunks of runs), at every pixel
// size, prepared and not, at the font's own size and one pixel larger,
// wholly inside the surface and cut by its top-left corner. The glyphs
// draw every cell; only the last row and column; only the first; stripes;
// and runs of 1, 2, 4 and 8 cells.
TEST_P(PrintReference, GlyphSizesAroundTheEdgesOfEachForm) {
    const int widths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 24, 25, 31, 32, 33, 63, 64, 65};
    const int heights[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 128, 129};
    const std::string text = "ABCDE\nEDCBA";
    SDL_Font font;
    SDL_zero(&font);
    for (int fw : widths)
        for (int fh : heights)
            for (bool prepared : {false, true}) {
                SDL_init_font(&font, fw, fh, 0);
                for (int x = 0; x < fw; ++x)
                    for (int y = 0; y < fh; ++y) {
                        font.glyphs['A'][x][y] = 1;
                        font.glyphs['B'][x][y] = x == fw - 1 || y == fh - 1;
                        font.glyphs['C'][x][y] = x == 0 || y == 0;
                        font.glyphs['D'][x][y] = (x * 3 + y) % 5 == 0;
                        font.glyphs['E'][x][y] = ((x >> (y % 4)) & 1) == 0;
                    }
                if (prepared) SDL_prepare_font(&font);
                for (int bits : {8, 16, 24, 32})
                    for (int grow : {0, 1})
                        for (int at : {2, -1}) {
                            const int gw = fw + grow, gh = fh + grow;
                            SCOPED_TRACE(::testing::Message() << "font " << fw << "x" << fh << ", glyphs " << gw << "x"
                                                              << gh << ", " << bits << " bits, at " << at
                                                              << (prepared ? ", prepared" : ""));
                            const int sw = 5 * gw + 4, sh = 2 * gh + 4;
                            SurfacePtr s = make_surface(bits, sw, sh);
                            Picture expected(sw, sh);
                            const Extent e =
                                reference_print(expected, s->clip_rect, &font, at, at, gw, gh, 0xFFFFFFFF, text);
                            SDL_TextSize size;
                            if (grow) {
                                SDL_PrintTextSized(s.get(), &font, at, at, gw, gh, 0xFFFFFFFF, "%s", text.c_str());
                                size = SDL_MeasureTextSized(&font, at, at, gw, gh, "%s", text.c_str());
                            } else {
                                SDL_PrintText(s.get(), &font, at, at, 0xFFFFFFFF, "%s", text.c_str());
                                size = SDL_MeasureText(&font, at, at, "%s", text.c_str());
                            }
                            ASSERT_TRUE(SurfaceMatches(s.get(), expected));
                            ASSERT_EQ(size.w, e.right - at + 1);
                            ASSERT_EQ(size.h, e.bottom - at + 1);
                        }
            }
    SDL_free_font(&font);
}

// A prepared font's rows of every run length from 1 to 32 pixels, alone
// and beside another run past a gap of 1 or 2 pixels, on every pixel size:
// a run is stored with the widest stores it fills, the last ending with the
// run, so each length around 2, 4, 8 and 16 pixels and each gap checks
// that a store never reaches past its run. Printed as two lines, wholly
// inside, at an odd column and along the clip rectangle's left and bottom edges,
// where lines that reach past them are cut pixel by pixel.
TEST_P(PrintReference, PreparedRunsOfEveryLengthAndTheGapsBetweenThem) {
    const int fw = 32, fh = 32;
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, fw, fh, 0);
    for (int y = 0; y < fh; ++y) {
        const int first = y % 16 + 1, gap = y / 16 + 1;
        for (int x = 0; x < fw; ++x) {
            font.glyphs['A'][x][y] = x <= y;
            font.glyphs['B'][x][y] = x < first || x >= first + gap;
            font.glyphs['C'][x][y] = x >= fw - 1 - y;
        }
    }
    font.glyphs['.'][0][0] = 1;  // a shallow glyph: a line of dots fits where the others would not
    SDL_prepare_font(&font);
    const std::string text = "ABC\n.CBA.\n...";
    const int sw = 4 * fw + 9, sh = 3 * fh + 6;
    for (int bits : {8, 16, 24, 32})
        for (const auto& [x, y] : {std::pair{2, 1}, std::pair{3, 2}, std::pair{1, 30}, std::pair{1, 62}, std::pair{1, 64}}) {
            SCOPED_TRACE(::testing::Message() << bits << " bits, at (" << x << ", " << y << ")");
            SurfacePtr s = make_surface(bits, sw, sh);
            SDL_Rect clip = {1, 1, static_cast<Uint16>(sw - 3), static_cast<Uint16>(sh - 8)};
            SDL_SetClipRect(s.get(), &clip);
            Picture expected(sw, sh);
            reference_print(expected, clip, &font, x, y, fw, fh, 0xFFFFFFFF, text);
            SDL_PrintText(s.get(), &font, x, y, 0xFFFFFFFF, "%s", text.c_str());
            ASSERT_TRUE(SurfaceMatches(s.get(), expected));
        }
    SDL_free_font(&font);
}

// Every placement of a solid glyph around the edges of a clip rectangle
// smaller than the surface, at every pixel size, prepared and not, direct
// and locked: each edge of the clip, a glyph's last row or column landing
// on it exactly included, against the straightforward walk.
TEST_P(PrintReference, EveryPlacementAroundTheClipEdges) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 3, 4, 1);
    const SDL_Rect clip = {4, 5, 6, 7};  // columns 4..9, rows 5..11 of a 16 x 18 surface
    for (bool prepared : {false, true}) {
        if (prepared) SDL_prepare_font(&font);
        for (int bits : {8, 16, 24, 32})
            for (bool locked : {false, true})
                for (int y = 0; y <= 13; ++y)
                    for (int x = 0; x <= 11; ++x)
                        for (int scale : {0, 2}) {
                            SCOPED_TRACE(::testing::Message() << "at (" << x << ", " << y << "), " << bits << " bits"
                                                              << (prepared ? ", prepared" : "") << (locked ? ", locked" : "")
                                                              << (scale ? ", sized 2x" : ""));
                            SurfacePtr s = make_surface(bits, 16, 18);
                            SDL_Rect c = clip;
                            SDL_SetClipRect(s.get(), &c);
                            if (locked) s->flags |= SDL_ASYNCBLIT;
                            Picture expected(16, 18);
                            const int gw = scale ? 6 : 3, gh = scale ? 8 : 4;
                            reference_print(expected, clip, &font, x, y, gw, gh, 0xFFFFFFFF, "A");
                            if (scale) SDL_PrintTextSized(s.get(), &font, x, y, gw, gh, 0xFFFFFFFF, "A");
                            else SDL_PrintText(s.get(), &font, x, y, 0xFFFFFFFF, "A");
                            s->flags &= ~SDL_ASYNCBLIT;
                            ASSERT_TRUE(SurfaceMatches(s.get(), expected));
                        }
    }
    SDL_free_font(&font);
}

// Glyphs whose rows of cells merge into rectangles in every way (a solid
// block, a frame, stairs, stems joined by a bar, a checker, a block that
// shifts part way down, holes that must not be bridged, a bar that ends
// its line shallower than the rest), a glyph without ink and a byte from
// 128, printed prepared and not on surfaces of every pixel size and three
// pitches: at the font's own size, scaled up evenly and unevenly and
// scaled down (cells never shown), the text across each edge of a clip
// rectangle and of the surface, and wholly inside. Both give the
// straightforward walk's pixels.
TEST_P(PrintReference, PreparedAndUnpreparedMatchTheWalkAcrossEveryEdge) {
    SDL_Font plain, prepared;
    SDL_zero(&plain);
    SDL_zero(&prepared);
    const int fw = 8, fh = 10;
    for (SDL_Font* f : {&plain, &prepared}) {
        SDL_init_font(f, fw, fh, 0);
        for (int x = 0; x < fw; ++x)
            for (int y = 0; y < fh; ++y) {
                f->glyphs['A'][x][y] = 1;
                f->glyphs['B'][x][y] = x == 0 || y == 0 || x == fw - 1 || y == fh - 1;
                f->glyphs['C'][x][y] = x <= y;
                f->glyphs['D'][x][y] = x == 1 || x == 6 || y == 4;
                f->glyphs['E'][x][y] = (x + y) % 2;
                f->glyphs['F'][x][y] = (x < 4 && y < 5) || (x >= 2 && y >= 5);
                f->glyphs['G'][x][y] = !(x == 3 && y == 3);
                f->glyphs['H'][x][y] = x >= 2 && y < 4;  // shallower than the rest of its line
                f->glyphs['I'][x][y] = x < 2 || (x >= 4 && x < 6 && y != 1);  // a gap beside a stroke going on
            }
    }
    SDL_prepare_font(&prepared);
    const std::string text = "ABCD EFGH\n\x80GFE DCBA\nIAB";
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{fw, fh}, {2 * fw, 2 * fh}, {3 * fw, 2 * fh}, {fw + 3, fh + 5}, {5, 7}};
    for (const Size& size : sizes)
        for (int bits : {8, 16, 24, 32})
            for (int sw : {150, 157, 203}) {
                const int sh = 90;
                SDL_Rect clip = {10, 8, static_cast<Uint16>(sw - 25), 70};  // columns 10..sw-16, rows 8..77
                // Runs of 9 pen positions across each edge, so that at the
                // font's own size (advance 7, line step 9) some glyph's first
                // or last column or row lands on it exactly and one past it.
                std::vector<std::pair<int, int>> placements = {{-3, -4}, {sw - 40, 60}};
                for (int d = 0; d < 9; ++d) {
                    placements.push_back({2 + d, 12}), placements.push_back({sw - 42 + d, 12});
                    placements.push_back({12, d}), placements.push_back({12, 60 + d});
                }
                for (const auto& [x, y] : placements) {
                        SCOPED_TRACE(::testing::Message() << "glyphs " << size.w << "x" << size.h << ", " << bits
                                                          << " bits, " << sw << " wide, at (" << x << ", " << y << ")");
                        Picture expected(sw, sh);
                        reference_print(expected, clip, &plain, x, y, size.w, size.h, 0xFFFFFFFF, text);
                        for (SDL_Font* f : {&plain, &prepared}) {
                            SurfacePtr s = make_surface(bits, sw, sh);
                            SDL_Rect c = clip;
                            SDL_SetClipRect(s.get(), &c);
                            if (size.w == fw && size.h == fh) SDL_PrintText(s.get(), f, x, y, 0xFFFFFFFF, "%s", text.c_str());
                            else SDL_PrintTextSized(s.get(), f, x, y, size.w, size.h, 0xFFFFFFFF, "%s", text.c_str());
                            ASSERT_TRUE(SurfaceMatches(s.get(), expected)) << (f == &prepared ? "prepared" : "unprepared");
                        }
                    }
            }
    SDL_free_font(&plain);
    SDL_free_font(&prepared);
}

// SDL_SetPixel at every position on and around a clip rectangle smaller
// than the surface: stored exactly inside it.
TEST(PixelWriterClip, StoresExactlyInsideTheClipRectangle) {
    for (int bits : {8, 16, 24, 32}) {
        SurfacePtr s = make_surface(bits, 12, 10);
        SDL_Rect clip = {3, 2, 5, 4};  // columns 3..7, rows 2..5
        SDL_SetClipRect(s.get(), &clip);
        Picture expected(12, 10);
        for (int y = -1; y <= 10; ++y)
            for (int x = -1; x <= 12; ++x) {
                SDL_SetPixel(s.get(), x, y, 0xFFFFFFFF);
                if (x >= 3 && x <= 7 && y >= 2 && y <= 5) expected.set(x, y, 0xFFFFFFFF);
            }
        EXPECT_TRUE(SurfaceMatches(s.get(), expected)) << bits << " bits";
    }
}

TEST(Measuring, ClampsHugeExtents) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 2, 2, 1);
    SDL_TextSize size = SDL_MeasureTextSized(&font, 0, 0, INT_MAX, INT_MAX, "aa\na");
    EXPECT_EQ(size.w, INT_MAX);
    EXPECT_EQ(size.h, INT_MAX);
    size = SDL_MeasureText(&font, -7, 3, "a");
    EXPECT_EQ(size.w, 2);
    EXPECT_EQ(size.h, 2);
    SDL_free_font(&font);
}
