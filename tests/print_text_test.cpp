#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>

#include "draw/draw.h"
#include "tests/drawing_forms.h"
#include "tests/glyph_art.h"
#include "tests/surface_check.h"

namespace {

constexpr Uint32 kColor = 0x00ABCDEF;
constexpr int kSurfaceW = 120, kSurfaceH = 80;

// A 10 x 12 font. A: rightmost drawn column 7, deepest row 9. B: column 3,
// row 2. T: column 6, row 8. D: column 0, row 11. Code 1 draws one cell.
// Space and every other code draw nothing.
const GlyphArt kA{'A', {"########", "#", "#", "#", "#", "#      #", "#", "#", "#", "#"}};
const GlyphArt kB{'B', {"", " ###", " ###"}};
const GlyphArt kT{'T', {"#######", "   #", "   #", "   #", "   #", "   #", "   #", "   #", "   #"}};
const GlyphArt kD{'D', {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#"}};
const GlyphArt kCtrl{1, {"", "", "", "  #"}};

struct Stamp {
    GlyphArt art;
    long long x, y;
};

struct LayoutCase {
    const char* name;
    int x, y;
    int scale;  // 0: SDL_PrintText, n: SDL_PrintTextSized at n times the font's size
    std::function<void(SDL_Surface*, SDL_Font*, int, int, int, int)> print;
    std::vector<Stamp> expected;
};

// Prints a fixed text (as the format, or through "%s").
auto text(std::string t) {
    return [t](SDL_Surface* s, SDL_Font* f, int x, int y, int w, int h) {
        if (w == 0) SDL_PrintText(s, f, x, y, kColor, "%s", t.c_str());
        else SDL_PrintTextSized(s, f, x, y, w, h, kColor, "%s", t.c_str());
    };
}

std::vector<LayoutCase> layout_cases() {
    std::string long_text(4998, 'E');  // E draws nothing and, drawn first, moves nothing
    return {
        {"empty text", 5, 4, 0, text(""), {}},
        {"A newline B: B at x, 9 rows down", 5, 4, 0, text("A\nB"), {{kA, 5, 4}, {kB, 5, 13}}},
        {"AB: B starts on A's column 7", 5, 4, 0, text("AB"), {{kA, 5, 4}, {kB, 12, 4}}},
        {"T space space T: three advances", 5, 4, 0, text("T  T"), {{kT, 5, 4}, {kT, 23, 4}}},
        {"leading newline moves by 0", 5, 4, 0, text("\nA"), {{kA, 5, 4}}},
        {"line step never shrinks", 5, 4, 0, text("D\nB\nB"), {{kD, 5, 4}, {kB, 5, 15}, {kB, 5, 26}}},
        {"space before anything moves 0", 5, 4, 0, text(" B"), {{kB, 5, 4}}},
        {"control characters draw their glyph", 5, 4, 0, text("\x01"), {{kCtrl, 5, 4}}},
        {"high bytes draw nothing, move nothing", 5, 4, 0, text("A\xC8\xFF" "B"), {{kA, 5, 4}, {kB, 12, 4}}},
        {"formatted arguments", 5, 4, 0,
         [](SDL_Surface* s, SDL_Font* f, int x, int y, int, int) {
             SDL_PrintText(s, f, x, y, kColor, "%s%c%.1s", "A", 'B', "TX");
         },
         {{kA, 5, 4}, {kB, 12, 4}, {kT, 15, 4}}},
        {"a zero character ends the text", 5, 4, 0,
         [](SDL_Surface* s, SDL_Font* f, int x, int y, int, int) {
             SDL_PrintText(s, f, x, y, kColor, "A%cB", 0);
         },
         {{kA, 5, 4}}},
        {"text is cut after 4999 characters", 5, 4, 0, text(long_text + "BA"), {{kB, 5, 4}}},
        {"clipped at the top-left", -3, -2, 0, text("A"), {{kA, -3, -2}}},
        {"clipped at the bottom-right", 115, 75, 0, text("A"), {{kA, 115, 75}}},
        {"far outside", INT_MAX - 3, INT_MIN, 0, text("AAAA\nAAAA"), {}},
        {"sized 1x draws as unsized", 5, 4, 1, text("A\nB"), {{kA, 5, 4}, {kB, 5, 13}}},
        {"sized 2x: advance 15, line step 19", 5, 4, 2, text("AB\nB"),
         {{kA, 5, 4}, {kB, 20, 4}, {kB, 5, 23}}},
    };
}

}  // namespace

class PrintTextLevels : public EachSimdLevel {};
MXFONT_EACH_SIMD_LEVEL(PrintTextLevels);

TEST_P(PrintTextLevels, LayoutCasesOnEveryPixelSize) {
    std::vector<GlyphArt> art = {kA, kB, kT, kD, kCtrl};
    SDL_Font font;
    SDL_zero(&font);
    font_from_art(&font, 10, 12, 7, art);
    for (const LayoutCase& c : layout_cases()) {
        Picture expected(kSurfaceW, kSurfaceH);
        for (const Stamp& s : c.expected) stamp(expected, s.art, s.x, s.y, c.scale == 0 ? 1 : c.scale, kColor);
        for (int bits : {8, 16, 24, 32}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << bits << " bits");
            SurfacePtr s = make_surface(bits, kSurfaceW, kSurfaceH);
            c.print(s.get(), &font, c.x, c.y, c.scale * font.width, c.scale * font.height);
            EXPECT_TRUE(SurfaceMatches(s.get(), expected));
        }
    }
    SDL_free_font(&font);
}

// Text up to the cut is walked where the caller keeps it, longer text is
// copied and cut: for every call that takes its text as it is, a B after
// 4997, 4998 and 4999 characters that draw nothing is drawn, drawn, and cut.
TEST(PrintText, EveryPlainTextCallCutsAfter4999Characters) {
    SDL_Font font;
    SDL_zero(&font);
    font_from_art(&font, 10, 12, 7, {kB});
    using Print = std::function<void(SDL_Surface*, const char*)>;
    const std::vector<std::pair<const char*, Print>> calls = {
        {"SDL_PrintText, the text as format", [&](SDL_Surface* s, const char* t) { SDL_PrintText(s, &font, 5, 4, kColor, t); }},
        {"SDL_PrintText \"%s\"", [&](SDL_Surface* s, const char* t) { SDL_PrintText(s, &font, 5, 4, kColor, "%s", t); }},
        {"SDL_PrintString", [&](SDL_Surface* s, const char* t) { SDL_PrintString(s, &font, 5, 4, kColor, t); }},
        {"SDL_PrintUTF8 \"%s\"", [&](SDL_Surface* s, const char* t) { SDL_PrintUTF8(s, &font, 5, 4, kColor, "%s", t); }},
        {"SDL_PrintStringUTF8", [&](SDL_Surface* s, const char* t) { SDL_PrintStringUTF8(s, &font, 5, 4, kColor, t); }},
        {"SDL_PrintStringSized", [&](SDL_Surface* s, const char* t) { SDL_PrintStringSized(s, &font, 5, 4, 10, 12, kColor, t); }},
    };
    Picture with_b(kSurfaceW, kSurfaceH);
    stamp(with_b, kB, 5, 4, 1, kColor);
    const Picture without_b(kSurfaceW, kSurfaceH);
    for (bool prepared : {false, true}) {
        if (prepared) SDL_prepare_font(&font);
        for (const auto& [name, print] : calls)
            for (size_t before : {4997u, 4998u, 4999u}) {
                SCOPED_TRACE(::testing::Message() << name << ", B after " << before << (prepared ? ", prepared" : ""));
                const std::string t = std::string(before, 'E') + "B";
                SurfacePtr s = make_surface(32, kSurfaceW, kSurfaceH);
                print(s.get(), t.c_str());
                EXPECT_TRUE(SurfaceMatches(s.get(), before < 4999 ? with_b : without_b));
            }
    }
    SDL_free_font(&font);
}

// "%s" with a null argument prints what the C library's printf makes of
// it, as every other format with a null string does.
TEST(PrintText, PercentSOfNullPrintsWhatPrintfGives) {
    SDL_Font font;
    SDL_zero(&font);
    font_from_art(&font, 10, 12, 7, {kA, kB, kT, kD, GlyphArt{'n', {"#"}}, GlyphArt{'(', {"", "#"}}});
    char printed[32];
    const char* volatile none = nullptr;  // unknown to the compiler, which would warn
    std::snprintf(printed, sizeof printed, "%s", none);
    for (bool prepared : {false, true}) {
        if (prepared) SDL_prepare_font(&font);
        SurfacePtr want = make_surface(32, kSurfaceW, kSurfaceH), got = make_surface(32, kSurfaceW, kSurfaceH);
        SDL_PrintString(want.get(), &font, 5, 4, kColor, printed);
        SDL_PrintText(got.get(), &font, 5, 4, kColor, "%s", none);
        Picture expected(kSurfaceW, kSurfaceH);
        for (int y = 0; y < kSurfaceH; ++y)
            for (int x = 0; x < kSurfaceW; ++x) expected.set(x, y, pixel_at(want.get(), x, y));
        EXPECT_TRUE(SurfaceMatches(got.get(), expected)) << "printf gives \"" << printed << "\"";
    }
    SDL_free_font(&font);
}

TEST(PrintText, FontsThatDrawNothing) {
    SurfacePtr s = make_surface(32, 40, 40);
    SDL_Font font;
    SDL_zero(&font);
    SDL_PrintText(s.get(), &font, 0, 0, kColor, "AB");  // empty record
    SDL_PrintTextSized(s.get(), &font, 0, 0, 8, 8, kColor, "AB");
    SDL_init_font(&font, 20, 25, 0);  // the reader's fallback
    SDL_PrintText(s.get(), &font, 0, 0, kColor, "AB\nAB");
    SDL_init_font(&font, 0, 25, 1);
    SDL_PrintText(s.get(), &font, 0, 0, kColor, "AB");
    SDL_PrintTextSized(s.get(), &font, 0, 0, 8, 8, kColor, "AB");
    SDL_init_font(&font, 3, 3, 1);  // every cell drawn, but glyphs of no size
    for (int size : {0, -1, INT_MIN}) {
        SDL_PrintTextSized(s.get(), &font, 0, 0, size, 5, kColor, "AB");
        SDL_PrintTextSized(s.get(), &font, 0, 0, 5, size, kColor, "AB");
    }
    EXPECT_TRUE(SurfaceMatches(s.get(), Picture(40, 40)));
    SDL_free_font(&font);
}


// A glyph of three cells in a row, the middle one blank, scaled to every
// width from 1 to 20 pixels a cell, on every pixel size, prepared and not:
// two blocks of that width with the gap between them untouched.
TEST(PrintText, ScaledCellsFillBlocksOfEveryWidth) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 3, 1, 0);
    font.glyphs['a'][0][0] = font.glyphs['a'][2][0] = 1;
    for (bool prepared : {false, true}) {
        if (prepared) SDL_prepare_font(&font);
        for (int cell = 1; cell <= 20; ++cell)
            for (int bits : {8, 16, 24, 32}) {
                SCOPED_TRACE(::testing::Message() << cell << " pixels a cell, " << bits << " bits"
                                                  << (prepared ? ", prepared" : ""));
                SurfacePtr s = make_surface(bits, 70, 6);
                SDL_PrintTextSized(s.get(), &font, 2, 1, 3 * cell, 3, kColor, "a");
                Picture expected(70, 6);
                for (int x = 0; x < cell; ++x)
                    for (int y = 1; y < 4; ++y) {
                        expected.set(2 + x, y, stored(s.get(), kColor));
                        expected.set(2 + 2 * cell + x, y, stored(s.get(), kColor));
                    }
                EXPECT_TRUE(SurfaceMatches(s.get(), expected));
            }
    }
    SDL_free_font(&font);
}
