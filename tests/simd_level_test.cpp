#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/drawing_forms.h"

using mxfont::SimdLevel;

namespace {

// The highest level the processor runs at or below `cap`.
SimdLevel capped(SimdLevel cap) {
    SimdLevel level = SimdLevel::none;
    for (SimdLevel l : kAllSimdLevels)
        if (l <= cap && mxfont::processor_runs(l, nullptr)) level = l;
    return level;
}

}  // namespace

TEST(SimdLevel, MxfontSimdCapsTheLevelDrawingStartsWith) {
    const char* cap = std::getenv("MXFONT_SIMD");
    if (cap == nullptr) GTEST_SKIP() << "MXFONT_SIMD is not set (the simd_environment_* tests set it)";
    SimdLevel named = SimdLevel::none;
    bool known = false;
    for (SimdLevel l : kAllSimdLevels)
        if (std::strcmp(cap, mxfont::simd_level_name(l)) == 0) named = l, known = true;
    ASSERT_TRUE(known) << cap;
    EXPECT_EQ(mxfont::default_simd_level(), capped(named));
    EXPECT_EQ(mxfont::drawing_forms().level, capped(named));
}

TEST(SimdLevel, ALevelAboveTheProcessorsIsCappedToIt) {
    for (SimdLevel l : kAllSimdLevels) {
        ScopedSimdLevel use(l);
        EXPECT_EQ(mxfont::drawing_forms().level, capped(l)) << mxfont::simd_level_name(l);
        // Only the AVX-512 level prints from row masks.
        EXPECT_EQ(mxfont::drawing_forms().row_masks_for != nullptr, capped(l) == SimdLevel::avx512);
    }
}
