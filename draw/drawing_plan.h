// Internal: how drawing works. One table chooses, for each kind of print,
// what reads a glyph (its reader) and what stores its pixels (its writer),
// in the manner of SDL's blitter tables: the first row that fits the print
// and whose instructions the processor level has is the plan.
//
// The levels rise from the portable C++ forms (none) through SSE2, AVX2 and
// AVX-512 (F, BW and VL, with BMI2). Drawing uses the highest level the
// processor has, capped by the MXFONT_SIMD environment variable (none,
// sse2, avx2 or avx512), which is read once. A row runs at a level only
// when the level has every feature its reader and writer need, so no form
// runs where its instructions are missing.
//
// The rows, best first, with the benchmark rows that keep each form: ns per
// call for the demo's message (20 x 25 cells) on an AMD EPYC with AVX-512,
// MXFONT_SIMD forcing the level, fastest of interleaved repetitions. A form
// is kept only where it is at least 10% faster than the row its prints
// would fall back to without it, on a processor where it runs.
//
//   print       glyphs      reader                writer       needs
//   ----------  ----------  --------------------  -----------  -----------
//   prepared    own size,   prepared rows         offset runs  -
//               <= 32 x 64
//     print_prepared/32 523, 0.57 x the prepared columns row (923); /24
//     0.34 x, /8 0.52 x; hud_prepared/32 0.66 x. The same at every level.
//     Since then a glyph's stores and ink are one record, runs are copied
//     with overlapping stores of the widest kind they fill, and a line
//     inside the clip rectangle tests one edge per glyph: print_prepared/32
//     about 300 (0.75 x what it was in the same runs; /24 0.78 x).
//     This writer walks the text itself, with no layout built:
//     print_prepared/N 25 to 30% faster, at every level (profiled: no glyph record
//     and no call per glyph). UTF-8 text too, for glyphs beyond 127 whose
//     offsets the layout has; at any other character the layout walk goes
//     on from where its pen stood.
//   prepared    own size,   prepared columns      column bits  -
//               <= 64 rows
//     print_wide_prepared/32 (the message's font with every column twice)
//     0.49 x the prepared runs row (1883 against 3871), 0.4 to 0.7 x
//     print_wide/32.
//   prepared    scaled or   prepared runs (cell   rect fills   -
//               taller      rectangles up to
//                           64 x 64, kept as
//                           drawn rectangles
//                           per glyph size)
//     sized_2x_prepared/32 1631, 0.31 x sized_2x_avx2/32 (5210) in one
//     run on a loaded machine; 15.0k instructions a print against 23.3k when
//     the drawn rectangles were made on every call.
//   unprepared  own size,   AVX-512 row masks     row vectors  AVX-512 F,
//               <= 32 x 64                                     BW, VL; BMI2
//     print_avx512/N 0.63 to 0.74 x print_avx2/N at 8, 16, 24, 32 bits
//     (1147 against 1639 at 8 bits, 1280 against 1728 at 32).
//   unprepared  own size,   AVX2 column masks     column bits  AVX2
//               <= 64 rows
//     print_avx2/N 0.62 to 0.73 x print_sse2/N.
//   unprepared  own size,   SSE2 column masks     column bits  SSE2
//               <= 64 rows
//     print_sse2/N 0.46 to 0.51 x print_none/N (2540 against 5488 at 32).
//   unprepared  own size,   column masks          column bits  -
//               <= 64 rows
//   unprepared  scaled or   runs of AVX2, SSE2 or rect fills   AVX2, SSE2
//               taller      plain column masks                 or -
//     sized_2x_avx2/32 0.78 x sized_2x_sse2/32, which is 0.60 x
//     sized_2x_none/32. AVX-512 has no scaled row of its own: the AVX2 row
//     run there measured 0.96 x (the same code).
//
// Glyphs beyond code 127 have a reader and writer of their own in each
// row: a prepared font's are read into column masks once, on the first
// print that draws each, and under the offset-runs writer stored from
// pixel offsets made on their first print on a surface layout
// (utf8_cyrillic_prepared/32 and utf8_cjk_prepared/32 1.2-1.45 and 1.4 x an
// ASCII line of the same glyphs and pixels, where their column bits took
// 2.3 to 3.8 x; a layout whose offsets are full stores them as column
// bits). Otherwise they are read from their bits on every call, into
// column masks, or rectangles when scaled.
//
// A surface that needs its lock takes the same readers (never the row
// masks, whose writer stores straight into memory) with SDL_SetPixel for
// each pixel. Glyphs the clip rectangle cuts are stored pixel by pixel with
// bounds tests, whatever the row; so are all glyphs of a prepared font
// when there was no memory for the offsets of a new surface layout.
#ifndef MXFONT_DRAW_DRAWING_PLAN_H
#define MXFONT_DRAW_DRAWING_PLAN_H

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "draw/glyph_masks.h"
#include "font/font.h"
#include "font/prepared_form.h"

