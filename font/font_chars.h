// Internal: a font's glyphs for code points beyond 127 (SDL_FontChars),
// one bit per cell, and the file section that holds them.
#ifndef MXFONT_FONT_FONT_CHARS_H
#define MXFONT_FONT_FONT_CHARS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "font/font.h"

namespace mxfont {
// A number that no other set of glyphs beyond 127 made by this process
// has: a prepared font tells by it whether the glyphs it read are still
// the font's.
uint64_t new_chars_serial();
}  // namespace mxfont

// One run of code points held, and where its first glyph is.
struct SDL_FontCharRun {
    uint32_t first, last;  // both included
    uint32_t index;        // glyph number of `first`
};

// Glyphs for sorted, separate runs of code points, all above 127. Glyph i
// is `glyph_bytes` bytes at bits[i * glyph_bytes]: `height` rows of
// `row_bytes` bytes, the top row first, bit 7 of a row's first byte its
// leftmost column; bits past `width` are 0.
struct SDL_FontChars {
    int32_t width = 0, height = 0;  // the font's cells when they were set
    size_t row_bytes = 0, glyph_bytes = 0;
    size_t count = 0;                       // glyphs held (0: only the replacement is chosen)
    std::vector<SDL_FontCharRun> runs;      // ascending, never touching
    std::vector<unsigned char> bits;        // count * glyph_bytes
    std::vector<SDL_GlyphMetrics> metrics;  // empty, or one per glyph
    int32_t replacement = SDL_REPLACE_GLYPH;  // SDL_set_font_replacement's choice
    uint64_t serial = mxfont::new_chars_serial();  // a new one for every set made
};

namespace mxfont {

constexpr uint32_t kLastCodePoint = 0x10FFFF;

// Bytes of one glyph row of `width` cells.
inline size_t char_row_bytes(int32_t width) { return (static_cast<size_t>(width > 0 ? width : 0) + 7) / 8; }

// The run that holds `code`, or null when the font holds no glyph for it.
inline const SDL_FontCharRun* find_run(const SDL_FontChars& chars, uint32_t code) {
    // The last run starting at or before the code.
    auto after = std::upper_bound(chars.runs.begin(), chars.runs.end(), code,
                                  [](uint32_t c, const SDL_FontCharRun& run) { return c < run.first; });
    if (after == chars.runs.begin()) return nullptr;
    const SDL_FontCharRun& run = *(after - 1);
    return code <= run.last ? &run : nullptr;
}

// The glyph number of `code`, or -1 when the font holds no glyph for it.
// Codes below 128 are never here (they are the font's cells).
inline long find_char(const SDL_FontChars& chars, uint32_t code) {
    const SDL_FontCharRun* run = find_run(chars, code);
    return run != nullptr ? static_cast<long>(run->index + (code - run->first)) : -1;
}

// The same for a walk through a text, whose characters mostly lie in the
// run of the one before: `run` (that of the character before, or one that
// holds none of the text's) is tried first, and becomes the run that holds
// `code` when the glyph is found in another. `chars` is null for a font
// without glyphs beyond 127.
inline long find_char_after(const SDL_FontChars* chars, uint32_t code, SDL_FontCharRun& run) {
    if (code - run.first > run.last - run.first) {
        const SDL_FontCharRun* found = chars != nullptr ? find_run(*chars, code) : nullptr;
        if (found == nullptr) return -1;
        run = *found;
    }
    return static_cast<long>(run.index + (code - run.first));
}

// The metrics of a glyph of rows of bits without metrics of its own, as
// for a font without metrics: ink and one pixel, its first ink column at
// the pen; a glyph without ink a third of the cell width, rounded up.
SDL_GlyphMetrics ink_metrics(const unsigned char* bits, int32_t width, int32_t height);

// Empty when the glyphs can be stored with a font of width x height cells;
// otherwise what is wrong.
std::string chars_problem(const SDL_FontChars& chars, int32_t width, int32_t height);

// The payload of the "GLYF" section for the glyphs (which chars_problem
// accepts).
std::vector<unsigned char> chars_payload(const SDL_FontChars& chars);

// Decodes and checks a "GLYF" payload for a font of width x height cells;
// empty when *chars now holds its glyphs, else what is wrong.
std::string decode_chars(const std::vector<unsigned char>& payload, int32_t width, int32_t height,
                         SDL_FontChars* chars);

}  // namespace mxfont

#endif
