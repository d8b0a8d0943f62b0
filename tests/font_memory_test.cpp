// Running out of memory while reading a font: false and an empty font,
// never an exception. Allocations fail on demand through the tests'
// operator new.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

namespace {

// Runs `call` with the first `fail_at` allocations allowed and the rest
// refused; true when it made none past them (it completed).
template <typename Call>
bool completes_with(long fail_at, Call call) {
    counted_new::allocations_left = fail_at;
    counted_new::refused = false;
    EXPECT_NO_THROW(call());
    counted_new::allocations_left = -1;
    return !counted_new::refused;
}

}  // namespace

// No call of the font's C interface lets std::bad_alloc out, whichever of
// its allocations fails: each says "out of memory" in SDL's error and
// leaves the font as its failure promises (empty, or as it was), until
// enough are allowed for it to complete.
TEST(FontMemory, NoCallLetsAnExceptionOut) {
    TempDir dir;
    const std::string path = dir.file("font.mxf");
    SDL_Font source;
    SDL_zero(&source);
    SDL_init_font(&source, 3, 4, 1);
    SDL_write_font(&source, path.c_str());
    const std::vector<unsigned char> file = read_bytes(path);
    const std::string long_path = dir.file(std::string(200, 'x') + ".mxf");
    const std::string out_path = dir.file("out.mxf");
    const std::string unwritable = dir.file("no/such/folder/") + std::string(200, 'y');
    std::vector<unsigned char> out(file.size());
    SDL_FontMetrics metrics, metrics_out;
    std::memset(&metrics, 0, sizeof metrics);
    metrics.line_skip = 9;

    struct Case {
        const char* name;
        std::function<void(SDL_Font*)> call;
        bool empty_on_failure;  // else the font stays as it was
        std::function<bool(const SDL_Font&)> done;  // what it made, when no refusal stopped it
    };
    auto no_error = [](const SDL_Font&) { return *SDL_GetError() == '\0'; };
    auto read = [](const SDL_Font& f) { return bool(IsUniformFont(f, 3, 4, 0, 1)); };
    const Case cases[] = {
        {"SDL_init_font", [](SDL_Font* f) { SDL_init_font(f, 5, 6, 7); }, true,
         [](const SDL_Font& f) { return bool(IsUniformFont(f, 5, 6, 0, 7)); }},
        {"SDL_init_builtin_font", [](SDL_Font* f) { SDL_init_builtin_font(f); }, true,
         [](const SDL_Font& f) { return f.width == 8 && f.height == 13 && f.glyphs['A'] != nullptr; }},
        {"SDL_read_font", [&](SDL_Font* f) { SDL_read_font(f, path.c_str()); }, true, read},
        {"SDL_read_font, a path too long for SDL's message", [&](SDL_Font* f) { SDL_read_font(f, long_path.c_str()); },
         true, [](const SDL_Font& f) { return bool(IsEmptyFont(f)); }},
        {"SDL_read_font_RW",
         [&](SDL_Font* f) { SDL_read_font_RW(f, SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1); },
         true, read},
        {"SDL_write_font", [&](SDL_Font* f) { SDL_write_font(f, out_path.c_str()); }, false, no_error},
        {"SDL_write_font over a path too long for SDL's message",
         [&](SDL_Font* f) { SDL_write_font(f, unwritable.c_str()); }, false,
         [](const SDL_Font&) { return std::string(SDL_GetError()).find("No such file or directory") != std::string::npos; }},
        {"SDL_write_font_RW",
         [&](SDL_Font* f) { SDL_write_font_RW(f, SDL_RWFromMem(out.data(), static_cast<int>(out.size())), 1); },
         false, no_error},
        {"SDL_prepare_font", [](SDL_Font* f) { SDL_prepare_font(f); }, false,
         [](const SDL_Font& f) { return f.prepared != nullptr; }},
        {"SDL_set_font_metrics", [&](SDL_Font* f) { SDL_set_font_metrics(f, &metrics); }, false,
         [](const SDL_Font& f) { return f.metrics != nullptr && f.metrics->line_skip == 9; }},
        {"SDL_get_font_metrics", [&](SDL_Font* f) { SDL_get_font_metrics(f, &metrics_out); }, false,
         [&](const SDL_Font&) { return metrics_out.line_skip == 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool completed = false;
        for (long fail_at = 0; fail_at < 20000 && !completed; ++fail_at) {
            SCOPED_TRACE(fail_at);
            SDL_Font font;
            SDL_zero(&font);
            SDL_init_font(&font, 3, 4, 1);
            SDL_ClearError();
            completed = completes_with(fail_at, [&] { c.call(&font); });
            if (std::string(SDL_GetError()).find("out of memory") == std::string::npos) {
                EXPECT_TRUE(c.done(font)) << SDL_GetError();  // a refusal it could do without
            } else if (c.empty_on_failure) {
                EXPECT_FALSE(completed);
                EXPECT_TRUE(IsEmptyFont(font));
            } else {
                EXPECT_FALSE(completed);
                EXPECT_TRUE(IsUniformFont(font, 3, 4, 0, 1));
            }
            SDL_free_font(&font);
        }
        EXPECT_TRUE(completed);
    }
    SDL_free_font(&source);
}
