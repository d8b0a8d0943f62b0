// Glyphs beyond code 127: the record's calls, the lookup, and the "GLYF"
// section of the block after the glyphs (font_block.cpp frames it).
//
//   "GLYF" payload, 32-bit little-endian integers, then bytes:
//     +0   width, +4 height: the font's cells (the header's)
//     +8   flags: bit 0 set when per-glyph metrics follow the glyphs;
//          the other bits 0
//     +12  R: runs of code points, 1 to 1,113,984
//     +16  G: glyphs, the code points of all runs together
//     +20  R runs: first and last code point, both included; 128 to
//          0x10FFFF, first <= last, each run starting at least two past
//          the previous one's last (runs never touch)
//     then G glyphs in code point order, each `height` rows of
//          ceil(width / 8) bytes, the top row first, bit 7 of a row's first
//          byte its leftmost column, bits past the width 0; then zero bytes
//          up to a multiple of 4
//     then, with flag bit 0, per glyph: advance (0 to 1000), left (-1000
//          to 1000), as the "MTRC" section's
#include "font/font_chars.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "font/font_block.h"
#include "font/sdl_error.h"
#include "font/worked_out_metrics.h"

namespace mxfont {

// Keeps a font's glyphs from code point 128 up as one bit per cell, and converts them between a
// program's arrays, the font's SDL_FontChars record and the "GLYF" payload. SDL_set_font_chars and
// decode_chars both build runs that number their glyphs in code point order, which is what the
// lookup in SDL_get_font_char and the metrics check rely on. Both end in chars_problem, so glyphs
// from a program and from a file meet the same metric limits. The record also carries the
// replacement choice, so it can exist without glyphs.
uint64_t new_chars_serial() {
    static std::atomic<uint64_t> next{0};
    // The atomic add keeps numbers distinct across threads; relaxed order is enough because
    // nothing else is published with the number. The first one given is 1.
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

constexpr uint32_t kFirstExtra = 128;
// 0x10FFFF + 1 - 128 = 1,113,984, the number the range messages below spell out.
constexpr uint64_t kMaxChars = uint64_t{kLastCodePoint} + 1 - kFirstExtra;
constexpr size_t kFixedBytes = 20;

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters. The
// caller has already made sure four bytes are there.
uint32_t load_u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void put_u32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
uint64_t padded(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

std::string code_text(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// The mask of the bits of a row's last byte that lie inside the width.
unsigned char last_byte_mask(int32_t width) {
    // Width 10 uses 2 bits of its last byte: 0xFF << 6, cut to a byte, is 0xC0. A multiple of 8
    // fills the byte, and needs its own case because a shift by 8 would leave 0.
    const int used = width % 8;
    return used == 0 ? 0xFF : static_cast<unsigned char>(0xFF << (8 - used));
}

// An empty string means in range, as with chars_problem and decode_chars. Only `left` may be
// negative.
std::string metric_problem(const SDL_GlyphMetrics& g, uint32_t code) {
    if (g.advance < 0 || g.advance > kMetricLimit)
        return code_text(code) + " advance " + std::to_string(g.advance) + " is out of range (0 to 1000)";
    if (g.left < -kMetricLimit || g.left > kMetricLimit)
        return code_text(code) + " left " + std::to_string(g.left) + " is out of range (-1000 to 1000)";
    return "";
}

}  // namespace

SDL_GlyphMetrics ink_metrics(const unsigned char* bits, int32_t width, int32_t height) {
    const size_t row = char_row_bytes(width);
    int32_t left = -1, right = -1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (bits[static_cast<size_t>(y) * row + static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) {
                // Rows are scanned from the top, so a lower row can start further left. Ink at
                // column 3 in row 0 and at 1 and 5 in row 1 ends as left 1, right 5.
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
            }
    // Both are still -1 for a glyph without ink. SDL_get_font_metrics works out codes below 128
    // through the same function, so both kinds of glyph are spaced alike.
    return worked_out_glyph(width, left, right);
}

std::string chars_problem(const SDL_FontChars& chars, int32_t width, int32_t height) {
    if (chars.width != width || chars.height != height)
        return "glyphs of " + std::to_string(chars.width) + " x " + std::to_string(chars.height) +
               " cells in a font of " + std::to_string(width) + " x " + std::to_string(height);
    // A record that holds only a replacement choice is turned down here, as it has no glyphs to
    // store.
    if (chars.count == 0 || chars.runs.empty()) return "no glyphs beyond code 127";
    // Has to come before the loop, which indexes the metrics by glyph number.
    if (!chars.metrics.empty() && chars.metrics.size() != chars.count) return "per-glyph metrics do not match the glyphs";
    for (const SDL_FontCharRun& run : chars.runs) {
        if (chars.metrics.empty()) break;
        for (uint32_t code = run.first;; ++code) {
            // A run starting at 0x400 with index 5 has the metrics of 0x402 at number 7.
            const std::string problem = metric_problem(chars.metrics[run.index + (code - run.first)], code);
            if (!problem.empty()) return problem;
            if (code == run.last) break;
        }
    }
    return "";
}

std::vector<unsigned char> chars_payload(const SDL_FontChars& chars) {
    std::vector<unsigned char> p;
    // This is the exact final size, the same sum decode_chars checks as `want`.
    p.reserve(kFixedBytes + 8 * chars.runs.size() + padded(chars.bits.size()) + 8 * chars.metrics.size());
    put_u32(p, static_cast<uint32_t>(chars.width));
    put_u32(p, static_cast<uint32_t>(chars.height));
    put_u32(p, chars.metrics.empty() ? 0 : 1);
    put_u32(p, static_cast<uint32_t>(chars.runs.size()));
    put_u32(p, static_cast<uint32_t>(chars.count));
    for (const SDL_FontCharRun& run : chars.runs) put_u32(p, run.first), put_u32(p, run.last);
    p.insert(p.end(), chars.bits.begin(), chars.bits.end());
    // Pads the whole payload, not just the bits. The 20 + 8R bytes before the glyphs are a
    // multiple of 4 already, so the zeros added are those padded(bits) counts when decoding.
    p.resize(static_cast<size_t>(padded(p.size())), 0);
    for (const SDL_GlyphMetrics& g : chars.metrics)
        put_u32(p, static_cast<uint32_t>(g.advance)), put_u32(p, static_cast<uint32_t>(g.left));
    return p;
}

// Fills *chars as the checks proceed, so after a non-empty return it may be half filled and must
// not be used.
std::string decode_chars(const std::vector<unsigned char>& p, int32_t width, int32_t height, SDL_FontChars* chars) {
    if (p.size() < kFixedBytes)
        return "section 'GLYF' is " + std::to_string(p.size()) + " bytes, less than its 20-byte header";
    const int32_t w = static_cast<int32_t>(load_u32(p.data())), h = static_cast<int32_t>(load_u32(p.data() + 4));
    if (w != width || h != height)
        return "section 'GLYF' is for " + std::to_string(w) + " x " + std::to_string(h) + " cells, the font's are " +
               std::to_string(width) + " x " + std::to_string(height);
    const uint32_t flags = load_u32(p.data() + 8), runs = load_u32(p.data() + 12), count = load_u32(p.data() + 16);
    if (flags > 1) return "section 'GLYF' flags " + std::to_string(flags) + " are not 0 or 1";
    if (runs < 1 || runs > kMaxChars) return "section 'GLYF' run count " + std::to_string(runs) + " is out of range (1 to 1113984)";
    // Each run holds at least one code point, so fewer glyphs than runs cannot be right.
    if (count < runs || count > kMaxChars)
        return "section 'GLYF' glyph count " + std::to_string(count) + " is out of range (" + std::to_string(runs) +
               " to 1113984)";
    const size_t row = char_row_bytes(width), glyph = row * static_cast<size_t>(height);
    const uint64_t bits = uint64_t{count} * glyph;
    // One glyph of 8 x 5 cells with metrics needs 20 + 8 + 8 + 8 = 44 bytes, its 5 bytes of bits
    // padded to 8. The size must match exactly before anything is allocated or read by these
    // counts.
    const uint64_t want = kFixedBytes + 8 * uint64_t{runs} + padded(bits) + (flags ? 8 * uint64_t{count} : 0);
    if (p.size() != want)
        return "section 'GLYF' is " + std::to_string(p.size()) + " bytes, not " + std::to_string(want) + " for " +
               std::to_string(runs) + " runs and " + std::to_string(count) + " glyphs";

    chars->width = width, chars->height = height, chars->row_bytes = row, chars->glyph_bytes = glyph;
    chars->count = count;
    chars->runs.resize(runs);
    // The glyphs counted so far, which is also the next run's index: runs 0x80 to 0x82 and 0x90 to
    // 0x90 get index 0 and 3, and leave 4.
    uint64_t total = 0;
    for (uint32_t i = 0; i < runs; ++i) {
        const uint32_t first = load_u32(p.data() + kFixedBytes + 8 * i), last = load_u32(p.data() + kFixedBytes + 8 * i + 4);
        if (first < kFirstExtra || last > kLastCodePoint || first > last)
            return "run " + std::to_string(i) + " (" + code_text(first) + " to " + code_text(last) +
                   ") is not within U+0080 to U+10FFFF";
        // After a run ending at 0x82, 0x83 is refused and 0x84 accepted. find_run's binary search
        // needs the rising order.
        if (i > 0 && first <= uint64_t{chars->runs[i - 1].last} + 1)
            return "run " + std::to_string(i) + " (" + code_text(first) + ") does not start past the previous one";
        chars->runs[i] = {first, last, static_cast<uint32_t>(total)};
        total += uint64_t{last} - first + 1;
    }
    // With a mismatch, a glyph number from the runs could point past the end of the bits.
    if (total != count)
        return "the runs hold " + std::to_string(total) + " code points, not the " + std::to_string(count) + " glyphs";
    const unsigned char* cells = p.data() + kFixedBytes + 8 * size_t{runs};
    const unsigned char mask = last_byte_mask(width);
    // Steps through the last byte of every row. A width of 0 has no such byte, and row - 1 would
    // wrap.
    if (row > 0)
        for (size_t at = row - 1; at < bits; at += row)
            if ((cells[at] & ~mask) != 0) return "a glyph row has bits past the cell's width";
    for (size_t at = static_cast<size_t>(bits); at < padded(bits); ++at)
        if (cells[at] != 0) return "the bytes after the glyphs are not zero";
    chars->bits.assign(cells, cells + bits);
    if (flags) {
        const unsigned char* m = cells + padded(bits);
        chars->metrics.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            chars->metrics[i] = {static_cast<int32_t>(load_u32(m + 8 * i)), static_cast<int32_t>(load_u32(m + 8 * i + 4))};
    }
    // Sizes and counts already agree, so what can still fail here is a metric out of range.
    return chars_problem(*chars, width, height);
}

}  // namespace mxfont

using mxfont::char_row_bytes;

// Copies the caller's arrays into a new record that the font then owns. Until that record is
// complete and accepted the old one stays, so a failed call leaves the font's glyphs as they were.
bool SDL_set_font_chars(SDL_Font* font, size_t count, const uint32_t* codes, const unsigned char* bits,
                        const SDL_GlyphMetrics* metrics) {
    if (font == nullptr) {
        mxfont::report_error("SDL_set_font_chars: no font");
        return false;
    }
    // Read before the record is replaced: the choice outlives the glyphs it was made with.
    const int32_t replacement = font->chars != nullptr ? font->chars->replacement : SDL_REPLACE_GLYPH;
    if (count == 0) {
        // Only a replacement chosen by the program keeps the record.
        if (replacement == SDL_REPLACE_GLYPH) {
            delete font->chars;
            font->chars = nullptr;
        } else {
            *font->chars = SDL_FontChars{};
            // The assignment above reset the choice to its default and brought a new serial, so a
            // prepared font can tell that the glyphs are gone.
            font->chars->replacement = replacement;
        }
        return true;
    }
    const size_t row = char_row_bytes(font->width), glyph = row * static_cast<size_t>(std::max(font->height, 0));
    // Null bits are accepted when a glyph takes no bytes, as with a width or height of 0.
    if (codes == nullptr || (bits == nullptr && glyph > 0)) {
        mxfont::report_error(codes == nullptr ? "SDL_set_font_chars: no code points" : "SDL_set_font_chars: no glyphs");
        return false;
    }
    if (count > mxfont::kMaxChars) {
        mxfont::report_error("SDL_set_font_chars: more glyphs than there are code points past 127");
        return false;
    }
    // Each code must exceed the one before, which rules out duplicates as well as disorder.
    for (size_t i = 0; i < count; ++i)
        if (codes[i] < mxfont::kFirstExtra || codes[i] > mxfont::kLastCodePoint || (i > 0 && codes[i] <= codes[i - 1])) {
            mxfont::set_error("SDL_set_font_chars", "code points must rise from U+0080 to U+10FFFF; " +
                                                        mxfont::code_text(codes[i]) + " (number " + std::to_string(i) +
                                                        ") does not");
            return false;
        }
    std::unique_ptr<SDL_FontChars> chars(new (std::nothrow) SDL_FontChars);
    try {
        // Sends a failed record down the same path as a failed vector allocation.
        if (chars == nullptr) throw std::bad_alloc();
        chars->replacement = replacement;
        chars->width = font->width, chars->height = font->height;
        chars->row_bytes = row, chars->glyph_bytes = glyph, chars->count = count;
        for (size_t i = 0; i < count; ++i) {
            // A code next to the previous one extends its run, so runs never touch: 0x80, 0x81,
            // 0x90 become {0x80, 0x81, 0} and {0x90, 0x90, 2}.
            if (i > 0 && codes[i] == codes[i - 1] + 1) chars->runs.back().last = codes[i];
            else chars->runs.push_back({codes[i], codes[i], static_cast<uint32_t>(i)});
        }
        chars->bits.assign(bits, bits + count * glyph);
        // Bits past the width are not the glyph's: cleared, so that the
        // glyphs compare and save in one form.
        const unsigned char mask = mxfont::last_byte_mask(font->width);
        if (row > 0)
            for (size_t at = row - 1; at < chars->bits.size(); at += row) chars->bits[at] &= mask;
        if (metrics != nullptr) chars->metrics.assign(metrics, metrics + count);
    } catch (const std::bad_alloc&) {
        mxfont::report_error("SDL_set_font_chars: out of memory");
        return false;
    }
    const std::string problem = mxfont::chars_problem(*chars, font->width, font->height);
    if (!problem.empty()) {
        mxfont::set_error("SDL_set_font_chars", problem);
        return false;
    }
    delete font->chars;
    font->chars = chars.release();
    return true;
}

size_t SDL_font_char_count(const SDL_Font* font) {
    return font != nullptr && font->chars != nullptr ? font->chars->count : 0;
}

// Returns the full number of runs even when `out` is null or `max` is smaller, so a caller can ask
// for the count first and then make room.
size_t SDL_get_font_char_ranges(const SDL_Font* font, SDL_CharRange* out, size_t max) {
    if (font == nullptr || font->chars == nullptr || font->chars->count == 0) return 0;
    const std::vector<SDL_FontCharRun>& runs = font->chars->runs;
    if (out != nullptr)
        for (size_t i = 0; i < runs.size() && i < max; ++i) out[i] = {runs[i].first, runs[i].last};
    return runs.size();
}

// Gives 1 when the glyph is found, 0 when the font has none and -1 without a font. The outputs are
// written only with 1.
int SDL_get_font_char(const SDL_Font* font, uint32_t code, unsigned char* bits, SDL_GlyphMetrics* metrics) {
    if (font == nullptr) {
        mxfont::report_error("SDL_get_font_char: no font");
        return -1;
    }
    const int32_t width = std::max(font->width, 0), height = std::max(font->height, 0);
    const size_t row = char_row_bytes(width);
    // These glyphs are columns of whole integers, not bits, so they are converted to the row form
    // here.
    if (code < 128) {
        int32_t* const* glyph = font->glyphs[code];
        if (glyph == nullptr) return 0;
        if (bits != nullptr) {
            // Cleared first because the loop only sets bits. With rows of 2 bytes, column 9 of row
            // 2 is bit 0x40 of byte 5.
            std::memset(bits, 0, row * static_cast<size_t>(height));
            for (int32_t x = 0; x < width; ++x)
                for (int32_t y = 0; y < height; ++y)
                    if (glyph[x] != nullptr && glyph[x][y] != font->blank)
                        bits[static_cast<size_t>(y) * row + static_cast<size_t>(x / 8)] |=
                            static_cast<unsigned char>(0x80 >> (x % 8));
        }
        if (metrics != nullptr) {
            SDL_FontMetrics all;
            SDL_get_font_metrics(font, &all);
            *metrics = all.glyphs[code];
        }
        return 1;
    }
    const SDL_FontChars* chars = font->chars;
    // Glyphs set for other cell dimensions count as missing: the caller's buffer is sized by the
    // font's present cells, not the record's.
    const long index = chars != nullptr && chars->width == width && chars->height == height ? mxfont::find_char(*chars, code) : -1;
    if (index < 0) return 0;
    const unsigned char* glyph = chars->bits.data() + static_cast<size_t>(index) * chars->glyph_bytes;
    if (bits != nullptr && chars->glyph_bytes > 0) std::memcpy(bits, glyph, chars->glyph_bytes);
    if (metrics != nullptr)
        *metrics = chars->metrics.empty() ? mxfont::ink_metrics(glyph, width, height) : chars->metrics[static_cast<size_t>(index)];
    return 1;
}

bool SDL_set_font_replacement(SDL_Font* font, int replacement) {
    if (font == nullptr || replacement < SDL_REPLACE_GLYPH || replacement > SDL_REPLACE_BOX) {
        mxfont::report_error(font == nullptr ? "SDL_set_font_replacement: no font"
                                             : "SDL_set_font_replacement: not SDL_REPLACE_GLYPH, _NONE or _BOX");
        return false;
    }
    // The default choice needs no record; another one gets a record with a count of 0.
    if (font->chars == nullptr) {
        if (replacement == SDL_REPLACE_GLYPH) return true;
        font->chars = new (std::nothrow) SDL_FontChars;
        if (font->chars == nullptr) {
            mxfont::report_error("SDL_set_font_replacement: out of memory");
            return false;
        }
        font->chars->width = font->width, font->chars->height = font->height;
    }
    // The serial stays as it is, since the glyphs have not changed.
    font->chars->replacement = replacement;
    return true;
}

int SDL_get_font_replacement(const SDL_Font* font) {
    return font != nullptr && font->chars != nullptr ? font->chars->replacement : SDL_REPLACE_GLYPH;
}
