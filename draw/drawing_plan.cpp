/*
 * Settles which reader and writer each kind of print uses, at compile time, and which processor
 * level is in force, at run time. kRows lists the candidates in order of preference; choose_rows
 * tries them for each case and level, and plans_by_level holds pointers to the winning plans, so a
 * print only indexes an array. The processor is queried once, the environment cap is applied to
 * the answer, and the result goes into the shared atomic level_in_use, on first use or through
 * use_simd_level. Since a level indexes the plans directly, capping it to the processor is what
 * keeps missing instructions from running.
 */
#include "draw/drawing_plan.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace mxfont {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The kernel is named only on x86 builds. Elsewhere the argument is dropped, so the table still
// compiles without those functions existing.
#define MXFONT_X86(kernel) kernel
#else
// Rows holding these null kernels stay in the table, but they need features of levels that
// capped() does not allow here, because ask_processor leaves top at none.
#define MXFONT_X86(kernel) nullptr
#endif

// Indexed by SimdLevel, so the order must match the enum. from_environment also compares
// MXFONT_SIMD with these exact strings.
constexpr const char* kSimdLevelNames[kSimdLevels] = {"none", "sse2", "avx2", "avx512"};
constexpr uint32_t kAvx512 = kAvx512F | kAvx512Bw | kAvx512Vl;
// Each level includes the features of the ones below, so a row that needs less stays eligible
// higher up: avx512 has 1 + 2 + 28 + 32 = 63, which still admits the AVX2 rows.
constexpr uint32_t kLevelFeatures[kSimdLevels] = {0, kSse2, kSse2 | kAvx2, kSse2 | kAvx2 | kAvx512 | kBmi2};

// Indexed by Writer, like kWriterNeeds below; a new writer needs an entry at the same position in
// both.
constexpr const char* kWriterNames[kWriters] = {"offset runs", "row vectors", "column bits",
                                                "rect fills", "visible pixels", "SDL_SetPixel"};
// Only row_vectors asks for anything: 4 + 8 + 16 + 32 = 60.
constexpr uint32_t kWriterNeeds[kWriters] = {0, kAvx512 | kBmi2, 0, 0, 0, 0};

// The readers.
constexpr Reader kPreparedRows{"prepared rows", InkForm::rows, true, 0, nullptr, nullptr};
// Readers of prepared forms have no kernel and no needs, so the processor level does not rule out
// their rows.
constexpr Reader kPreparedColumns{"prepared columns", InkForm::columns, true, 0, nullptr, nullptr};
constexpr Reader kPreparedRuns{"prepared runs", InkForm::rects, true, 0, nullptr, nullptr};
// Carries a function that picks the kernel by glyph height rather than a kernel itself;
// level_row_masks relies on this field being null in the column readers.
constexpr Reader kRowMasksAvx512{"AVX-512 row masks", InkForm::rows, false, kAvx512, nullptr,
                                 MXFONT_X86(row_masks_avx512_for)};
constexpr Reader kColumnMasksAvx2{"AVX2 column masks", InkForm::columns, false, kAvx2,
                                  MXFONT_X86(column_masks_avx2), nullptr};
constexpr Reader kColumnMasksSse2{"SSE2 column masks", InkForm::columns, false, kSse2,
                                  MXFONT_X86(column_masks_sse2), nullptr};
constexpr Reader kColumnMasksPlain{"column masks", InkForm::columns, false, 0, column_masks_plain, nullptr};
// Same kernel as the AVX2 column reader; only the form differs, telling the drawing code to turn
// the masks into rectangles.
constexpr Reader kRunsAvx2{"runs of AVX2 column masks", InkForm::rects, false, kAvx2, MXFONT_X86(column_masks_avx2),
                           nullptr};
constexpr Reader kRunsSse2{"runs of SSE2 column masks", InkForm::rects, false, kSse2, MXFONT_X86(column_masks_sse2),
                           nullptr};
