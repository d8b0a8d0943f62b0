#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "draw/glyph_masks.h"
#include "tests/drawing_forms.h"
#include "tests/random_glyph.h"

// Each level's kernel once: a level that reads with the kernel of the level
// below it is tested there.
class ColumnMasks : public EachSimdLevel {
protected:
    void SetUp() override {
        EachSimdLevel::SetUp();
        if (IsSkipped() || GetParam() == mxfont::SimdLevel::none) return;
        const auto below = static_cast<mxfont::SimdLevel>(static_cast<int>(GetParam()) - 1);
        const mxfont::PrintCase unscaled{false, mxfont::GlyphSize::masks, false, false};
        if (mxfont::plan_for(unscaled, below).reader->column_masks == mxfont::level_column_masks())
            GTEST_SKIP() << "level " << mxfont::simd_level_name(GetParam()) << " reads with the kernel of level "
                         << mxfont::simd_level_name(below);
    }
};
MXFONT_EACH_SIMD_LEVEL(ColumnMasks);

// Each level's form of the column masks and their extent against the plain
// loop, on random columns of every height up to 64.
TEST_P(ColumnMasks, GiveThePlainMasks) {
    const std::vector<std::pair<const char*, mxfont::ColumnMasksFn>> forms = {
        {mxfont::simd_level_name(GetParam()), mxfont::level_column_masks()}};
    std::mt19937 rng(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 2000; ++round) {
        const int width = pick(0, 6), height = round % 64 + 1, blank = pick(-2, 2);
        RandomGlyph random(rng, width, height, blank, pick(0, 100));
        const std::vector<int32_t*>& glyph = random.columns;
        std::vector<uint64_t> want(static_cast<size_t>(width) + 1), got(want.size());
        const mxfont::GlyphExtent extent = mxfont::column_masks_plain(glyph.data(), width, height, blank, want.data());
        // The plain form's extent, from its masks.
        uint64_t rows = 0;
        int right = -1;
        for (int x = 0; x < width; ++x) rows |= want[x], right = want[x] != 0 ? x : right;
        ASSERT_EQ(extent.rows, rows);
        ASSERT_EQ(extent.right, right);
        for (const auto& [name, fn] : forms) {
            std::fill(got.begin(), got.end(), 0xDEAD);
            const mxfont::GlyphExtent e = fn(glyph.data(), width, height, blank, got.data());
            ASSERT_EQ(got.back(), 0xDEADu) << name << " wrote past the last column";
            got.back() = want.back();
            ASSERT_EQ(got, want) << name << ", width " << width << ", height " << height;
            ASSERT_EQ(e.rows, rows) << name;
            ASSERT_EQ(e.right, right) << name;
        }
    }
}

// Fixed cases beside the random ones: at every height up to 64, a column
// with one drawn cell at each row in turn (the first and last of each
// 8-cell block among them), a column with every cell drawn and one with
// every cell but the last; the blank takes each sign.
TEST_P(ColumnMasks, EachSingleCellAndFullColumnAtEveryHeight) {
    const mxfont::ColumnMasksFn form = mxfont::level_column_masks();
    for (int32_t blank : {0, -1, 7})
        for (int height = 1; height <= 64; ++height) {
            SCOPED_TRACE(::testing::Message() << "height " << height << ", blank " << blank);
            const uint64_t all = height == 64 ? ~uint64_t{0} : (uint64_t{1} << height) - 1;
            std::vector<int32_t> empty(static_cast<size_t>(height), blank), cells = empty;
            for (int y = 0; y < height; ++y) {
                cells = empty;
                cells[static_cast<size_t>(y)] = blank + 1;
                int32_t* glyph[2] = {empty.data(), cells.data()};
                uint64_t masks[3] = {1, 1, 0xDEAD};
                const mxfont::GlyphExtent e = form(glyph, 2, height, blank, masks);
                ASSERT_EQ(masks[0], 0u) << "row " << y;
                ASSERT_EQ(masks[1], uint64_t{1} << y) << "row " << y;
                ASSERT_EQ(masks[2], 0xDEADu);
                ASSERT_EQ(e.rows, uint64_t{1} << y);
                ASSERT_EQ(e.right, 1);
            }
            std::vector<int32_t> full(static_cast<size_t>(height), blank - 1), short_one = full;
            short_one.back() = blank;
            int32_t* glyph[3] = {full.data(), short_one.data(), nullptr};
            uint64_t masks[3];
            const mxfont::GlyphExtent e = form(glyph, 3, height, blank, masks);
            EXPECT_EQ(masks[0], all);
            EXPECT_EQ(masks[1], all >> 1);
            EXPECT_EQ(masks[2], 0u);
            EXPECT_EQ(e.rows, all);
            EXPECT_EQ(e.right, height > 1 ? 1 : 0);
        }
}
