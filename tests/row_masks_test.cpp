#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "draw/glyph_masks.h"
#include "draw/drawing_plan.h"
#include "tests/random_glyph.h"

namespace {

// A form of the row masks and their extent against the plain column masks
// turned on their side, on random glyphs of every height up to 64 and
// every width up to 32, with missing columns. form_for(height) gives the
// form used for glyphs of that height.
template <class FormFor>
void check_row_masks(FormFor&& form_for) {
    std::mt19937 rng(12);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 3000; ++round) {
        const int width = round < 65 ? 32 : pick(0, 32), height = round % 64 + 1, blank = pick(-2, 2);
        SCOPED_TRACE(::testing::Message() << "width " << width << ", height " << height);
        RandomGlyph random(rng, width, height, blank, pick(0, 100));
        const std::vector<int32_t*>& glyph = random.columns;
        std::vector<uint64_t> columns(static_cast<size_t>(width));
        const mxfont::GlyphExtent want_extent =
            mxfont::column_masks_plain(glyph.data(), width, height, blank, columns.data());
        std::vector<uint32_t> want(static_cast<size_t>(height) + 1), got(want.size(), 0xDEAD);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) want[y] |= static_cast<uint32_t>((columns[x] >> y) & 1) << x;
        const mxfont::GlyphExtent e = form_for(height)(glyph.data(), width, height, blank, got.data());
        ASSERT_EQ(got.back(), 0xDEADu) << "wrote past the last row";
        got.back() = want.back();
        ASSERT_EQ(got, want);
        ASSERT_EQ(e.rows, want_extent.rows);
        ASSERT_EQ(e.right, want_extent.right);
    }
}

// Fixed cases beside the random ones: at every width up to 32 and every
// height up to 64, a glyph with only its last column and last row drawn,
// and one with every cell drawn.
template <class FormFor>
void check_row_mask_edges(FormFor&& form_for) {
    for (int width = 1; width <= 32; ++width)
        for (int height = 1; height <= 64; ++height) {
            SCOPED_TRACE(::testing::Message() << "width " << width << ", height " << height);
            const uint32_t all = width == 32 ? ~uint32_t{0} : (uint32_t{1} << width) - 1;
            const uint64_t rows = height == 64 ? ~uint64_t{0} : (uint64_t{1} << height) - 1;
            for (bool full : {false, true}) {
                std::vector<std::vector<int32_t>> cells(static_cast<size_t>(width), std::vector<int32_t>(height, 0));
                std::vector<int32_t*> glyph;
                for (int x = 0; x < width; ++x) {
                    for (int y = 0; y < height; ++y) cells[x][y] = full || x == width - 1 || y == height - 1;
                    glyph.push_back(cells[x].data());
                }
                std::vector<uint32_t> got(static_cast<size_t>(height) + 1, 0xDEAD);
                const mxfont::GlyphExtent e = form_for(height)(glyph.data(), width, height, 0, got.data());
                for (int y = 0; y < height; ++y)
                    ASSERT_EQ(got[y], full || y == height - 1 ? all : uint32_t{1} << (width - 1)) << "row " << y;
                ASSERT_EQ(got.back(), 0xDEADu) << "wrote past the last row";
                ASSERT_EQ(e.rows, rows);
                ASSERT_EQ(e.right, width - 1);
            }
        }
}

}  // namespace

TEST(RowMasks, EdgesOfEverySizeInThePlainForm) {
    check_row_mask_edges([](int32_t) { return mxfont::row_masks_plain; });
}

TEST(RowMasks, EdgesOfEverySizeInTheAvx512Form) {
    const char* why = nullptr;
    if (!mxfont::processor_runs(mxfont::SimdLevel::avx512, &why))
        GTEST_SKIP() << "level avx512 not run: this processor has " << why;
#if defined(__x86_64__) || defined(__i386__)
    check_row_mask_edges(mxfont::row_masks_avx512_for);
#endif
}

TEST(RowMasks, PlainFormGivesTheColumnMasksTransposed) {
    check_row_masks([](int32_t) { return mxfont::row_masks_plain; });
}

TEST(RowMasks, Avx512FormGivesTheColumnMasksTransposed) {
    const char* why = nullptr;
    if (!mxfont::processor_runs(mxfont::SimdLevel::avx512, &why))
        GTEST_SKIP() << "level avx512 not run: this processor has " << why;
#if defined(__x86_64__) || defined(__i386__)
    check_row_masks(mxfont::row_masks_avx512_for);
#endif
}