constexpr Reader kRunsPlain{"runs of column masks", InkForm::rects, false, 0, column_masks_plain, nullptr};
// Glyphs beyond 127.
constexpr Reader kPreparedChars{"prepared glyphs beyond 127", InkForm::columns, true, 0, nullptr, nullptr};
// The readers for glyphs beyond 127 hold null in both kernel fields, so a caller must go by their
// form and not call through them.
constexpr Reader kCharRows{"glyphs beyond 127 into row masks", InkForm::rows, false, 0, nullptr, nullptr};
constexpr Reader kCharColumns{"glyphs beyond 127 into column masks", InkForm::columns, false, 0, nullptr, nullptr};
constexpr Reader kCharRects{"glyphs beyond 127 into rectangles", InkForm::rects, false, 0, nullptr, nullptr};

// What a row takes: the source of the glyphs, the largest glyph size, the
// scale and how the surface is written.
enum class Source : uint8_t { unprepared, prepared };
// Upper bounds, not exact classes: masks also takes small glyphs, and any takes all three sizes.
enum class Fits : uint8_t { small, masks, any };
// own rejects scaled prints, while any takes scaled and unscaled ones, which is how tall glyphs at
// their own size find a row.
enum class Scale : uint8_t { own, any };
enum class Access : uint8_t { direct, other };  // other: through SDL_SetPixel, or measured

// The first four fields are the conditions that takes() tests; the plan is what the print gets
// when they all hold.
struct Row {
    Source source;
    Fits fits;
    Scale scale;
    Access access;
    DrawingPlan plan;
};

constexpr Writer kOffsets = Writer::offset_runs, kVectors = Writer::row_vectors, kBits = Writer::column_bits,
                 kFills = Writer::rect_fills, kVisible = Writer::visible_pixels, kSetPixel = Writer::set_pixel;
constexpr Source kPrepared = Source::prepared, kUnprepared = Source::unprepared;
constexpr Access kDirect = Access::direct, kOther = Access::other;

