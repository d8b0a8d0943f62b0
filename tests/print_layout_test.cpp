// The layout by the face's metrics, pixel by pixel: every case's picture
// is worked out by hand from the fixture font's cells and metrics (see
// tests/layout_fixture.h), and must come out the same on every pixel
// size, at every drawing level, prepared and not, and clipped.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "tests/drawing_forms.h"
#include "tests/layout_fixture.h"
#include "tests/surface_check.h"

namespace {

// The lowest bytes of this and kBack, 0xEF and 0x56, differ from each other and from 0, so ink,
// background and untouched surface stay distinct even where a pixel keeps only the low bits.
constexpr Uint32 kColor = 0x00ABCDEF;
constexpr Uint32 kBack = 0x00123456;
// Big enough to hold the ordinary cases near x 10, y 5, and small enough to run off: printed at x
// 76, the I's cell covers columns 77 to 82 while the last column is 79.
constexpr int kSurfaceW = 80, kSurfaceH = 40;

// A glyph's cell (0, 0) at (x, y), at the font's size or w x h.
struct Cells {
    char code;
    // Surface coordinates of the cell's corner, not of the pen: with the pen at 10, an A is listed
    // at 8 because its cell starts 2 to the left. Negative values are allowed, for glyphs cut by
    // the surface's edge.
    long long x, y;
};

// A half-open rectangle: x1 and y1 are the first column and row outside it. The underline {10, 12,
// 17, 13} is therefore a single row, 12, over columns 10 to 16.
struct Rect {
    long long x0, y0, x1, y1;
};

struct Pixel {
    long long x, y;
};

// One print and the picture it must leave. The expected positions are written out as numbers and
// never taken from the layout code, so a change to the layout cannot silently change what is
// expected. The members are filled by position, which is why a case that needs a late one, such as
// metrics or x, passes {} for those before it; a new member belongs at the end, with a default.
struct LayoutCase {
    const char* name;
    // Handed to the print through c_str(), so an embedded zero byte would end the text there.
    std::string text;
    SDL_TextStyle style;
    std::vector<Cells> cells;
    // A background spans the line's advances and the whole line skip, not the ink: "AI" at x 10
    // gives {10, 5, 17, 15}, which is 4 + 3 wide and 10 high.
    std::vector<Rect> background = {};  // kBack, under everything
    std::vector<Rect> rules = {};       // kColor
    // Single pixels, for italic text: its rows are shifted by different amounts, so a whole cell
    // cannot be stamped.
    std::vector<Pixel> pixels = {};     // kColor
    bool metrics = true;                // false: the font carries none
    // The origin given to the print. At the extremes the sums must not overflow: with x at INT_MIN
    // + 20 and a width of INT_MAX the right edge is 19, so "AI", 7 wide, starts its pen at 12 and
    // its A's cell at 10.
    int x = 10, y = 5;
};

// The background colour is set even without SDL_TEXT_BACKGROUND, so the cases that do not ask for
// a background also show that the colour alone paints nothing. The alignment is a plain int so
// that a case can pass an unknown value.
SDL_TextStyle style(int flags = 0, int width = 0, int align = SDL_ALIGN_LEFT) {
    SDL_TextStyle s{};
    s.flags = flags, s.width = width, s.align = align;
    s.background = kBack;
    return s;
}

// The spacing is added to each glyph's advance, and the sum is not let below zero: with -10 the
// A's 4 becomes 0, so the I's pen stays at 10 and its cell lands at 7. A tab width of 0 leaves the
// default of 8 spaces.
SDL_TextStyle spaced(int letter_spacing, int tab_width = 0) {
    SDL_TextStyle s = style();
    s.letter_spacing = letter_spacing, s.tab_width = tab_width;
    return s;
}

// A size scales the metrics by its ratio to the 6 x 8 cell, but the letter spacing stays in
// surface pixels. At 12 x 16 with a spacing of 1, the A advances 4 * 2 + 1 = 9, so the I's pen is
// at 19 and its cell, 6 to the left, at 13.
SDL_TextStyle sized(int w, int h, int flags = 0, int letter_spacing = 0) {
    SDL_TextStyle s = style(flags);
    s.glyph_w = w, s.glyph_h = h, s.letter_spacing = letter_spacing;
    return s;
}

constexpr int kWrap = SDL_TEXT_WRAP;

// Pen at x 10; the first line's top at y 5, its cells from row 6; lines
// 10 apart. A's cells start 2 left of the pen, I's 3, and so on.
std::vector<LayoutCase> layout_cases() {
    // The numbers follow from the advances: A 4, I 3, a space 2. "AI AI" is thus 7 + 2 + 7 = 16
    // wide, which fits a width of 16 and wraps at 15; with a letter spacing of 1 it is 21, as the
    // spacing after the last glyph counts too. Tab stops are measured from the line's start: in
    // "A\tI" the pen goes from 14 to 10 + 8 * 2 = 26, and the I's cell starts at 23.
    return {
        {"empty text", "", style(), {}},
        {"each glyph by its advance", "AI", style(), {{'A', 8, 6}, {'I', 11, 6}}},
        {"a leading space moves the pen", " A", style(), {{'A', 10, 6}}},
        {"two spaces, two advances", "A  I", style(), {{'A', 8, 6}, {'I', 15, 6}}},
        {"a newline: back to x, down by the line skip", "A\nI", style(), {{'A', 8, 6}, {'I', 7, 16}}},
        {"leading newlines are lines", "\n\nA", style(), {{'A', 8, 26}}},
        {"an empty line between", "A\n\nI", style(), {{'A', 8, 6}, {'I', 7, 26}}},
        {"a percent sign is drawn", "50%", style(), {{'%', 12, 6}}},
        {"high bytes draw nothing, move nothing", "A\xC8\xFFI", style(), {{'A', 8, 6}, {'I', 11, 6}}},
        {"a control code is a glyph of its metrics", "\x01" "A", style(), {{'A', 9, 6}}},
        {"a tab: 8 spaces' advance", "A\tI", style(), {{'A', 8, 6}, {'I', 23, 6}}},
        {"tab stops of 5", "I\tI\tI", spaced(0, 5), {{'I', 7, 6}, {'I', 12, 6}, {'I', 17, 6}}},
        {"a tab at a stop goes to the next", "AAAA\tI", spaced(0, 16),
         {{'A', 8, 6}, {'A', 12, 6}, {'A', 16, 6}, {'A', 20, 6}, {'I', 39, 6}}},
        {"letter spacing after every glyph", "AI", spaced(1), {{'A', 8, 6}, {'I', 12, 6}}},
        {"letter spacing never moves the pen back", "AI", spaced(-10), {{'A', 8, 6}, {'I', 7, 6}}},
        {"right inside a width", "AI", style(0, 20, SDL_ALIGN_RIGHT), {{'A', 21, 6}, {'I', 24, 6}}},
        {"centred inside a width", "AI", style(0, 20, SDL_ALIGN_CENTER), {{'A', 14, 6}, {'I', 17, 6}}},
        {"centred, half a pixel left", "AIA", style(0, 20, SDL_ALIGN_CENTER),
         {{'A', 12, 6}, {'I', 15, 6}, {'A', 19, 6}}},
        {"centred without a width: inside the widest line", "AIA\nI", style(0, 0, SDL_ALIGN_CENTER),
         {{'A', 8, 6}, {'I', 11, 6}, {'A', 15, 6}, {'I', 11, 16}}},
        {"right without a width", "AIA\nI", style(0, 0, SDL_ALIGN_RIGHT),
         {{'A', 8, 6}, {'I', 11, 6}, {'A', 15, 6}, {'I', 15, 16}}},
        {"an unknown alignment is left", "AI", style(0, 20, 7), {{'A', 8, 6}, {'I', 11, 6}}},
        {"wrapped at the space", "AI AI", style(kWrap, 10),
         {{'A', 8, 6}, {'I', 11, 6}, {'A', 8, 16}, {'I', 11, 16}}},
        {"a line exactly the width fits", "AI AI", style(kWrap, 16),
         {{'A', 8, 6}, {'I', 11, 6}, {'A', 17, 6}, {'I', 20, 6}}},
        {"one pixel less wraps", "AI AI", style(kWrap, 15),
         {{'A', 8, 6}, {'I', 11, 6}, {'A', 8, 16}, {'I', 11, 16}}},
        {"the spaces at a break are dropped", "AI    AI", style(kWrap, 10),
         {{'A', 8, 6}, {'I', 11, 6}, {'A', 8, 16}, {'I', 11, 16}}},
        {"a tab breaks like a space", "AI\tAI", style(kWrap, 10),
         {{'A', 8, 6}, {'I', 11, 6}, {'A', 8, 16}, {'I', 11, 16}}},
        {"a word wider than the line is broken", "AAAA", style(kWrap, 8),
         {{'A', 8, 6}, {'A', 12, 6}, {'A', 8, 16}, {'A', 12, 16}}},
        {"a long word starts its own line first", "I AAAA", style(kWrap, 8),
         {{'I', 7, 6}, {'A', 8, 16}, {'A', 12, 16}, {'A', 8, 26}, {'A', 12, 26}}},
        {"a glyph wider than the line stands alone", "AA", style(kWrap, 2), {{'A', 8, 6}, {'A', 8, 16}}},
        {"leading spaces stay", "  AI", style(kWrap, 20), {{'A', 12, 6}, {'I', 15, 6}}},
        {"leading spaces go when the word fits only alone", "   AI", style(kWrap, 8),
         {{'A', 8, 6}, {'I', 11, 6}}},
        {"wrapped lines aligned right", "AI AI", style(kWrap, 10, SDL_ALIGN_RIGHT),
         {{'A', 11, 6}, {'I', 14, 6}, {'A', 11, 16}, {'I', 14, 16}}},
        {"trailing spaces count in the alignment", "AI  ", style(0, 20, SDL_ALIGN_RIGHT),
         {{'A', 17, 6}, {'I', 20, 6}}},
        {"trailing spaces past the width are dropped when wrapping", "AI      ", style(kWrap, 10, SDL_ALIGN_RIGHT),
         {{'A', 9, 6}, {'I', 12, 6}}},
        {"a newline in wrapped text", "AI\nAI", style(kWrap, 40),
         {{'A', 8, 6}, {'I', 11, 6}, {'A', 8, 16}, {'I', 11, 16}}},
        {"wrapping without a width does not wrap", "AI AI AI AI", style(kWrap, 0),
         {{'A', 8, 6}, {'I', 11, 6}, {'A', 17, 6}, {'I', 20, 6}, {'A', 26, 6}, {'I', 29, 6}, {'A', 35, 6},
          {'I', 38, 6}}},

        {"background behind each line", "AI\nA", style(SDL_TEXT_BACKGROUND), {{'A', 8, 6}, {'I', 11, 6}, {'A', 8, 16}},
         {{10, 5, 17, 15}, {10, 15, 14, 25}}},
        {"background of an aligned line", "AI", style(SDL_TEXT_BACKGROUND, 20, SDL_ALIGN_CENTER),
         {{'A', 14, 6}, {'I', 17, 6}}, {{16, 5, 23, 15}}},
        {"no background for an empty line", "A\n\nA", style(SDL_TEXT_BACKGROUND), {{'A', 8, 6}, {'A', 8, 26}},
         {{10, 5, 14, 15}, {10, 25, 14, 35}}},
        {"background of trailing spaces", "A  ", style(SDL_TEXT_BACKGROUND), {{'A', 8, 6}}, {{10, 5, 18, 15}}},
        {"underline: the row below the baseline", "AI", style(SDL_TEXT_UNDERLINE), {{'A', 8, 6}, {'I', 11, 6}}, {},
         {{10, 12, 17, 13}}},
        {"strike-through: the middle of the x-height", "AI", style(SDL_TEXT_STRIKETHROUGH),
         {{'A', 8, 6}, {'I', 11, 6}}, {}, {{10, 10, 17, 11}}},
        {"underline on each line", "A\nAI", style(SDL_TEXT_UNDERLINE), {{'A', 8, 6}, {'A', 8, 16}, {'I', 11, 16}}, {},
         {{10, 12, 14, 13}, {10, 22, 17, 23}}},
        {"bold: a second stroke one pixel right", "IA", style(SDL_TEXT_BOLD),
         {{'I', 7, 6}, {'I', 8, 6}, {'A', 11, 6}, {'A', 12, 6}}},
        {"italic: rows sheared about the baseline", "Ig", style(SDL_TEXT_ITALIC), {}, {}, {},
         {{11, 7}, {10, 8}, {10, 9}, {10, 10}, {10, 11}, {13, 9}, {13, 10}, {13, 11}, {12, 12}, {12, 13}}},

        {"italic on each line, about its own baseline", "I\nI", style(SDL_TEXT_ITALIC), {}, {}, {},
         {{11, 7}, {10, 8}, {10, 9}, {10, 10}, {10, 11}, {11, 17}, {10, 18}, {10, 19}, {10, 20}, {10, 21}}},
        {"bold and italic", "I", style(SDL_TEXT_BOLD | SDL_TEXT_ITALIC), {}, {}, {},
         {{11, 7}, {12, 7}, {10, 8}, {11, 8}, {10, 9}, {11, 9}, {10, 10}, {11, 10}, {10, 11}, {11, 11}}},
        {"twice the size: metrics doubled, letter spacing not", "AI", sized(12, 16, 0, 1),
         {{'A', 6, 7}, {'I', 13, 7}}},
        {"one and a half times: metrics rounded down, the ascent up", "AI", sized(9, 12),
         {{'A', 7, 7}, {'I', 11, 7}}},
        {"twice the size: tab stops of 8 doubled spaces", "A\tI", sized(12, 16), {{'A', 6, 7}, {'I', 36, 7}}},
        {"twice the size: lines 20 apart", "A\nA", sized(12, 16), {{'A', 6, 7}, {'A', 6, 27}}},
        {"twice the size: italic sheared in drawn pixels", "I", sized(12, 16, SDL_TEXT_ITALIC), {}, {}, {},
         {{12, 9}, {13, 9}, {12, 10}, {13, 10}, {11, 11}, {12, 11}, {11, 12}, {12, 12}, {11, 13}, {12, 13},
          {11, 14}, {12, 14}, {10, 15}, {11, 15}, {10, 16}, {11, 16}, {10, 17}, {11, 17}, {10, 18}, {11, 18}}},
        {"twice the size: bold one pixel right, not two", "I", sized(12, 16, SDL_TEXT_BOLD), {{'I', 4, 7}, {'I', 5, 7}}},
        {"letter spacing counts in wrapping", "AI AI", [] { SDL_TextStyle s = style(kWrap, 17); s.letter_spacing = 1; return s; }(),
         {{'A', 8, 6}, {'I', 12, 6}, {'A', 8, 16}, {'I', 12, 16}}},
        {"letter spacing: a line exactly the width", "AI AI", [] { SDL_TextStyle s = style(kWrap, 21); s.letter_spacing = 1; return s; }(),
         {{'A', 8, 6}, {'I', 12, 6}, {'A', 20, 6}, {'I', 24, 6}}},
        {"a tab in a right-aligned line", "I\tI", [] { SDL_TextStyle s = style(0, 20, SDL_ALIGN_RIGHT); s.tab_width = 5; return s; }(),
         {{'I', 19, 6}, {'I', 24, 6}}},
        {"twice the size: a rule two rows thick", "AI", sized(12, 16, SDL_TEXT_UNDERLINE),
         {{'A', 6, 7}, {'I', 12, 7}}, {}, {{10, 20, 24, 22}}},

        // Without metrics: A advances 4 from 2 left, I 2 from 3 left, the
        // space a third of 6; the baseline is below x's ink, so cells start
        // on the line's top; lines are the cell height apart.
        {"worked out from the cells", "AI A", style(), {{'A', 8, 5}, {'I', 11, 5}, {'A', 16, 5}}, {}, {}, {}, false},
        {"worked out: lines the cell height apart", "A\nI", style(), {{'A', 8, 5}, {'I', 7, 13}}, {}, {}, {}, false},
        {"monospaced: the cells as drawn, by the cell width", "AI", style(SDL_TEXT_MONOSPACED),
         {{'A', 10, 5}, {'I', 16, 5}}, {}, {}, {}, false},
        {"worked out, twice the size", "AI", sized(12, 16), {{'A', 6, 5}, {'I', 12, 5}}, {}, {}, {}, false},
        {"monospaced, twice the size", "AI", sized(12, 16, SDL_TEXT_MONOSPACED), {{'A', 10, 5}, {'I', 22, 5}}, {}, {}, {},
         false},
        {"monospaced is for fonts without metrics", "AI", style(SDL_TEXT_MONOSPACED), {{'A', 8, 6}, {'I', 11, 6}}},

        {"clipped at the top-left", "AI", style(), {{'A', -2, -2}, {'I', 1, -2}}, {}, {}, {}, true, 0, -3},
        {"clipped at the bottom-right", "AI", style(SDL_TEXT_BACKGROUND), {{'A', 74, 34}, {'I', 77, 34}},
         {{76, 33, 83, 43}}, {}, {}, true, 76, 33},
        {"far right", "AI\nAI", style(SDL_TEXT_BACKGROUND | SDL_TEXT_UNDERLINE), {}, {}, {}, {}, true, INT_MAX - 3, 5},
        {"far left, aligned right into view", "AI", style(0, INT_MAX, SDL_ALIGN_RIGHT), {{'A', 10, 6}, {'I', 13, 6}}, {},
         {}, {}, true, INT_MIN + 20, 5},
        {"far above and below", "A\nA", style(SDL_TEXT_ITALIC), {}, {}, {}, {}, true, 5, INT_MIN},
    };
}

// The scale of a case: the style's glyph size, or the font's.
int glyph_w(const LayoutCase& c) { return c.style.glyph_w > 0 ? c.style.glyph_w : 6; }
// The fallback must equal the fixture's cell height, as glyph_w's must equal its width, so that a
// case without a size is stamped pixel for pixel.
int glyph_h(const LayoutCase& c) { return c.style.glyph_h > 0 ? c.style.glyph_h : 8; }

Picture expected_picture(const LayoutCase& c, const SDL_Rect* clip) {
    Picture p(kSurfaceW, kSurfaceH);
    for (const Rect& r : c.background) fill(p, r.x0, r.y0, r.x1, r.y1, kBack);
    for (const Cells& g : c.cells) stamp_scaled(p, layout_art(g.code), g.x, g.y, glyph_w(c), glyph_h(c), kColor);
    for (const Rect& r : c.rules) fill(p, r.x0, r.y0, r.x1, r.y1, kColor);
    for (const Pixel& px : c.pixels) p.set(px.x, px.y, kColor);
    // The clip is applied to the finished picture, because clipping may only hide pixels and never
    // move the layout. Outside it the expected value is 0, that of a surface nothing was printed
    // on.
    if (clip != nullptr)
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (x < clip->x || y < clip->y || x >= clip->x + clip->w || y >= clip->y + clip->h) p.set(x, y, 0);
    return p;
}

}  // namespace

