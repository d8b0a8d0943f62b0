// Which drawing forms run: the processor's features are read here from
// /proc/cpuinfo, not from the library's own processor check, and each
// level's forms are those written out in drawing_forms.h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/drawing_forms.h"

using mxfont::SimdLevel;

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The feature flags of the first processor in /proc/cpuinfo.
std::set<std::string> cpu_flags() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::set<std::string> flags;
        for (std::string w; words >> w;) flags.insert(w);
        return flags;
    }
    return {};
}
#endif

// The highest level this processor has, by its flags.
SimdLevel processor_top() {
#if defined(__x86_64__) || defined(__i386__)
    const std::set<std::string> f = cpu_flags();
    auto has = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (!f.count(n)) return false;
        return true;
    };
    if (!has({"sse2"})) return SimdLevel::none;
    if (!has({"avx2"})) return SimdLevel::sse2;
    if (!has({"avx512f", "avx512bw", "avx512vl", "bmi2"})) return SimdLevel::avx2;
    return SimdLevel::avx512;
#else
    return SimdLevel::none;
#endif
}

SimdLevel lower(SimdLevel a, SimdLevel b) { return a < b ? a : b; }

struct Named {
    const char* name;
    SimdLevel level;
};
constexpr Named kNamed[] = {{"none", SimdLevel::none}, {"sse2", SimdLevel::sse2}, {"avx2", SimdLevel::avx2},
                            {"avx512", SimdLevel::avx512}};

void expect_forms_of(SimdLevel level) {
    const mxfont::DrawingForms& forms = mxfont::drawing_forms();
    EXPECT_EQ(forms.level, level);
    EXPECT_EQ(forms.column_masks, ExpectedColumnMasks(level));
    // Only the AVX-512 level prints from row masks.
    EXPECT_EQ(forms.row_masks_for != nullptr, level == SimdLevel::avx512);
}

}  // namespace

TEST(SimdLevel, MxfontSimdCapsTheLevelDrawingStartsWith) {
    const char* cap = std::getenv("MXFONT_SIMD");
    if (cap == nullptr) GTEST_SKIP() << "MXFONT_SIMD is not set (the simd_environment_* tests set it)";
    const Named* named = nullptr;
    for (const Named& n : kNamed)
        if (std::string(cap) == n.name) named = &n;
    ASSERT_NE(named, nullptr) << cap;
    const SimdLevel expected = lower(named->level, processor_top());
    EXPECT_EQ(mxfont::default_simd_level(), expected);
    expect_forms_of(expected);
}

TEST(SimdLevel, EachLevelUsesItsOwnFormsCappedToTheProcessor) {
    for (const Named& n : kNamed) {
        SCOPED_TRACE(n.name);
        ScopedSimdLevel use(n.level);
        EXPECT_STREQ(mxfont::simd_level_name(n.level), n.name);
        EXPECT_EQ(mxfont::processor_runs(n.level, nullptr), n.level <= processor_top());
        expect_forms_of(lower(n.level, processor_top()));
    }
}
