// Printing and measuring with a font (with or without metrics and glyphs
// beyond 127), surface,
// clip rectangle, position, glyph size, layout style and text all taken
// from the input, in both layouts, as 7-bit text and as UTF-8. The surface's pixels sit between guard
// bytes that must come through untouched, and measuring must agree with
// what was drawn.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "draw/drawing_plan.h"

namespace {

constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

int any_int(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return in.ConsumeIntegralInRange<int>(-100, 100);
    case 1: return in.ConsumeIntegralInRange<int>(-100000, 100000);
    default: return in.ConsumeIntegral<int>();
    }
}

// Metrics of any values, small or wild, from a seed.
SDL_FontMetrics any_metrics(FuzzedDataProvider& in) {
    const bool wild = in.ConsumeBool();
    std::minstd_rand rng(in.ConsumeIntegral<uint32_t>());
    auto value = [&]() -> int32_t {
        if (wild) return static_cast<int32_t>(rng() * 2654435761u);
        return static_cast<int32_t>(rng() % 41) - 20;
    };
    SDL_FontMetrics m{};
    m.ascent = value(), m.descent = value(), m.line_skip = value(), m.baseline = value();
    m.monospaced = value() & 1;
    for (SDL_GlyphMetrics& g : m.glyphs) g = SDL_GlyphMetrics{value(), value()};
    return m;
}

SDL_TextStyle any_style(FuzzedDataProvider& in) {
    SDL_TextStyle s{};
    s.glyph_w = in.ConsumeBool() ? 0 : any_int(in);
    s.glyph_h = in.ConsumeBool() ? 0 : any_int(in);
    s.width = any_int(in);
    s.align = in.ConsumeIntegralInRange<int>(-1, 3);
    s.letter_spacing = any_int(in);
    s.tab_width = any_int(in);
    s.flags = in.ConsumeIntegral<uint8_t>();
    s.background = in.ConsumeIntegral<Uint32>();
    return s;
}

}  // namespace

// Set when MXFONT_SIMD asks for a level this processor lacks: the inputs
// would only run again at the levels below, so none is run.
static bool g_level_missing = false;

