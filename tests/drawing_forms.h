// Drawing takes its readers and writers by instruction-set level, from the
// drawing plan. Tests that check pixels run under each level: those the processor runs are used in
// turn, and each one it lacks is reported as skipped, with the reason.
#ifndef MXFONT_TESTS_DRAWING_FORMS_H
#define MXFONT_TESTS_DRAWING_FORMS_H

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "draw/drawing_plan.h"

namespace mxfont {
// Levels by name in test names and messages.
inline void PrintTo(SimdLevel level, std::ostream* os) { *os << simd_level_name(level); }
}  // namespace mxfont

// Every level of the drawing plan.
inline std::vector<mxfont::SimdLevel> AllSimdLevels() {
    std::vector<mxfont::SimdLevel> levels;
    for (int i = 0; i < mxfont::kSimdLevels; ++i) levels.push_back(static_cast<mxfont::SimdLevel>(i));
    return levels;
}

// Uses one level while in scope, then the default again.
class ScopedSimdLevel {
public:
    explicit ScopedSimdLevel(mxfont::SimdLevel level) { mxfont::use_simd_level(level); }
    ~ScopedSimdLevel() { mxfont::use_simd_level(mxfont::default_simd_level()); }
    ScopedSimdLevel(const ScopedSimdLevel&) = delete;
    ScopedSimdLevel& operator=(const ScopedSimdLevel&) = delete;
};

// A test run once per level: GetParam() is the level, in use during the
// test body; levels the processor lacks are skipped with the reason.
class EachSimdLevel : public ::testing::TestWithParam<mxfont::SimdLevel> {
protected:
    void SetUp() override {
        const char* why = nullptr;
        if (!mxfont::processor_runs(GetParam(), &why))
            GTEST_SKIP() << "level " << mxfont::simd_level_name(GetParam()) << " not run: this processor has " << why;
        level_.reset(new ScopedSimdLevel(GetParam()));
        ASSERT_EQ(mxfont::simd_level(), GetParam());
    }
    void TearDown() override { level_.reset(); }

private:
    std::unique_ptr<ScopedSimdLevel> level_;
};

inline std::string SimdLevelName(const ::testing::TestParamInfo<mxfont::SimdLevel>& info) {
    return mxfont::simd_level_name(info.param);
}

#define MXFONT_EACH_SIMD_LEVEL(fixture) \
    INSTANTIATE_TEST_SUITE_P(Simd, fixture, ::testing::ValuesIn(AllSimdLevels()), SimdLevelName)

#endif