// Best first; the last rows of each source take every case, at every level.
// The header shows the numbers behind each row.
constexpr Row kRows[] = {
    {kPrepared, Fits::small, Scale::own, kDirect, {&kPreparedRows, kOffsets, &kPreparedChars, kOffsets, kVisible, "print_prepared"}},
    {kPrepared, Fits::small, Scale::own, kOther, {&kPreparedRows, kSetPixel, &kPreparedChars, kSetPixel, kSetPixel, "rle_each_pixel_locked"}},
    {kPrepared, Fits::masks, Scale::own, kDirect, {&kPreparedColumns, kBits, &kPreparedChars, kBits, kVisible, "print_prepared_wide"}},
    {kPrepared, Fits::masks, Scale::own, kOther, {&kPreparedColumns, kSetPixel, &kPreparedChars, kSetPixel, kSetPixel, "print_prepared_wide"}},
    {kPrepared, Fits::any, Scale::any, kDirect, {&kPreparedRuns, kFills, &kCharRects, kFills, kVisible, "sized_2x_prepared"}},
    {kPrepared, Fits::any, Scale::any, kOther, {&kPreparedRuns, kSetPixel, &kCharRects, kSetPixel, kSetPixel, "sized_2x_prepared"}},
    {kUnprepared, Fits::small, Scale::own, kDirect, {&kRowMasksAvx512, kVectors, &kCharRows, kVectors, kVisible, "print_avx512"}},
    {kUnprepared, Fits::masks, Scale::own, kDirect, {&kColumnMasksAvx2, kBits, &kCharColumns, kBits, kVisible, "print_avx2"}},
    {kUnprepared, Fits::masks, Scale::own, kOther, {&kColumnMasksAvx2, kSetPixel, &kCharColumns, kSetPixel, kSetPixel, "print_avx2"}},
    {kUnprepared, Fits::masks, Scale::own, kDirect, {&kColumnMasksSse2, kBits, &kCharColumns, kBits, kVisible, "print_sse2"}},
    {kUnprepared, Fits::masks, Scale::own, kOther, {&kColumnMasksSse2, kSetPixel, &kCharColumns, kSetPixel, kSetPixel, "print_sse2"}},
    {kUnprepared, Fits::masks, Scale::own, kDirect, {&kColumnMasksPlain, kBits, &kCharColumns, kBits, kVisible, "print_none"}},
    {kUnprepared, Fits::masks, Scale::own, kOther, {&kColumnMasksPlain, kSetPixel, &kCharColumns, kSetPixel, kSetPixel, "print_none"}},
    {kUnprepared, Fits::any, Scale::any, kDirect, {&kRunsAvx2, kFills, &kCharRects, kFills, kVisible, "sized_2x_avx2"}},
    {kUnprepared, Fits::any, Scale::any, kOther, {&kRunsAvx2, kSetPixel, &kCharRects, kSetPixel, kSetPixel, "sized_2x_avx2"}},
    {kUnprepared, Fits::any, Scale::any, kDirect, {&kRunsSse2, kFills, &kCharRects, kFills, kVisible, "sized_2x_sse2"}},
    {kUnprepared, Fits::any, Scale::any, kOther, {&kRunsSse2, kSetPixel, &kCharRects, kSetPixel, kSetPixel, "sized_2x_sse2"}},
    {kUnprepared, Fits::any, Scale::any, kDirect, {&kRunsPlain, kFills, &kCharRects, kFills, kVisible, "sized_2x_none"}},
    {kUnprepared, Fits::any, Scale::any, kOther, {&kRunsPlain, kSetPixel, &kCharRects, kSetPixel, kSetPixel, "sized_2x_none"}},
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

// The print picks its writer by `writer` alone: each writer stores the
// glyphs beyond 127 as it stores the others.
constexpr bool writers_store_chars_as_their_rows_say() {
    // Evaluated by the static_assert below, so a row whose two writers differ stops the build
    // instead of drawing with the wrong one.
    for (const Row& row : kRows) {
        const DrawingPlan& p = row.plan;
        if (p.chars_writer != p.writer) return false;
    }
    return true;
}
static_assert(writers_store_chars_as_their_rows_say(), "a row's writer stores its glyphs beyond 127 as it says");

// The union of what both readers and all three writers need. A row is usable only as a whole, so
// one missing feature in any part rules it out.
constexpr uint32_t needs(const DrawingPlan& p) {
    return p.reader->needs | p.chars->needs | kWriterNeeds[static_cast<int>(p.writer)] |
           kWriterNeeds[static_cast<int>(p.chars_writer)] | kWriterNeeds[static_cast<int>(p.clipped)];
}

constexpr bool takes(const Row& row, const PrintCase& c, uint32_t features) {
    // A small glyph fits every row, since the last test does not look at the row's bound. A tall
    // one fits only rows marked any.
    const bool fits = row.fits == Fits::any || (row.fits == Fits::masks && c.size != GlyphSize::tall) ||
                      c.size == GlyphSize::small;
    // Source and access must match exactly, but a row that takes any scale accepts unscaled prints
    // too. The last term keeps the needed bits the level lacks: the AVX-512 row needs 60, so at
    // avx2 (features 3) 60 & ~3 is 60 and the row is refused.
    return (row.source == Source::prepared) == c.prepared && fits && (row.scale == Scale::any || !c.scaled) &&
           (row.access == Access::direct) == c.direct && (needs(row.plan) & ~features) == 0;
}

// Every case's row at every level, worked out once, at compile time.
constexpr int kSizes = kGlyphSizes;
// 2 sources x 3 sizes x 2 scales x 2 ways of access = 24 cases.
constexpr int kCases = kPrintCases;

// Goes through all 4 x 24 combinations at compile time, so the order of kRows alone decides
// between rows that both fit.
constexpr std::array<std::array<uint8_t, kCases>, kSimdLevels> choose_rows() {
    std::array<std::array<uint8_t, kCases>, kSimdLevels> chosen{};
    for (int level = 0; level < kSimdLevels; ++level)
        for (int prepared = 0; prepared < 2; ++prepared)
            for (int size = 0; size < kSizes; ++size)
                for (int scaled = 0; scaled < 2; ++scaled)
                    for (int direct = 0; direct < 2; ++direct) {
                        // case_index packs these into 0 to 23. An unprepared, unscaled, direct
                        // print of size masks gives ((0 * 3 + 1) * 2 + 0) * 2 + 1 = 5.
                        const PrintCase c{prepared != 0, static_cast<GlyphSize>(size), scaled != 0, direct != 0};
                        // The first fit wins. For a small, unprepared, unscaled, direct print at
                        // sse2, rows 0 to 5 are prepared, 6 and 7 need more than SSE2 and 8 is not
                        // direct, so row 9 is chosen.
                        int row = 0;
                        while (row < kRowCount && !takes(kRows[row], c, kLevelFeatures[level])) ++row;
                        chosen[level][case_index(c)] = static_cast<uint8_t>(row);  // kRowCount: none takes it
                    }
    return chosen;
}
constexpr auto kChosen = choose_rows();

constexpr bool every_case_has_a_row() {
    // Looks for the kRowCount marker that choose_rows leaves when its search runs off the end.
    for (const auto& level : kChosen)
        for (uint8_t row : level)
            if (row >= kRowCount) return false;
    return true;
}
// Guards the indexing of kRows in plans_by_level: removing a fallback row fails here rather than
// reading past the table.
static_assert(every_case_has_a_row(), "every print has a row at every level");

// The highest level this processor runs, and for each level above it the
// first thing it lacks.
struct Processor {
    // Levels up to top have a null entry in lacks; each level above it has a reason.
    SimdLevel top = SimdLevel::none;
    const char* lacks[kSimdLevels] = {};
};

Processor ask_processor() {
    Processor p;
#if defined(__x86_64__) || defined(__i386__)
    // Fills in the data __builtin_cpu_supports reads, which might not be ready if this runs very
    // early in startup.
    __builtin_cpu_init();
    const char* missing = nullptr;
    // Keeps only the first missing feature, and keeps it for the higher levels too. Without AVX2,
    // both avx2 and avx512 report "no AVX2", even if later checks pass.
    auto has = [&](bool present, const char* name) {
        if (!present && missing == nullptr) missing = name;
    };
    has(__builtin_cpu_supports("sse2"), "no SSE2");
    p.lacks[1] = missing;
    has(__builtin_cpu_supports("avx2"), "no AVX2");
    p.lacks[2] = missing;
    has(__builtin_cpu_supports("avx512f"), "no AVX-512 F");
    has(__builtin_cpu_supports("avx512bw"), "no AVX-512 BW");
    has(__builtin_cpu_supports("avx512vl"), "no AVX-512 VL");
    // Every processor with AVX-512 has BMI2, but a virtual machine may hide it.
    has(__builtin_cpu_supports("bmi2"), "no BMI2");
    p.lacks[3] = missing;
    // Stops at the first level with a reason, so top is the last level of an unbroken run starting
    // at none.
    for (int level = 1; level < kSimdLevels && p.lacks[level] == nullptr; ++level)
        p.top = static_cast<SimdLevel>(level);
#else
    for (int level = 1; level < kSimdLevels; ++level) p.lacks[level] = "no x86 instruction sets";
#endif
    return p;
}

// The local static is initialized once, on the first call, even when several threads or static
// constructors arrive early.
const Processor& processor() {
    static const Processor p = ask_processor();
    return p;
}

// The lower of the two levels; this relies on the enum values rising with the level.
SimdLevel capped(SimdLevel level) { return level < processor().top ? level : processor().top; }

// An unset variable or a name that does not match exactly, such as "SSE2", leaves the processor's
// level. Asking for avx512 where only avx2 runs gives avx2, so the variable can lower the level
// but not raise it.
SimdLevel from_environment() {
    SimdLevel level = processor().top;
    if (const char* cap = std::getenv("MXFONT_SIMD"))
        for (int i = 0; i < kSimdLevels; ++i)
            if (std::strcmp(cap, kSimdLevelNames[i]) == 0) level = capped(static_cast<SimdLevel>(i));
    return level;
}

}  // namespace