// Says which level this run draws at, and why when MXFONT_SIMD asked for more.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const mxfont::SimdLevel level = mxfont::default_simd_level();
    const char* asked = std::getenv("MXFONT_SIMD");
    std::printf("print_text_fuzz: drawing levels up to %s", mxfont::simd_level_name(level));
    for (int i = 0; asked != nullptr && i < mxfont::kSimdLevels; ++i) {
        const auto l = static_cast<mxfont::SimdLevel>(i);
        const char* why = nullptr;
        if (std::strcmp(asked, mxfont::simd_level_name(l)) == 0 && !mxfont::processor_runs(l, &why)) {
            std::printf(" (not %s: this processor has %s; no input is run, as each would run at a level below)",
                        asked, why);
            g_level_missing = true;
        }
    }
    std::printf("\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_level_missing) return 0;
    FuzzedDataProvider in(data, size);
    // Every level's forms, up to the level this run may use (MXFONT_SIMD
    // caps it, so that a corpus can be replayed under each level).
    const int top = static_cast<int>(mxfont::default_simd_level());
    mxfont::use_simd_level(static_cast<mxfont::SimdLevel>(in.ConsumeIntegralInRange<int>(0, mxfont::kSimdLevels - 1) % (top + 1)));
    SDL_Font font;
    SDL_zero(&font);
    // Up to 40 columns, past the 32 that row masks take, and 80 rows, past
    // the 64 that column and row masks take: every height class of every
    // form (one to four vectors of 16 rows, 8-row blocks, and rectangles).
    const int fw = in.ConsumeIntegralInRange<int>(0, 40), fh = in.ConsumeIntegralInRange<int>(0, 80);
    SDL_init_font(&font, fw, fh, 0);
    font.blank = in.ConsumeIntegralInRange<int>(-2, 2);
    const int density = in.ConsumeIntegralInRange<int>(0, 100);
    for (int32_t** glyph : font.glyphs)
        for (int x = 0; x < fw; ++x)
            for (int y = 0; y < fh; ++y)
                glyph[x][y] = in.ConsumeIntegralInRange<int>(0, 99) < density ? font.blank + 1 : font.blank;
    if (in.ConsumeBool()) {
        const SDL_FontMetrics metrics = any_metrics(in);
        SDL_set_font_metrics(&font, &metrics);
    }
    // Glyphs beyond 127 and a replacement choice, from the input's length
    // (which leaves the bytes' meaning as it was for the corpus).
    std::minstd_rand chars_rng(static_cast<uint32_t>(size) * 2654435761u);
    const uint32_t pool[] = {0x80, 0xE9, 0x416, 0x4E2D, 0xFFFD, 0x1F600, 0x10FFFF};
    std::vector<uint32_t> codes;
    for (uint32_t code : pool)
        if (chars_rng() % 2 != 0) codes.push_back(code);
    std::vector<unsigned char> char_bits(codes.size() * ((static_cast<size_t>(fw) + 7) / 8) * static_cast<size_t>(fh));
    for (unsigned char& b : char_bits) b = static_cast<unsigned char>(chars_rng());
    std::vector<SDL_GlyphMetrics> char_metrics(codes.size());
    for (SDL_GlyphMetrics& m : char_metrics)
        m = SDL_GlyphMetrics{static_cast<int32_t>(chars_rng() % 1001), static_cast<int32_t>(chars_rng() % 2001) - 1000};
    SDL_set_font_chars(&font, codes.size(), codes.data(), char_bits.data(), chars_rng() % 2 ? char_metrics.data() : nullptr);
    SDL_set_font_replacement(&font, static_cast<int>(chars_rng() % 3));
    // Half the fonts are prepared: drawing then reads their prepared form.
    if (in.ConsumeBool()) SDL_prepare_font(&font);
    const SDL_TextStyle style = any_style(in);

    const int bpp = in.ConsumeIntegralInRange<int>(1, 4);
    const int sw = in.ConsumeIntegralInRange<int>(0, 64), sh = in.ConsumeIntegralInRange<int>(0, 64);
    const int pitch = sw * bpp + in.ConsumeIntegralInRange<int>(0, 3);
    const int x = any_int(in), y = any_int(in);
    // Glyph sizes for the scaled call: small, negative, zero or huge. Huge
    // ones stay fast because only what lands on the surface is drawn.
    const int gw = any_int(in), gh = any_int(in);
    // A non-zero offset makes the surface need locking, which sends drawing
    // down the per-pixel path; SDL's lock of a software surface then moves
    // its pixels pointer by the offset, so the offset is room of its own.
    const int offset = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(1, 8) : 0;
    const Uint32 color = in.ConsumeIntegral<Uint32>();
    // A clip rectangle set by hand, which may reach past the surface.
    const bool clip = in.ConsumeBool();
    const SDL_Rect clip_rect = {in.ConsumeIntegral<Sint16>(), in.ConsumeIntegral<Sint16>(), in.ConsumeIntegral<Uint16>(),
                                in.ConsumeIntegral<Uint16>()};
    const std::string text = in.ConsumeBytesAsString(std::min<size_t>(in.remaining_bytes(), 6000));

    const size_t bytes = static_cast<size_t>(pitch) * sh + static_cast<size_t>(offset);
    std::vector<uint8_t> memory(bytes + 2 * kGuard, kGuardByte);
    std::fill(memory.begin() + kGuard, memory.begin() + kGuard + bytes, 0);
    Uint32 r = 0, g = 0, b = 0;
    if (bpp >= 2) r = 0xF800, g = 0x07E0, b = 0x001F;
    if (bpp >= 3) r = 0xFF0000, g = 0x00FF00, b = 0x0000FF;
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(memory.data() + kGuard, sw, sh, bpp * 8, pitch, r, g, b, 0);
    if (s == nullptr) {
        SDL_free_font(&font);
        return 0;
    }
    s->offset = offset;
    if (clip) s->clip_rect = clip_rect;

    // Every pixel drawn lies in the measured box, and in the clip rectangle.
    SDL_PrintText(s, &font, x, y, color, "%s", text.c_str());
    const SDL_TextSize box = SDL_MeasureText(&font, x, y, "%s", text.c_str());
    check(box.w >= 0 && box.h >= 0);
    // Where the pixels are while the surface is locked: SDL 1.2.15's lock
    // moves the pointer by the offset, the compatibility layer's does not.
    const uint8_t* pixels = memory.data() + kGuard;
    if (SDL_LockSurface(s) == 0) {
        pixels = static_cast<const uint8_t*>(s->pixels);
        SDL_UnlockSurface(s);
    }
    for (int py = 0; py < sh; ++py)
        for (int px = 0; px < sw; ++px) {
            bool drawn = false;
            for (int i = 0; i < bpp; ++i) drawn |= pixels[py * pitch + px * bpp + i] != 0;
            if (drawn) check(px >= x && py >= y && px - int64_t{x} < box.w && py - int64_t{y} < box.h);
            if (drawn && clip)
                check(px >= clip_rect.x && py >= clip_rect.y && px < clip_rect.x + clip_rect.w &&
                      py < clip_rect.y + clip_rect.h);
        }
    SDL_PrintTextSized(s, &font, x, y, gw, gh, color, "%s", text.c_str());
    const SDL_TextSize sized = SDL_MeasureTextSized(&font, x, y, gw, gh, "%s", text.c_str());
    check(sized.w >= 0 && sized.h >= 0);

    // The same text as UTF-8: drawn pixels in the measured box and the clip
    // rectangle, and no more characters replaced than the text has bytes.
    std::fill(memory.begin() + kGuard, memory.begin() + kGuard + bytes, 0);
    SDL_PrintStringUTF8(s, &font, x, y, color, text.c_str());
    int replaced = -1;
    const SDL_TextSize utf8 = SDL_MeasureUTF8(&font, x, y, &replaced, "%s", text.c_str());
    check(utf8.w >= 0 && utf8.h >= 0 && replaced >= 0 && static_cast<size_t>(replaced) <= text.size());
    for (int py = 0; py < sh; ++py)
        for (int px = 0; px < sw; ++px) {
            bool drawn = false;
            for (int i = 0; i < bpp; ++i) drawn |= pixels[py * pitch + px * bpp + i] != 0;
            if (drawn) check(px >= x && py >= y && px - int64_t{x} < utf8.w && py - int64_t{y} < utf8.h);
            if (drawn && clip)
                check(px >= clip_rect.x && py >= clip_rect.y && px < clip_rect.x + clip_rect.w &&
                      py < clip_rect.y + clip_rect.h);
        }
    SDL_PrintUTF8Sized(s, &font, x, y, gw, gh, color, "%s", text.c_str());
    const SDL_TextSize utf8_sized = SDL_MeasureStringUTF8Sized(&font, x, y, gw, gh, text.c_str(), &replaced);
    check(utf8_sized.w >= 0 && utf8_sized.h >= 0 && replaced >= 0);

    // The layout by the metrics: every pixel drawn lies in the measured
    // ink box (unless the box is beyond int's range), and in the clip
    // rectangle.
    std::fill(memory.begin() + kGuard, memory.begin() + kGuard + bytes, 0);
    SDL_PrintLayoutString(s, &font, x, y, color, &style, text.c_str());
    const SDL_TextMetrics laid = SDL_MeasureLayoutString(&font, &style, text.c_str());
    check(laid.ink.w >= 0 && laid.ink.h >= 0 && laid.box.w >= 0 && laid.box.h >= 0 && laid.lines >= 1);
    const int64_t ink_x0 = int64_t{x} + laid.ink.x, ink_y0 = int64_t{y} + laid.ink.y;
    const bool exact = laid.ink.x > INT_MIN && laid.ink.y > INT_MIN && laid.ink.w < INT_MAX &&
                       laid.ink.h < INT_MAX && int64_t{laid.ink.x} + laid.ink.w < INT_MAX &&
                       int64_t{laid.ink.y} + laid.ink.h < INT_MAX;
    for (int py = 0; py < sh; ++py)
        for (int px = 0; px < sw; ++px) {
            bool drawn = false;
            for (int i = 0; i < bpp; ++i) drawn |= pixels[py * pitch + px * bpp + i] != 0;
            if (drawn && exact) check(px >= ink_x0 && py >= ink_y0 && px < ink_x0 + laid.ink.w && py < ink_y0 + laid.ink.h);
            if (drawn && clip)
                check(px >= clip_rect.x && py >= clip_rect.y && px < clip_rect.x + clip_rect.w &&
                      py < clip_rect.y + clip_rect.h);
        }
    int advance = 0;
    SDL_TextRect glyph_ink;
    check(SDL_GlyphLayout(&font, &style, text.empty() ? 'A' : text[0] & 0x7F, &advance, &glyph_ink));
    check(advance >= 0 && glyph_ink.w >= 0 && glyph_ink.h >= 0);

    for (size_t i = 0; i < kGuard; ++i) check(memory[i] == kGuardByte && memory[kGuard + bytes + i] == kGuardByte);
    SDL_FreeSurface(s);
    SDL_free_font(&font);
    return 0;
}
