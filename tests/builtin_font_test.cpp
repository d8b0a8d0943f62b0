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