// Constant-initialized: ready before any static object's constructor runs.
constexpr PlanTable plans_by_level = [] {
    // The pointers refer into kRows, which lasts for the whole program, so callers may keep a plan
    // without owning it.
    PlanTable plans{};
    for (int level = 0; level < kSimdLevels; ++level)
        for (int c = 0; c < kCases; ++c) plans[level][c] = &kRows[kChosen[level][c]].plan;
    return plans;
}();

const char* simd_level_name(SimdLevel level) { return kSimdLevelNames[static_cast<int>(level)]; }
uint32_t level_features(SimdLevel level) { return kLevelFeatures[static_cast<int>(level)]; }
const char* writer_name(Writer writer) { return kWriterNames[static_cast<int>(writer)]; }
uint32_t writer_needs(Writer writer) { return kWriterNeeds[static_cast<int>(writer)]; }

bool processor_runs(SimdLevel level, const char** why) {
    // *why is left untouched when the level runs, so callers should read it only after a false
    // result. A null why is allowed.
    if (level <= processor().top) return true;
    if (why != nullptr) *why = processor().lacks[static_cast<int>(level)];
    return false;
}

// The environment is read on the first call only; changing MXFONT_SIMD afterwards has no effect.
SimdLevel default_simd_level() {
    static const SimdLevel level = from_environment();
    return level;
}

