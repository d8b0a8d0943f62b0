// Any bytes as a font file: the reader leaves a read font (sizes 0..250,
// all 128 glyphs, every cell walkable, metrics only within the block's
// bounds) or the blank 20 x 25 fallback; the font, its metrics too, then
// survives a write and a read back unchanged.
#include <cstdint>
#include <cstring>

#include "font/font.h"
#include "font/font_block.h"
#include "fuzz_file.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// The checks below visit up to 8 million cells; left out of coverage
// tracing, which would cost more than the code under test.
#if defined(__clang__)
#define MXFONT_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define MXFONT_NO_COVERAGE
#endif

// Walks every cell; the sanitizers catch any cell that is not there.
MXFONT_NO_COVERAGE int64_t walk(const SDL_Font& f) {
    int64_t sum = 0;
    for (int32_t** glyph : f.glyphs) {
        check(glyph != nullptr);
        for (int x = 0; x < f.width; ++x)
            for (int y = 0; y < f.height; ++y) sum += glyph[x][y];
    }
    return sum;
}

MXFONT_NO_COVERAGE bool same(const SDL_Font& a, const SDL_Font& b) {
    if (a.width != b.width || a.height != b.height || a.blank != b.blank) return false;
    if ((a.metrics == nullptr) != (b.metrics == nullptr)) return false;
    if (a.metrics != nullptr && std::memcmp(a.metrics, b.metrics, sizeof *a.metrics) != 0) return false;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < a.width; ++x)
            for (int y = 0; y < a.height; ++y)
                if (a.glyphs[c][x][y] != b.glyphs[c][x][y]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFile input("read"), output("write");
    // Glyphs of more than 1024 cells only make the loops longer, and would
    // slow the search a hundredfold; such inputs are left out (the seed
    // corpus and the unit tests read 250 x 250 fonts).
    if (size >= 12) {
        int32_t w, h;
        std::memcpy(&w, data + 4, 4);
        std::memcpy(&h, data + 8, 4);
        if (w > 0 && h > 0 && w <= 250 && h <= 250 && w * h > 1024) return -1;
    }
    input.write(data, size);
    SDL_Font font, back;
    SDL_zero(&font);
    SDL_zero(&back);
    if (!SDL_read_font(&font, input.path())) {
        // The fallback is the same font every time, and writing it back is
        // no different from writing any read font: only its state counts.
        check(font.width == 20 && font.height == 25 && font.blank == 0);
        check(walk(font) == 0);
        SDL_free_font(&font);
        return 0;
    }
    check(font.width >= 0 && font.width <= 250 && font.height >= 0 && font.height <= 250);
    // Metrics read are metrics the writer takes: their name ends in the record.
    if (font.metrics != nullptr) {
        check(mxfont::metrics_problem(*font.metrics, font.height).empty());
        check(std::memchr(font.metrics->name, '\0', sizeof font.metrics->name) != nullptr);
    }
    walk(font);
    SDL_ClearError();
    SDL_write_font(&font, output.path());
    check(*SDL_GetError() == '\0');
    check(SDL_read_font(&back, output.path()));
    check(same(font, back));
    SDL_free_font(&font);
    SDL_free_font(&back);
    return 0;
}
