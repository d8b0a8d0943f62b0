#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "draw/column_masks.h"
#include "tests/drawing_forms.h"
#include "tests/random_glyph.h"

class ColumnMasks : public EachSimdLevel {};
MXFONT_EACH_SIMD_LEVEL(ColumnMasks);

// Each level's form of the column masks and their extent against the plain
// loop, on random columns of every height up to 64.
TEST_P(ColumnMasks, GiveThePlainMasks) {
    const std::vector<std::pair<const char*, mxfont::ColumnMasksFn>> forms = {
        {mxfont::simd_level_name(GetParam()), mxfont::drawing_forms().column_masks}};
    std::mt19937 rng(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 2000; ++round) {
        const int width = pick(0, 6), height = round % 65, blank = pick(-2, 2);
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