// Adds nothing to its base; it gives this file's parameterised tests a suite of their own, which
// the macro below instantiates for the SIMD levels. Both tests then run in full at each level.
class PrintLayoutLevels : public EachSimdLevel {};
MXFONT_EACH_SIMD_LEVEL(PrintLayoutLevels);

// Runs the whole table through depth, preparation and clipping. One expected picture serves all
// four depths, and each print gets a fresh surface, so no pixels or clip carry over from one
// combination to the next.
TEST_P(PrintLayoutLevels, CasesOnEveryPixelSizePreparedAndNotClippedAndNot) {
    SDL_Font with, without;
    SDL_zero(&with), SDL_zero(&without);
    layout_font(&with);
    layout_cells(&without);
    // Columns 12 to 20 and rows 7 to 18. For a print at (10, 5) this cuts through the first
    // glyphs, drops the cells' top row, 6, and ends inside the second line, which starts at 15.
    const SDL_Rect clip{12, 7, 9, 12};
    for (bool prepared : {false, true}) {
        // The unprepared pass has to come first, since the same two fonts are used for both and
        // stay prepared from here on.
        if (prepared) SDL_prepare_font(&with), SDL_prepare_font(&without);
        for (const LayoutCase& c : layout_cases())
            for (const SDL_Rect* clipped : {static_cast<const SDL_Rect*>(nullptr), &clip}) {
                const Picture expected = expected_picture(c, clipped);
                for (int bits : {8, 16, 24, 32}) {
                    SCOPED_TRACE(::testing::Message() << c.name << ", " << bits << " bits"
                                                      << (prepared ? ", prepared" : "") << (clipped ? ", clipped" : ""));
                    SurfacePtr s = make_surface(bits, kSurfaceW, kSurfaceH);
                    if (clipped) SDL_SetClipRect(s.get(), &clip);
                    // A case with metrics off prints with the font that was given only its cells,
                    // so the layout has to be worked out from the ink.
                    SDL_PrintLayoutString(s.get(), c.metrics ? &with : &without, c.x, c.y, kColor, &c.style,
                                          c.text.c_str());
                    EXPECT_TRUE(SurfaceMatches(s.get(), expected));
                }
            }
    }
    SDL_free_font(&with);
    SDL_free_font(&without);
}

