#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "font/font.h"
#include "tests/counted_new.h"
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

TEST(FontRecord, ZeroSetsEveryByteOfAnyRecord) {
    // Every byte, padding included, of a font and of another record type.
    struct Padded {
        char c;
        int64_t wide;
        short s;
    };
    SDL_Font font;
    Padded padded;
    std::memset(static_cast<void*>(&font), 0xAB, sizeof font);
    std::memset(static_cast<void*>(&padded), 0xCD, sizeof padded);
    SDL_zero(&font);
    SDL_zero(&padded);
    const auto* font_bytes = reinterpret_cast<const unsigned char*>(&font);
    const auto* padded_bytes = reinterpret_cast<const unsigned char*>(&padded);
    EXPECT_EQ(std::count(font_bytes, font_bytes + sizeof font, 0), static_cast<long>(sizeof font));
    EXPECT_EQ(std::count(padded_bytes, padded_bytes + sizeof padded, 0), static_cast<long>(sizeof padded));
    EXPECT_TRUE(IsEmptyFont(font));
}

// The blocks alive after each step, counted by the tests' operator new: a
// font of w x h holds 128 column tables and 128 x w columns, and every
// reinit and release gives back all the old ones.
TEST(FontRecord, ReinitAndReleaseGiveBackEveryOldBlock) {
    SDL_Font font;
    SDL_zero(&font);
    const long before = counted_new::live;
    SDL_init_font(&font, 30, 40, 5);
    const long after_first = counted_new::live - before;
    font.blank = 3;
    SDL_init_font(&font, 2, 3, 4);
    const long after_second = counted_new::live - before;
    const bool second_uniform = IsUniformFont(font, 2, 3, 0, 4);
    SDL_init_font(&font, 0, 0, 1);
    const long after_empty_sizes = counted_new::live - before;
    SDL_free_font(&font);
    const long after_free = counted_new::live - before;
    EXPECT_EQ(after_first, 128 * (1 + 30));
    EXPECT_EQ(after_second, 128 * (1 + 2));
    EXPECT_TRUE(second_uniform);
    EXPECT_EQ(after_empty_sizes, 128);
    EXPECT_EQ(after_free, 0);
    EXPECT_TRUE(IsEmptyFont(font));
}

// The metrics a font carries are its own: replaced, they give back the old
// copy; released with the font by SDL_free_font and by SDL_init_font.
TEST(FontRecord, MetricsAreReleasedWithTheFont) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_FontMetrics metrics;
    std::memset(&metrics, 0, sizeof metrics);
    metrics.ascent = 5;
    const long before = counted_new::live;
    SDL_init_font(&font, 2, 3, 0);
    const long glyphs = counted_new::live - before;
    ASSERT_TRUE(SDL_set_font_metrics(&font, &metrics));
    EXPECT_EQ(counted_new::live - before, glyphs + 1);
    ASSERT_TRUE(SDL_set_font_metrics(&font, &metrics));
    EXPECT_EQ(counted_new::live - before, glyphs + 1);
    SDL_free_font(&font);
    EXPECT_EQ(counted_new::live - before, 0);
    SDL_init_font(&font, 2, 3, 0);
    ASSERT_TRUE(SDL_set_font_metrics(&font, &metrics));
    SDL_init_font(&font, 2, 3, 0);
    EXPECT_EQ(counted_new::live - before, glyphs);
    ASSERT_TRUE(SDL_set_font_metrics(&font, nullptr));
    SDL_free_font(&font);
    EXPECT_EQ(counted_new::live - before, 0);
}