namespace mxfont {

enum class SimdLevel : uint8_t { none, sse2, avx2, avx512 };
constexpr int kSimdLevels = 4;

// Processor features a reader or writer needs.
enum Feature : uint32_t {
    kSse2 = 1,
    kAvx2 = 2,
    kAvx512F = 4,
    kAvx512Bw = 8,
    kAvx512Vl = 16,
    kBmi2 = 32,
};

// "none", "sse2", "avx2" or "avx512".
const char* simd_level_name(SimdLevel level);
// The features a level has.
uint32_t level_features(SimdLevel level);
// Whether the processor runs `level`; when it does not, *why says what it lacks.
bool processor_runs(SimdLevel level, const char** why);
// The level drawing starts with: the processor's, capped by MXFONT_SIMD.
SimdLevel default_simd_level();
// Makes drawing use `level`, capped to what the processor runs; returns the
// level now in use. For tests and benchmarks that compare levels.
SimdLevel use_simd_level(SimdLevel level);

// The forms a glyph's drawn pixels take (see PlacedGlyph).
enum class InkForm : uint8_t { columns, rows, rects };

// What turns a glyph into the form its writer stores: a prepared font's
// forms (no cell is read), or cells read on every call with a kernel.
struct Reader {
    const char* name;
    InkForm form;
    bool prepared;
    uint32_t needs;
    // The cell kernels: column masks (which also give the runs of scaled
    // and tall glyphs), and for per-call row masks their form by height.
    ColumnMasksFn column_masks;
    RowMasksFn (*row_masks_for)(int32_t height);
};

// What stores a glyph's pixels.
enum class Writer : uint8_t {
    offset_runs,     // a prepared font's pixel offsets, a run of 1 to 8 pixels per store
    row_vectors,     // row masks with masked vector stores
    column_bits,     // column masks, a store per drawn pixel
    rect_fills,      // rectangles filled row by row with copies of the pixel
    visible_pixels,  // any form, a bounds-tested store per pixel
    set_pixel,       // any form, SDL_SetPixel per pixel (the surface needs its lock)
};
constexpr int kWriters = 6;
// Its name, and the features it needs.
const char* writer_name(Writer writer);
uint32_t writer_needs(Writer writer);

// Glyph sizes, from the narrowest class that holds the font's cells.
enum class GlyphSize : uint8_t {
    small,  // at most 32 columns and 64 rows: a row mask per row
    masks,  // at most 64 rows: a column mask per column
    tall,   // more rows
};
inline GlyphSize glyph_size_of(int32_t width, int32_t height) {
    if (height > 64) return GlyphSize::tall;
    return width <= kRowMaskColumns ? GlyphSize::small : GlyphSize::masks;
}

// One print's case.
struct PrintCase {
    bool prepared;  // the font is prepared at its present size
    GlyphSize size;
    bool scaled;    // glyphs drawn at another size than the font's
    bool direct;    // stored straight into the surface's memory (else
                    // through SDL_SetPixel, or only measured)
};

// The font's prepared form when it was made at the font's present size: a
// size changed by hand since then would not match its masks.
inline const SDL_PreparedFont* prepared_as_is(const SDL_Font* font) {
    const SDL_PreparedFont* p = font->prepared;
    if (p == nullptr) return nullptr;
    const PreparedHead& head = *reinterpret_cast<const PreparedHead*>(p);
    return head.width == font->width && head.height == font->height ? p : nullptr;
}

// The case of a print of the font's glyphs drawn glyph_w x glyph_h pixels.
inline PrintCase print_case(const SDL_Font* font, int glyph_w, int glyph_h, bool direct) {
    return PrintCase{prepared_as_is(font) != nullptr, glyph_size_of(font->width, font->height),
                     glyph_w != font->width || glyph_h != font->height, direct};
}

// A row of the table: the reader and writer for the print's glyphs of
// codes 0 to 127, for its glyphs beyond 127 (chars), and for glyphs that
// the clip rectangle cuts.
struct DrawingPlan {
    const Reader* reader;
    Writer writer;
    const Reader* chars;
    Writer chars_writer;
    Writer clipped;
    const char* justified_by;  // the benchmark row that keeps the form
};

// Every case's plan at every level, worked out from the table at compile
// time, so that a print's lookup is a load: plans_by_level[level][case]
// (out-of-line lookups were two calls per print).
constexpr int kGlyphSizes = 3;
constexpr int kPrintCases = 2 * kGlyphSizes * 2 * 2;
constexpr int case_index(const PrintCase& c) {
    return ((c.prepared * kGlyphSizes + static_cast<int>(c.size)) * 2 + c.scaled) * 2 + c.direct;
}
using PlanTable = std::array<std::array<const DrawingPlan*, kPrintCases>, kSimdLevels>;
extern const PlanTable plans_by_level;

// The level in use: kNoLevelYet until the first print or use_simd_level
// sets it (from the processor and MXFONT_SIMD), so that it needs no
// initialization that another file's static objects might run before.
constexpr uint8_t kNoLevelYet = 0xFF;
inline std::atomic<uint8_t> level_in_use{kNoLevelYet};
// The level set from default_simd_level() on the first call.
SimdLevel first_simd_level();

// The level drawing uses now.
inline SimdLevel simd_level() {
    const uint8_t level = level_in_use.load(std::memory_order_relaxed);
    return level != kNoLevelYet ? static_cast<SimdLevel>(level) : first_simd_level();
}

// The plan for a case at the level in use, or at `level`.
inline const DrawingPlan& plan_for(const PrintCase& c, SimdLevel level) {
    return *plans_by_level[static_cast<int>(level)][case_index(c)];
}
inline const DrawingPlan& plan_for(const PrintCase& c) { return plan_for(c, simd_level()); }

// The kernels that read cells at the level in use, for what is not printed
// by the table's rows: preparing a font and measuring by metrics.
ColumnMasksFn level_column_masks();
RowMasksFn level_row_masks(int32_t height);

// What ran last on this thread: the reader the last layout took and the
// writer that stored the last print's pixels. For tests that check that a
// forced level runs the row the table names. (Two stores a call.)
struct DrawnWith {
    const Reader* reader;
    Writer writer;
};
#if defined(__ELF__)
inline thread_local DrawnWith drawn_with __attribute__((tls_model("initial-exec"))) = {nullptr, Writer::set_pixel};
#else
inline thread_local DrawnWith drawn_with = {nullptr, Writer::set_pixel};
#endif

// Whether printing may store straight into a surface's pixels, or must go
// through SDL_SetPixel, which locks around each pixel. SDL 1.2 and its
// compatibility layer: when the surface needs no lock. Emscripten's SDL,
// whose every surface "needs" one: when the caller holds the surface's lock
// (its pixels are then in memory, and the per-pixel locks would only be
// nested calls into JavaScript that do nothing), or when its SDL does not
// know the surface (one made in memory by hand, with no canvas behind it).
#ifdef __EMSCRIPTEN__
bool writable_directly(SDL_Surface* surface);
#else
inline bool writable_directly(SDL_Surface* surface) { return !SDL_MUSTLOCK(surface); }
#endif

}  // namespace mxfont

#endif