// Fonts without cells, or with cells of no size, draw nothing at any
// level, whatever the style; metrics they carry still move the pen.
TEST_P(PrintLayoutLevels, FontsThatDrawNothing) {
    // All the prints below go onto this one surface, which is compared once at the end: a pixel
    // left by any of them makes the test fail.
    SurfacePtr s = make_surface(32, 40, 40);
    SDL_TextStyle styles[3] = {};
    styles[1].flags = SDL_TEXT_WRAP | SDL_TEXT_BOLD | SDL_TEXT_ITALIC | SDL_TEXT_UNDERLINE;
    styles[1].width = 5;
    // Asks for a size that cannot be reached by scaling, as the fonts below have no cell size to
    // take a ratio from.
    styles[2].glyph_w = styles[2].glyph_h = 9;
    SDL_Font font;
    SDL_zero(&font);
    // Round 0 prints with the zeroed font, rounds 1 and 2 with one of the two cell dimensions at
    // 0, and round 3 with round 2's font once it has been through SDL_prepare_font.
    for (int round = 0; round < 4; ++round) {
        if (round == 1) SDL_init_font(&font, 0, 25, 1);
        if (round == 2) SDL_init_font(&font, 20, 0, 1);
        if (round == 3) SDL_prepare_font(&font);
        for (const SDL_TextStyle& style : styles) SDL_PrintLayoutString(s.get(), &font, 0, 0, kColor, &style, "AB\nAB");
    }
    SDL_init_font(&font, 0, 25, 1);
    const SDL_FontMetrics m = layout_metrics();
    SDL_set_font_metrics(&font, &m);
    // Background and underline are drawn from the advances rather than from the cells, so with
    // metrics on the font they would have a width to cover; they must still leave the surface
    // blank.
    styles[2].flags = SDL_TEXT_BACKGROUND | SDL_TEXT_UNDERLINE;
    SDL_PrintLayoutString(s.get(), &font, 0, 0, kColor, &styles[2], "AI A");
    EXPECT_TRUE(SurfaceMatches(s.get(), Picture(40, 40)));
    // 4 + 3 + 2 + 4 for A, I, space and A, though the style asks for glyphs of 9 x 9.
    EXPECT_EQ(SDL_MeasureLayoutString(&font, &styles[2], "AI A").pen_x, 13);  // the advances unscaled
    SDL_free_font(&font);
}
