#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "draw/column_masks.h"
#include "draw/row_masks.h"
#include "tests/random_glyph.h"

// Row masks and their extent, plain and vector, against the plain column
// masks turned on their side, on random glyphs of every height up to 64
// and every width up to 32, with missing columns.
TEST(RowMasks, EveryFormGivesTheColumnMasksTransposed) {
    std::mt19937 rng(12);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 3000; ++round) {
        const int width = round < 65 ? 32 : pick(0, 32), height = round % 65, blank = pick(-2, 2);
        std::vector<std::pair<const char*, mxfont::RowMasksFn>> forms = {
            {"plain", mxfont::row_masks_plain}, {"best", mxfont::best_row_masks(height)}};
#if defined(__x86_64__) || defined(__i386__)
        if (mxfont::has_avx512()) forms.push_back({"avx512", mxfont::row_masks_avx512});
#endif
        RandomGlyph random(rng, width, height, blank, pick(0, 100));
        const std::vector<int32_t*>& glyph = random.columns;
        std::vector<uint64_t> columns(static_cast<size_t>(width));
        const mxfont::GlyphExtent want_extent =
            mxfont::column_masks_plain(glyph.data(), width, height, blank, columns.data());
        std::vector<uint32_t> want(static_cast<size_t>(height) + 1), got(want.size());
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) want[y] |= static_cast<uint32_t>((columns[x] >> y) & 1) << x;
        for (const auto& [name, fn] : forms) {
            SCOPED_TRACE(::testing::Message() << name << ", width " << width << ", height " << height);
            std::fill(got.begin(), got.end(), 0xDEAD);
            const mxfont::GlyphExtent e = fn(glyph.data(), width, height, blank, got.data());
            ASSERT_EQ(got.back(), 0xDEADu) << "wrote past the last row";
            got.back() = want.back();
            ASSERT_EQ(got, want);
            ASSERT_EQ(e.rows, want_extent.rows);
            ASSERT_EQ(e.right, want_extent.right);
        }
    }
}
