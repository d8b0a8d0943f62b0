#include <gtest/gtest.h>

#include "font/font.h"
#include "tests/font_check.h"

TEST(FontRecord, InitMakesEveryGlyphOfTheSizeWithEveryCellFilled) {
    struct Case { int width, height, fill; };
    for (Case c : {Case{20, 25, 0}, Case{3, 4, 7}, Case{1, 1, -1}, Case{0, 5, 9}, Case{5, 0, 9}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " fill " << c.fill);
        SDL_Font font;
        SDL_zero(&font);
        SDL_init_font(&font, c.width, c.height, c.fill);
        // blank is 0 whatever the fill, so a non-zero fill draws every cell.
        EXPECT_TRUE(IsUniformFont(font, c.width, c.height, 0, c.fill));
        SDL_free_font(&font);
        EXPECT_TRUE(IsEmptyFont(font));
    }
}

TEST(FontRecord, ReleaseIsHarmlessOnEmptyAndRepeated) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_free_font(&font);
    EXPECT_TRUE(IsEmptyFont(font));
    SDL_init_font(&font, 2, 2, 1);
    SDL_free_font(&font);
    SDL_free_font(&font);
    EXPECT_TRUE(IsEmptyFont(font));
}

TEST(FontRecord, ZeroClearsEveryField) {
    SDL_Font font;
    std::memset(static_cast<void*>(&font), 0xAB, sizeof font);
    SDL_zero(&font);
    EXPECT_TRUE(IsEmptyFont(font));
}

TEST(FontRecord, ReinitReleasesTheOldStorage) {
    // The sanitizer build reports a leak if any old column survives.
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 30, 40, 5);
    font.blank = 3;
    SDL_init_font(&font, 2, 3, 4);
    EXPECT_TRUE(IsUniformFont(font, 2, 3, 0, 4));
    SDL_init_font(&font, 0, 0, 1);
    EXPECT_TRUE(IsUniformFont(font, 0, 0, 0, 1));
    SDL_free_font(&font);
}
