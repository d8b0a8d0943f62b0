// Assertions on a font's whole state.
#ifndef MXFONT_TESTS_FONT_CHECK_H
#define MXFONT_TESTS_FONT_CHECK_H

#include <gtest/gtest.h>

#include "font/font.h"

// Every byte of the record is zero: no sizes, no blank, no glyphs.
inline ::testing::AssertionResult IsEmptyFont(const SDL_Font& font) {
    SDL_Font zero;
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    if (std::memcmp(&font, &zero, sizeof zero) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "font not empty: width " << font.width << " height " << font.height << " blank "
           << font.blank << " glyphs[0] " << font.glyphs[0];
}

// 128 glyphs of width x height with the given blank, every cell `cell`.
inline ::testing::AssertionResult IsUniformFont(const SDL_Font& font, int width, int height,
                                                int blank, int cell) {
    if (font.width != width || font.height != height || font.blank != blank)
        return ::testing::AssertionFailure()
               << "header " << font.width << "x" << font.height << " blank " << font.blank
               << ", expected " << width << "x" << height << " blank " << blank;
    for (int c = 0; c < 128; ++c) {
        if (font.glyphs[c] == nullptr) return ::testing::AssertionFailure() << "glyph " << c << " missing";
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (font.glyphs[c][x][y] != cell)
                    return ::testing::AssertionFailure() << "glyph " << c << " cell (" << x << ", " << y
                                                         << ") is " << font.glyphs[c][x][y]
                                                         << ", expected " << cell;
    }
    return ::testing::AssertionSuccess();
}

// The blank 20 x 25 font that a failed read leaves.
inline ::testing::AssertionResult IsFallbackFont(const SDL_Font& font) {
    return IsUniformFont(font, 20, 25, 0, 0);
}

#endif
