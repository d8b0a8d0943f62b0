// Drawing comes in one set of forms per instruction-set level. Tests that
// check pixels run under each level: those the processor runs are used in
// turn, and each one it lacks is reported as skipped, with the reason.
#ifndef MXFONT_TESTS_DRAWING_FORMS_H
#define MXFONT_TESTS_DRAWING_FORMS_H

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "draw/simd_level.h"

namespace mxfont {
// Levels by name in test names and messages.
inline void PrintTo(SimdLevel level, std::ostream* os) { *os << simd_level_name(level); }
}  // namespace mxfont

inline const mxfont::SimdLevel kAllSimdLevels[] = {mxfont::SimdLevel::none, mxfont::SimdLevel::sse2,
                                                   mxfont::SimdLevel::avx2, mxfont::SimdLevel::avx512};

// Uses one level while in scope, then the default again.
class ScopedSimdLevel {
public:
    explicit ScopedSimdLevel(mxfont::SimdLevel level) { mxfont::use_simd_level(level); }
    ~ScopedSimdLevel() { mxfont::use_simd_level(mxfont::default_simd_level()); }
    ScopedSimdLevel(const ScopedSimdLevel&) = delete;
    ScopedSimdLevel& operator=(const ScopedSimdLevel&) = delete;
};

// The column-mask form each level must draw with, written out here rather
// than taken from the dispatch table, so that a table that hands a level
// another level's form fails every per-level test.
inline mxfont::ColumnMasksFn ExpectedColumnMasks(mxfont::SimdLevel level) {
    switch (level) {
#if defined(__x86_64__) || defined(__i386__)
    case mxfont::SimdLevel::sse2: return mxfont::column_masks_sse2;
    case mxfont::SimdLevel::avx2: return mxfont::column_masks_avx2;
    case mxfont::SimdLevel::avx512: return mxfont::column_masks_avx2;
#endif
    default: return mxfont::column_masks_plain;
    }
}

// A test run once per level: GetParam() is the level, in use during the
// test body; levels the processor lacks are skipped with the reason.
class EachSimdLevel : public ::testing::TestWithParam<mxfont::SimdLevel> {
protected:
    void SetUp() override {
        const char* why = nullptr;
        if (!mxfont::processor_runs(GetParam(), &why))
            GTEST_SKIP() << "level " << mxfont::simd_level_name(GetParam()) << " not run: this processor has " << why;
        level_.reset(new ScopedSimdLevel(GetParam()));
        ASSERT_EQ(mxfont::drawing_forms().level, GetParam());
        ASSERT_EQ(mxfont::drawing_forms().column_masks, ExpectedColumnMasks(GetParam()))
            << "level " << mxfont::simd_level_name(GetParam()) << " draws with another level's form";
    }
    void TearDown() override { level_.reset(); }

private:
    std::unique_ptr<ScopedSimdLevel> level_;
};

inline std::string SimdLevelName(const ::testing::TestParamInfo<mxfont::SimdLevel>& info) {
    return mxfont::simd_level_name(info.param);
}

#define MXFONT_EACH_SIMD_LEVEL(fixture) \
    INSTANTIATE_TEST_SUITE_P(Simd, fixture, ::testing::ValuesIn(kAllSimdLevels), SimdLevelName)

#endif