SimdLevel first_simd_level() {
    // Threads that get here at once all store the same level.
    uint8_t none_yet = kNoLevelYet;
    // Stores only while no level is set, so a level another thread has just forced with
    // use_simd_level is not overwritten. Relaxed order is enough because the level publishes no
    // other data.
    level_in_use.compare_exchange_strong(none_yet, static_cast<uint8_t>(default_simd_level()),
                                         std::memory_order_relaxed);
    // Read back instead of returning the default, since the exchange fails when another thread
    // stored a different level first.
    return static_cast<SimdLevel>(level_in_use.load(std::memory_order_relaxed));
}

SimdLevel use_simd_level(SimdLevel level) {
    // The result may be lower than the request, so a test that forces a level has to check what is
    // returned.
    const SimdLevel used = capped(level);
    level_in_use.store(static_cast<uint8_t>(used), std::memory_order_relaxed);
    return used;
}

ColumnMasksFn level_column_masks() {
    // An unprepared, unscaled case of size masks lands on a column-mask row at every level, so the
    // kernel is one that reads cells. At avx512 it is the AVX2 kernel, as no column row needs
    // more.
    return plan_for(PrintCase{false, GlyphSize::masks, false, false}).reader->column_masks;
}

RowMasksFn level_row_masks(int32_t height) {
    // The case must be small and direct, because only such a case can reach the AVX-512 row-mask
    // row.
    const Reader* rows = plan_for(PrintCase{false, GlyphSize::small, false, true}).reader;
    // Below avx512 the same case yields a column reader, which has no row_masks_for, and the plain
    // row masks are used.
    return rows->row_masks_for != nullptr ? rows->row_masks_for(height) : row_masks_plain;
}

#ifdef __EMSCRIPTEN__

// Emscripten keeps a surface's lock count in JavaScript, not in the C
// record: SDL.surfaces maps the record's address to the canvas and count.
bool writable_directly(SDL_Surface* surface) {
    // The undefined test has to come first, because reading locked from a missing entry would
    // throw in JavaScript. A known surface with a lock count of 0 gives 0, which sends the print
    // through SDL_SetPixel.
    return EM_ASM_INT(
               {
                   var s = SDL.surfaces[$0];
                   return s === undefined || s.locked > 0 ? 1 : 0;
               },
               surface) != 0;
}

#endif

}  // namespace mxfont
