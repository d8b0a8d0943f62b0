// Measuring the layout by the face's metrics: the figures of the fixture
// font worked out by hand (tests/layout_fixture.h), one glyph's figures,
// and, for random fonts and styles, measuring agrees with what printing
// draws, and a font drawn prepared and not draws the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "tests/drawing_forms.h"
#include "tests/layout_fixture.h"
#include "tests/surface_check.h"

namespace {

// Arguments left out keep the plain style. Fields that are not parameters here, such as the glyph
// size, letter spacing and tab width, stay at zero from the empty braces, so these cases measure
// the font at its own size.
SDL_TextStyle style(int flags = 0, int width = 0, int align = SDL_ALIGN_LEFT) {
    SDL_TextStyle s{};
    s.flags = flags, s.width = width, s.align = align;
    return s;
}

// For the fixture font 12 by 16 is twice its own size: A's advance goes from 4 to 8 and the ascent
// from 7 to 14.
SDL_TextStyle sized(int w, int h) {
    SDL_TextStyle s{};
    s.glyph_w = w, s.glyph_h = h;
    return s;
}

// The ink is the box of drawn pixels and the box is the advance box. The two differ for spaces,
// which advance the pen but draw nothing.
struct Expected {
    SDL_TextRect ink, box;
    // Where the pen stands after the last glyph. The y is the top of the last line, so it is 10
    // after one newline and not 20, the bottom of the box.
    int pen_x, pen_y;
    std::vector<int> widths;  // one per line
};

struct MeasureCase {
    const char* name;
    std::string text;
    SDL_TextStyle style;
    Expected want;
};

// With the pen at (0, 0): A's ink is columns 0..2 of its advance of 4,
// rows 3..5; I's the column at the pen, rows 2..6; g's rows 4..8.
std::vector<MeasureCase> measure_cases() {
    return {
        {"empty text: one empty line", "", style(), {{0, 0, 0, 0}, {0, 0, 0, 10}, 0, 0, {0}}},
        {"two glyphs", "AI", style(), {{0, 2, 5, 5}, {0, 0, 7, 10}, 7, 0, {7}}},
        {"trailing spaces are in the advance box", "AI  ", style(), {{0, 2, 5, 5}, {0, 0, 11, 10}, 11, 0, {11}}},
        {"a leading space moves the ink", " A", style(), {{2, 3, 3, 3}, {0, 0, 6, 10}, 6, 0, {6}}},
        {"only spaces: no ink", "   ", style(), {{0, 0, 0, 0}, {0, 0, 6, 10}, 6, 0, {6}}},
        {"below the baseline", "g", style(), {{0, 4, 1, 5}, {0, 0, 2, 10}, 2, 0, {2}}},
        {"two lines", "A\nI", style(), {{0, 3, 3, 14}, {0, 0, 4, 20}, 3, 10, {4, 3}}},
        {"a final newline starts a line", "A\n", style(), {{0, 3, 3, 3}, {0, 0, 4, 20}, 0, 10, {4, 0}}},
        {"right inside a width", "AI", style(0, 20, SDL_ALIGN_RIGHT), {{13, 2, 5, 5}, {0, 0, 20, 10}, 20, 0, {7}}},
        {"centred inside the widest line", "AIA\nI", style(0, 0, SDL_ALIGN_CENTER),
         {{0, 2, 10, 15}, {0, 0, 11, 20}, 7, 10, {11, 3}}},
        {"wrapped", "AI AI", style(SDL_TEXT_WRAP, 10), {{0, 2, 5, 15}, {0, 0, 10, 20}, 7, 10, {7, 7}}},
        {"a line wider than the width, aligned right", "AIA", style(0, 5, SDL_ALIGN_RIGHT),
         {{-6, 2, 10, 5}, {-6, 0, 11, 10}, 5, 0, {11}}},
        {"the background box is ink", "AI", style(SDL_TEXT_BACKGROUND), {{0, 0, 7, 10}, {0, 0, 7, 10}, 7, 0, {7}}},
        {"the underline is ink", "AI", style(SDL_TEXT_UNDERLINE), {{0, 2, 7, 6}, {0, 0, 7, 10}, 7, 0, {7}}},
        {"bold is one column wider", "I", style(SDL_TEXT_BOLD), {{0, 2, 2, 5}, {0, 0, 3, 10}, 3, 0, {3}}},
        {"italic leans right above the baseline", "I", style(SDL_TEXT_ITALIC), {{0, 2, 2, 5}, {0, 0, 3, 10}, 3, 0, {3}}},
        {"italic leans left below it", "g", style(SDL_TEXT_ITALIC), {{-1, 4, 2, 5}, {0, 0, 2, 10}, 2, 0, {2}}},
        {"twice the size", "AI", sized(12, 16), {{0, 4, 10, 10}, {0, 0, 14, 20}, 14, 0, {14}}},
    };
}

::testing::AssertionResult SameRect(const SDL_TextRect& got, const SDL_TextRect& want) {
    // Returning an assertion result, not a bool, makes a failing EXPECT_TRUE print both
    // rectangles.
    if (got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got {" << got.x << ", " << got.y << ", " << got.w << ", " << got.h
                                         << "}, expected {" << want.x << ", " << want.y << ", " << want.w << ", "
                                         << want.h << "}";
}

// The box of every pixel that differs from 0, and whether there is one.
bool drawn_box(SDL_Surface* s, SDL_TextRect* box) {
    // The left and top bounds start at the largest int and the right and bottom at the smallest,
    // so the first lit pixel sets all four. Right and bottom are one past the last pixel, so a
    // single pixel gives a box of 1 by 1.
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (pixel_at(s, x, y) != 0)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    // With no lit pixel the bounds keep their starting values and cross. The caller's box is then
    // left as it was, so it must not be read after a false.
    if (x1 < x0) return false;
    *box = SDL_TextRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

// A font record released at the end of its scope.
struct OwnedFont {
    SDL_Font font;
    // Zeroed first, so that neither a later SDL_init_font nor the destructor meets indeterminate
    // pointers in the record.
    OwnedFont() { SDL_zero(&font); }
    ~OwnedFont() { SDL_free_font(&font); }
    // A copy would share the glyph tables, and both destructors would release them.
    OwnedFont(const OwnedFont&) = delete;
    OwnedFont& operator=(const OwnedFont&) = delete;
};

// A font of random cells, sizes and (when `metrics`) random metrics, left
// offsets and advances of either sign among them.
void random_font(SDL_Font* font, std::mt19937& rng, bool metrics) {
    // Both ends are included, so pick(0, 2) == 0 holds one time in three.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The density is a percentage: a cell is drawn when a number from 0 to 99 falls below it.
    // Draws happen in the order written, which makes a font repeatable from the state of the
    // generator.
    const int w = pick(1, 12), h = pick(1, 20), density = pick(5, 60);
    SDL_init_font(font, w, h, 0);
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) font->glyphs[c][x][y] = pick(0, 99) < density;
    // Without metrics of its own the font is laid out by figures worked out from its cells.
    if (!metrics) return;
    SDL_FontMetrics m{};
    // The ranges go past what a usual font holds: an ascent below zero or above the cell, and a
    // line skip of 0, which puts all lines on the same rows.
    m.ascent = pick(-2, h + 2), m.descent = pick(-h, 0), m.line_skip = pick(0, 2 * h), m.baseline = pick(0, h);
    // Members in braces are evaluated left to right, so the two draws keep their order and an
    // equal generator gives equal metrics.
    for (SDL_GlyphMetrics& g : m.glyphs) g = SDL_GlyphMetrics{pick(-2, w + 3), pick(-w, 3)};
    SDL_set_font_metrics(font, &m);
}

SDL_TextStyle random_style(std::mt19937& rng, int font_w, int font_h) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    SDL_TextStyle s{};
    // In two cases of three both sizes stay 0 and the font prints at its own size; otherwise each
    // side is drawn on its own, so the scaling may stretch or shrink the glyphs unevenly.
    if (pick(0, 2) == 0) s.glyph_w = pick(1, 3 * font_w), s.glyph_h = pick(1, 3 * font_h);
    s.width = pick(0, 3) == 0 ? 0 : pick(1, 80);
    s.align = pick(0, 3);
    s.letter_spacing = pick(-3, 3);
    s.tab_width = pick(0, 2) == 0 ? 0 : pick(1, 30);
    // Any combination of the seven lowest flag bits, none and all of them included.
    s.flags = pick(0, 127);
    // The lowest byte is not zero, so the background still shows on 8-bit surfaces, where
    // drawn_box takes a pixel of 0 as not drawn.
    s.background = 0x00C0FFEE;
    return s;
}

std::string random_text(std::mt19937& rng) {
    // The literal is split after \xC8 because a hex escape takes in all hex digits that follow,
    // and the letters a to f would become part of it. The repeated spaces make spaces, and so
    // places to wrap, frequent.
    static const char kChars[] = "AIgx% \t\n\x01\xC8" "abcdefghij       ";
    std::string text(std::uniform_int_distribution<size_t>(0, 40)(rng), ' ');
    // The size counts the closing NUL, so the last real character is at size - 2. Drawing the NUL
    // would cut the text short once it is passed as a C string.
    for (char& c : text) c = kChars[std::uniform_int_distribution<size_t>(0, sizeof kChars - 2)(rng)];
    return text;
}

}  // namespace

TEST(MeasureLayout, CasesWorkedOutByHand) {
    SDL_Font font;
    SDL_zero(&font);
    layout_font(&font);
    // The unprepared pass must come first, as the same font record is prepared for the second one
    // and stays so.
    for (bool prepared : {false, true}) {
        if (prepared) SDL_prepare_font(&font);
        for (const MeasureCase& c : measure_cases()) {
            SCOPED_TRACE(::testing::Message() << c.name << (prepared ? ", prepared" : ""));
            const SDL_TextMetrics m = SDL_MeasureLayoutString(&font, &c.style, c.text.c_str());
            EXPECT_TRUE(SameRect(m.ink, c.want.ink)) << "ink";
            EXPECT_TRUE(SameRect(m.box, c.want.box)) << "advance box";
            EXPECT_EQ(m.pen_x, c.want.pen_x);
            EXPECT_EQ(m.pen_y, c.want.pen_y);
            // This one stops the test, since the loop below indexes the measured widths by the
            // expected number of lines.
            ASSERT_EQ(m.lines, static_cast<int>(c.want.widths.size()));
            for (size_t i = 0; i < c.want.widths.size(); ++i) EXPECT_EQ(m.line_widths[i], c.want.widths[i]) << "line " << i;
            // Among the cases a glyph height of 16 is set only by the doubled one, where the
            // font's 7, -2 and 10 become 14, -4 and 20.
            const bool twice = c.style.glyph_h == 16;
            EXPECT_EQ(m.ascent, twice ? 14 : 7);
            EXPECT_EQ(m.descent, twice ? -4 : -2);
            EXPECT_EQ(m.line_skip, twice ? 20 : 10);
        }
    }
    SDL_free_font(&font);
}

TEST(MeasureLayout, ManyLinesAndHugeFiguresStayInRange) {
    SDL_Font font;
    SDL_zero(&font);
    layout_font(&font);
    // Seventy newlines end seventy lines and start one more: 71 lines, the pen at 70 * 10 = 700
    // and the box 71 * 10 = 710 high.
    const SDL_TextMetrics lines = SDL_MeasureLayoutString(&font, nullptr, std::string(70, '\n').c_str());
    EXPECT_EQ(lines.lines, 71);
    EXPECT_EQ(lines.pen_y, 700);
    EXPECT_EQ(lines.box.h, 710);
    EXPECT_EQ(lines.line_widths[SDL_TEXT_MAX_LINES - 1], 0);

    SDL_TextStyle wide{};
    // With 4999 glyphs the pen's true position is about 4999 times the largest int, so the sums
    // must be held at INT_MAX instead of wrapping to a negative figure. The ink still starts at 0,
    // the first A's own column.
    wide.letter_spacing = INT_MAX;
    const SDL_TextMetrics far = SDL_MeasureLayoutString(&font, &wide, std::string(4999, 'A').c_str());
    EXPECT_EQ(far.box.w, INT_MAX);
    EXPECT_EQ(far.pen_x, INT_MAX);
    EXPECT_EQ(far.line_widths[0], INT_MAX);
    EXPECT_EQ(far.ink.x, 0);
    EXPECT_EQ(far.ink.w, INT_MAX);

    SDL_TextStyle huge{};
    // The line skip is 10 for a cell 8 high, so scaled to this height it would be 1.25 times
    // INT_MAX.
    huge.glyph_w = huge.glyph_h = INT_MAX;
    const SDL_TextMetrics big = SDL_MeasureLayoutString(&font, &huge, "AI\nAI");
    EXPECT_EQ(big.lines, 2);
    EXPECT_EQ(big.line_skip, INT_MAX);  // scaled metrics are held within int's range
    EXPECT_EQ(big.box.h, INT_MAX);
    SDL_free_font(&font);
}

TEST(MeasureLayout, OneGlyph) {
    SDL_Font with, without;
    SDL_zero(&with), SDL_zero(&without);
    // The same glyphs twice, once with the fixture's metrics and once as cells alone, whose
    // figures have to be worked out.
    layout_font(&with);
    layout_cells(&without);
    struct Case {
        const char* name;
        SDL_Font* font;
        int code;
        SDL_TextStyle style;
        int advance;
        SDL_TextRect ink;
    };
    SDL_TextStyle spaced{};
    spaced.letter_spacing = 1;
    const Case cases[] = {
        {"A", &with, 'A', style(), 4, {0, 3, 3, 3}},
        {"I", &with, 'I', style(), 3, {0, 2, 1, 5}},
        {"a space: no ink", &with, ' ', style(), 2, {0, 0, 0, 0}},
        {"a newline is its glyph", &with, '\n', style(), 1, {0, 0, 0, 0}},
        {"letter spacing is in the advance", &with, 'A', spaced, 5, {0, 3, 3, 3}},
        {"bold", &with, 'I', style(SDL_TEXT_BOLD), 3, {0, 2, 2, 5}},
        {"italic", &with, 'g', style(SDL_TEXT_ITALIC), 2, {-1, 4, 2, 5}},
        {"twice the size", &with, 'A', sized(12, 16), 8, {0, 6, 6, 6}},
        {"worked out from the cells", &without, 'A', style(), 4, {0, 2, 3, 3}},
        {"worked out: a space", &without, ' ', style(), 2, {0, 0, 0, 0}},
        {"monospaced", &without, 'I', style(SDL_TEXT_MONOSPACED), 6, {3, 1, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting values that no case expects, so a call that returns true without storing its
        // results is caught.
        int advance = -1;
        SDL_TextRect ink{-1, -1, -1, -1};
        ASSERT_TRUE(SDL_GlyphLayout(c.font, &c.style, c.code, &advance, &ink));
        EXPECT_EQ(advance, c.advance);
        EXPECT_TRUE(SameRect(ink, c.ink));
    }
    int advance = -1;
    // The style and both results may be null.
    EXPECT_TRUE(SDL_GlyphLayout(&with, nullptr, 'A', nullptr, nullptr));
    for (int code : {-1, 128, INT_MIN}) {
        // Clears the message of the previous code, so each refusal has to set its own.
        SDL_ClearError();
        EXPECT_FALSE(SDL_GlyphLayout(&with, nullptr, code, &advance, nullptr));
        EXPECT_STREQ(SDL_GetError(), "SDL_GlyphLayout: no glyph for that code");
    }
    EXPECT_FALSE(SDL_GlyphLayout(nullptr, nullptr, 'A', &advance, nullptr));
    EXPECT_STREQ(SDL_GetError(), "SDL_GlyphLayout: no font");
    // None of the refused calls above stored an advance.
    EXPECT_EQ(advance, -1);
    SDL_free_font(&with);
    SDL_free_font(&without);
}

// The metrics the layout works out for a font without them are those
// SDL_get_font_metrics gives, prepared or not, at every drawing level and
// for glyphs taller than a mask.
class WorkedOutMetricsLevels : public EachSimdLevel {};
MXFONT_EACH_SIMD_LEVEL(WorkedOutMetricsLevels);

TEST_P(WorkedOutMetricsLevels, AreThoseOfTheFontRecord) {
    // The seed is fixed and set anew for each drawing level, so all levels are tested on the same
    // fonts.
    std::mt19937 rng(27);
    for (int round = 0; round < 12; ++round) {
        OwnedFont owned;
        SDL_Font& font = owned.font;
        random_font(&font, rng, false);
        if (round % 3 == 2) {  // taller than 64 rows
            // Kept aside because SDL_init_font gives the same record new cells and a new size.
            const int w = font.width;
            SDL_init_font(&font, w, 70, 0);
            // Each column gets one cell, at a row that depends on the code and the column: for
            // code 38, column 0 has row 56 and column 1 has row 69, past the 64th. Codes divisible
            // by 5 stay blank, so glyphs without ink are covered too.
            for (int c = 0; c < 128; ++c)
                for (int x = 0; x < w; ++x) font.glyphs[c][x][(c * 7 + x * 13) % 70] = c % 5 != 0;
        }
        SDL_FontMetrics m;
        ASSERT_EQ(SDL_get_font_metrics(&font, &m), 0);
        for (bool prepared : {false, true}) {
            if (prepared) SDL_prepare_font(&font);
            SCOPED_TRACE(::testing::Message() << "round " << round << (prepared ? ", prepared" : ""));
            // The empty text is enough, as the ascent, descent and line skip belong to the font
            // and not to what is measured.
            const SDL_TextMetrics t = SDL_MeasureLayoutString(&font, nullptr, "");
            EXPECT_EQ(t.ascent, m.ascent);
            EXPECT_EQ(t.descent, m.descent);
            EXPECT_EQ(t.line_skip, m.line_skip);
            for (int c = 0; c < 128; ++c) {
                int advance = -1;
                SDL_TextRect ink;
                ASSERT_TRUE(SDL_GlyphLayout(&font, nullptr, c, &advance, &ink));
                EXPECT_EQ(advance, m.glyphs[c].advance) << "code " << c;
                // A blank glyph has no first column of ink to compare.
                if (ink.w > 0) {
                    EXPECT_EQ(ink.x, 0) << "code " << c;  // ink starts at the pen
                }
            }
        }
    }
}

// For random fonts, styles and texts: the ink box is exactly the box of
// the pixels printing draws (on a surface that holds them all), and a
// prepared font draws what the unprepared one does.
class LayoutAgreementLevels : public EachSimdLevel {};
MXFONT_EACH_SIMD_LEVEL(LayoutAgreementLevels);

TEST_P(LayoutAgreementLevels, MeasuredInkIsWhatIsDrawnPreparedOrNot) {
    std::mt19937 rng(2027);
    // The pen starts well inside the surface, as negative offsets, advances and right alignment
    // can put ink to the left of it or above it.
    constexpr int kW = 400, kH = 300, kX = 150, kY = 40;
    for (int round = 0; round < 150; ++round) {
        OwnedFont owned, owned_prepared;
        SDL_Font &font = owned.font, &prepared = owned_prepared.font;
        // Copied before the first font is drawn from the generator, so the second font gets the
        // same cells and metrics. A copy taken any later would give a different font.
        std::mt19937 copy = rng;
        const bool metrics = round % 4 != 0;
        random_font(&font, rng, metrics);
        random_font(&prepared, copy, metrics);
        SDL_prepare_font(&prepared);
        const SDL_TextStyle s = random_style(rng, font.width, font.height);
        const std::string text = random_text(rng);
        SCOPED_TRACE(::testing::Message() << "round " << round << ", text \"" << text << "\", flags " << s.flags);
        // The rounds go through 8, 16, 24 and 32 bits per pixel in turn.
        const int bits = 8 * (1 + round % 4);
        SurfacePtr a = make_surface(bits, kW, kH), b = make_surface(bits, kW, kH);
        SDL_PrintLayoutString(a.get(), &font, kX, kY, 0x00FACADE, &s, text.c_str());
        SDL_PrintLayoutString(b.get(), &prepared, kX, kY, 0x00FACADE, &s, text.c_str());
        // Compares whole rows by the pitch, which both surfaces share because they are made with
        // the same size and depth.
        ASSERT_EQ(std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * kH), 0) << "prepared differs";
        const SDL_TextMetrics m = SDL_MeasureLayoutString(&font, &s, text.c_str());
        SDL_TextRect drawn;
        // No measured ink means that not one pixel may be drawn; the box is left unset, so the
        // round ends here.
        if (m.ink.w == 0) {
            EXPECT_FALSE(drawn_box(a.get(), &drawn));
            continue;
        }
        // Measuring takes the pen to start at (0, 0), so the box is moved to where the text was
        // printed.
        const SDL_TextRect ink{m.ink.x + kX, m.ink.y + kY, m.ink.w, m.ink.h};
        // Ink cut off by an edge would give a smaller drawn box than the measured one. Such a
        // round has still compared the prepared font with the unprepared one above.
        if (ink.x < 0 || ink.y < 0 || ink.x + ink.w > kW || ink.y + ink.h > kH) continue;  // not all on the surface
        ASSERT_TRUE(drawn_box(a.get(), &drawn));
        EXPECT_TRUE(SameRect(drawn, ink));
    }
}
