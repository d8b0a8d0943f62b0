// Running out of memory while reading a font: false and an empty font,
// never an exception. Allocations fail on demand through the tests'
// operator new.
#include <gtest/gtest.h>

#include "font/font.h"
#include "tests/counted_new.h"
#include "tests/font_check.h"
#include "tests/temp_dir.h"

// Every allocation of a read made to fail in turn, of a font without
// metrics and of one with them.
TEST(FontMemory, ReadingWithoutMemoryGivesFalseAndAnEmptyFont) {
    TempDir dir;
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 3, 4, 1);
    SDL_write_font(&font, dir.file("font.mxf").c_str());
    SDL_FontMetrics metrics;
    SDL_get_font_metrics(&font, &metrics);
    ASSERT_TRUE(SDL_set_font_metrics(&font, &metrics));
    SDL_write_font(&font, dir.file("metrics.mxf").c_str());
    for (const bool with_metrics : {false, true}) {
        SCOPED_TRACE(with_metrics ? "with metrics" : "without metrics");
        const std::string path = dir.file(with_metrics ? "metrics.mxf" : "font.mxf");
        bool completed = false;
        for (long fail_at = 0; fail_at < 5000 && !completed; ++fail_at) {
            SCOPED_TRACE(fail_at);
            SDL_init_font(&font, 1, 1, 1);
            counted_new::allocations_left = fail_at;
            counted_new::refused = false;
            bool read = false;
            EXPECT_NO_THROW(read = SDL_read_font(&font, path.c_str()));
            counted_new::allocations_left = -1;
            const bool failed = counted_new::refused;
            if (!failed) {  // the read needed fewer allocations: done
                EXPECT_TRUE(read);
                EXPECT_TRUE(IsUniformFont(font, 3, 4, 0, 1));
                EXPECT_EQ(font.metrics != nullptr, with_metrics);
                completed = true;
                continue;
            }
            EXPECT_FALSE(read);
            EXPECT_TRUE(IsEmptyFont(font));
            EXPECT_NE(std::string(SDL_GetError()).find("out of memory"), std::string::npos) << SDL_GetError();
        }
        EXPECT_TRUE(completed);
    }
    SDL_free_font(&font);
}

// Setting metrics without memory: false, and the font keeps what it carried.
TEST(FontMemory, SettingMetricsWithoutMemoryKeepsTheFontAsItWas) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 2, 2, 0);
    SDL_FontMetrics metrics;
    SDL_get_font_metrics(&font, &metrics);
    metrics.ascent = 7;
    ASSERT_TRUE(SDL_set_font_metrics(&font, &metrics));
    metrics.ascent = 9;
    counted_new::allocations_left = 0;
    EXPECT_FALSE(SDL_set_font_metrics(&font, &metrics));
    counted_new::allocations_left = -1;
    ASSERT_NE(font.metrics, nullptr);
    EXPECT_EQ(font.metrics->ascent, 7);
    SDL_free_font(&font);
}
