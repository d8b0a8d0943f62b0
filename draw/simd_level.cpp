/*
 * Chooses which set of drawing functions is in use. The processor is asked once, an environment
 * variable may lower the level found, and the result seeds an atomic pointer into a constant
 * table. drawing_forms reads that pointer and use_simd_level replaces it, with each choice capped
 * at what the processor runs.
 */
#include "draw/simd_level.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace mxfont {

namespace {

constexpr const char* kNames[kSimdLevels] = {"none", "sse2", "avx2", "avx512"};

// Indexed by the level's number, so the rows must keep the enum's order. Off x86 the rows after
// the first hold null functions, and capping keeps them from being selected.
const DrawingForms kForms[kSimdLevels] = {
    {SimdLevel::none, column_masks_plain, nullptr},
#if defined(__x86_64__) || defined(__i386__)
    {SimdLevel::sse2, column_masks_sse2, nullptr},
    {SimdLevel::avx2, column_masks_avx2, nullptr},
    {SimdLevel::avx512, column_masks_avx2, row_masks_avx512_for},
#endif
};

// The highest level this processor runs, and for each level above it the
// first thing it lacks.
struct Processor {
    SimdLevel top = SimdLevel::none;
    const char* lacks[kSimdLevels] = {};
};

Processor ask_processor() {
    Processor p;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    const char* missing = nullptr;
    auto has = [&](bool present, const char* name) {
        // The first lack sticks and carries upward: without AVX2, levels 2 and 3 both report "no
        // AVX2" and top stays at sse2.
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
    for (int level = 1; level < kSimdLevels && p.lacks[level] == nullptr; ++level)
        p.top = static_cast<SimdLevel>(level);
#else
    for (int level = 1; level < kSimdLevels; ++level) p.lacks[level] = "no x86 instruction sets";
#endif
    return p;
}

const Processor& processor() {
    static const Processor p = ask_processor();
    return p;
}

SimdLevel capped(SimdLevel level) { return level < processor().top ? level : processor().top; }

SimdLevel from_environment() {
    SimdLevel level = processor().top;
    // The name must match exactly; an unknown one leaves the processor's top level. It can only
    // lower the level: "avx512" on an AVX2 processor still gives avx2.
    if (const char* cap = std::getenv("MXFONT_SIMD"))
        for (int i = 0; i < kSimdLevels; ++i)
            if (std::strcmp(cap, kNames[i]) == 0) level = capped(static_cast<SimdLevel>(i));
    return level;
}

std::atomic<const DrawingForms*>& current() {
    static std::atomic<const DrawingForms*> forms{&kForms[static_cast<int>(default_simd_level())]};
    return forms;
}

}  // namespace

const char* simd_level_name(SimdLevel level) { return kNames[static_cast<int>(level)]; }

bool processor_runs(SimdLevel level, const char** why) {
    if (level <= processor().top) return true;
    if (why != nullptr) *why = processor().lacks[static_cast<int>(level)];
    return false;
}

SimdLevel default_simd_level() {
    static const SimdLevel level = from_environment();
    return level;
}

// Relaxed order is enough because the pointer leads only to constant tables. A reference taken
// before a switch stays valid.
const DrawingForms& drawing_forms() { return *current().load(std::memory_order_relaxed); }

// The return value is the level really in use, which may be lower than the one asked for.
SimdLevel use_simd_level(SimdLevel level) {
    const SimdLevel used = capped(level);
    current().store(&kForms[static_cast<int>(used)], std::memory_order_relaxed);
    return used;
}

}  // namespace mxfont
