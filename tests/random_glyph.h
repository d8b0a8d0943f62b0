// A random glyph for the mask tests: `width` columns of exactly `height`
// cells (so the sanitizer catches any read past them), each drawn with the
// given density in percent, and about one column in ten missing.
#ifndef MXFONT_TESTS_RANDOM_GLYPH_H
#define MXFONT_TESTS_RANDOM_GLYPH_H

#include <cstdint>
#include <random>
#include <vector>

struct RandomGlyph {
    std::vector<std::vector<int32_t>> cells;
    std::vector<int32_t*> columns;  // into cells, or null

    RandomGlyph(std::mt19937& rng, int width, int height, int32_t blank, int density) {
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        cells.resize(static_cast<size_t>(width));
        for (auto& column : cells) {
            column.resize(static_cast<size_t>(height));
            for (auto& c : column) c = pick(0, 99) < density ? blank + pick(1, 3) : blank;
            columns.push_back(pick(0, 9) == 0 ? nullptr : column.data());
        }
    }
};

#endif
