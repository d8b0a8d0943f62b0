// Any bytes as a font file: the reader leaves a read font (sizes 0..250,
// all 128 glyphs, every cell walkable, metrics and glyphs beyond code 127
// only within the block's bounds, every such glyph found by its code
// point) or the blank 20 x 25 fallback; the font, its metrics and other
// glyphs too, then survives a write and a read back unchanged. The same
// bytes through SDL's own streams read the same, and a C file stream that
// fails at some byte either fails (an empty font) or was never read that
// far; writing the font to streams that take only part of it fails.
#include <cstdint>
#include <cstring>
#include <vector>

#include "font/font.h"
#include "font/font_block.h"
#include "font/font_chars.h"
#include "fuzz_file.h"
#include "tests/failing_file.h"
#include "tests/layer_leak.h"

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
    if ((a.chars == nullptr) != (b.chars == nullptr)) return false;
    if (a.chars != nullptr) {
        if (a.chars->bits != b.chars->bits || a.chars->runs.size() != b.chars->runs.size()) return false;
        if (a.chars->metrics.size() != b.chars->metrics.size()) return false;
        for (size_t i = 0; i < a.chars->runs.size(); ++i)
            if (a.chars->runs[i].first != b.chars->runs[i].first || a.chars->runs[i].last != b.chars->runs[i].last)
                return false;
        for (size_t i = 0; i < a.chars->metrics.size(); ++i)
            if (a.chars->metrics[i].advance != b.chars->metrics[i].advance ||
                a.chars->metrics[i].left != b.chars->metrics[i].left)
                return false;
    }
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < a.width; ++x)
            for (int y = 0; y < a.height; ++y)
                if (a.glyphs[c][x][y] != b.glyphs[c][x][y]) return false;
    return true;
}

bool is_empty(const SDL_Font& f) {
    if (f.width != 0 || f.height != 0 || f.blank != 0 || f.metrics != nullptr || f.prepared != nullptr) return false;
    for (int32_t** glyph : f.glyphs)
        if (glyph != nullptr) return false;
    return true;
}

// Where streams fail: a byte position from the input's last bytes.
size_t position_from(const uint8_t* data, size_t size, size_t range) {
    size_t v = 0;
    for (size_t i = size >= 4 ? size - 4 : 0; i < size; ++i) v = v * 256 + data[i];
    return range == 0 ? 0 : v % range;
}

// The input through SDL's memory stream and through a C file stream that
// fails at a byte: the first reads as the file did; the second fails with
// an empty font, or reads as the file did.
void read_through_streams(const uint8_t* data, size_t size, bool file_result, const SDL_Font& from_file) {
    SDL_Font font;
    SDL_zero(&font);
    if (size > 0) {  // SDL2 makes no stream of no memory
        check(SDL_read_font_RW(&font, SDL_RWFromConstMem(data, static_cast<int>(size)), 1) == file_result);
        check(same(font, from_file));
    }
    FailingFile failing;
    failing.bytes.assign(data, data + size);
    failing.fail_at = position_from(data, size, size + 1);
    const bool read = SDL_read_font_RW(&font, SDL_RWFromFP(failing.open("r"), 1), 1);
    check(read ? file_result && same(font, from_file) : is_empty(font) || (!file_result && same(font, from_file)));
    SDL_free_font(&font);
}

// The font written to streams with room for part of it, or all: true
// exactly when all of it fits.
void write_to_short_streams(const SDL_Font& font, const uint8_t* data, size_t size) {
    const size_t needed = 16 + size_t{128} * 4 * static_cast<size_t>(font.width) * static_cast<size_t>(font.height);
    const size_t room = position_from(data, size, needed + 2);
    std::vector<unsigned char> memory(room + 1);
    SDL_Font copy = font;  // the calls take a non-const font; nothing is changed
    check(SDL_write_font_RW(&copy, SDL_RWFromMem(memory.data(), static_cast<int>(room)), 1) == (room >= needed));
    FailingFile failing;
    failing.fail_at = room;
    const LayerLeakGuard guard(on_compatibility_layer() && room < needed);
    check(SDL_write_font_RW(&copy, SDL_RWFromFP(failing.open("w"), 1), 1) == (room >= needed));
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
    const bool file_result = SDL_read_font(&font, input.path());
    read_through_streams(data, size, file_result, font);
    if (!file_result) {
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
    // Glyphs beyond 127: each run's ends are found, at the glyph the runs
    // count to, and the code points around them are not.
    if (font.chars != nullptr) {
        const SDL_FontChars& chars = *font.chars;
        check(mxfont::chars_problem(chars, font.width, font.height).empty());
        check(chars.bits.size() == chars.count * chars.glyph_bytes);
        for (const SDL_FontCharRun& run : chars.runs) {
            check(mxfont::find_char(chars, run.first) == static_cast<long>(run.index));
            check(mxfont::find_char(chars, run.last) == static_cast<long>(run.index + (run.last - run.first)));
            check(mxfont::find_char(chars, run.first - 1) < 0);
            check(mxfont::find_char(chars, run.last + 1) < 0);
        }
        check(SDL_get_font_char_ranges(&font, nullptr, 0) == chars.runs.size());
    }
    walk(font);
    write_to_short_streams(font, data, size);
    SDL_ClearError();
    SDL_write_font(&font, output.path());
    check(*SDL_GetError() == '\0');
    check(SDL_read_font(&back, output.path()));
    check(same(font, back));
    SDL_free_font(&font);
    SDL_free_font(&back);
    return 0;
}
