#include <gtest/gtest.h>

#include "font/font.h"

// Every printable code but space draws something; space and the codes
// outside 32..126 draw nothing. It replaces what the font held.
TEST(BuiltinFont, EveryPrintableCodeButSpaceHasInk) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 30, 30, 1);
    SDL_init_builtin_font(&font);
    ASSERT_EQ(font.width, 8);
    ASSERT_EQ(font.height, 13);
    for (int c = 0; c < 128; ++c) {
        int ink = 0;
        for (int x = 0; x < font.width; ++x)
            for (int y = 0; y < font.height; ++y) ink += font.glyphs[c][x][y] != font.blank;
        EXPECT_EQ(ink > 0, c > 32 && c < 127) << "code " << c << ": " << ink << " cells of ink";
    }
    SDL_free_font(&font);
}

// It carries the face's metrics: monospaced, 6 pixels a glyph, each glyph's
// ink placed by `left` inside its 6 columns from the pen, as misc-fixed
// draws them; 11 pixels above the baseline and 2 below it, the baseline
// just above cell row 10.
TEST(BuiltinFont, CarriesTheFacesMetrics) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_builtin_font(&font);
    SDL_FontMetrics m;
    ASSERT_EQ(SDL_get_font_metrics(&font, &m), 1);
    EXPECT_EQ(m.monospaced, 1);
    EXPECT_EQ(m.ascent, 11);
    EXPECT_EQ(m.descent, -2);
    EXPECT_EQ(m.line_skip, 13);
    EXPECT_EQ(m.baseline, 10);
    EXPECT_STREQ(m.name, "Fixed SemiCondensed");
    for (int c = 32; c < 127; ++c) {
        EXPECT_EQ(m.glyphs[c].advance, 6) << "code " << c;
        for (int x = 0; x < font.width; ++x)
            for (int y = 0; y < font.height; ++y)
                if (font.glyphs[c][x][y] != font.blank) {
                    const int at = x + m.glyphs[c].left;  // from the pen
                    EXPECT_TRUE(at >= 0 && at < 6) << "code " << c << " column " << x << " lands at " << at;
                }
    }
    for (int c : {0, 10, 31, 127}) EXPECT_EQ(m.glyphs[c].advance, 0) << "code " << c;
    SDL_free_font(&font);
}
