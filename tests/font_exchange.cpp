// Font files across processors: `font_exchange write FILE` writes a fixed
// font whose cells use all four bytes (so a byte-order slip shows), with
// metrics (whose block has integers and CRCs of its own), and
// `font_exchange check FILE...` reads each file and compares it with that
// font. Files written on every processor must be byte-identical, and each
// must read every other's.
#include <cstdio>
#include <cstring>

#include "font/font.h"

namespace {

int32_t pattern(int code, int x, int y) {
    const uint32_t v = static_cast<uint32_t>(code) * 0x01000193u ^ static_cast<uint32_t>(x) << 12 ^
                       static_cast<uint32_t>(y) * 0x9E3779B9u;
    return static_cast<int32_t>(v);
}

constexpr int kWidth = 7, kHeight = 11, kBlank = -0x12345678;

void make(SDL_Font* font) {
    SDL_init_font(font, kWidth, kHeight, 0);
    font->blank = kBlank;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) font->glyphs[c][x][y] = pattern(c, x, y);
    SDL_FontMetrics m;
    std::memset(&m, 0, sizeof m);
    m.ascent = 9, m.descent = -999, m.line_skip = 258, m.baseline = 8, m.monospaced = 1;
    std::strcpy(m.name, "Exchange \xC3\x9C");
    for (int c = 0; c < 128; ++c) m.glyphs[c] = {c * 7 % 1000, 300 - c * 5};
    SDL_set_font_metrics(font, &m);
}

bool same(const SDL_Font& a, const SDL_Font& b) {
    if (a.width != b.width || a.height != b.height || a.blank != b.blank) return false;
    if (a.metrics == nullptr || b.metrics == nullptr || std::memcmp(a.metrics, b.metrics, sizeof *a.metrics) != 0)
        return false;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < a.width; ++x)
            if (std::memcmp(a.glyphs[c][x], b.glyphs[c][x], sizeof(int32_t) * static_cast<size_t>(a.height)) != 0)
                return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "check") != 0)) {
        std::fprintf(stderr, "usage: font_exchange write FILE | check FILE...\n");
        return 2;
    }
    SDL_Font want, got;
    SDL_zero(&want);
    SDL_zero(&got);
    make(&want);
    int failures = 0;
    if (std::strcmp(argv[1], "write") == 0) {
        SDL_write_font(&want, argv[2]);
    } else {
        for (int i = 2; i < argc; ++i) {
            const bool ok = SDL_read_font(&got, argv[i]) && same(got, want);
            std::printf("%s: %s\n", argv[i], ok ? "reads as the font written" : "DIFFERS");
            failures += !ok;
        }
    }
    SDL_free_font(&want);
    SDL_free_font(&got);
    return failures == 0 ? 0 : 1;
}
