// A font's spacing: the metrics it carries, or those worked out from its
// cells for a font without them.
#include <algorithm>
#include <cstring>
#include <new>

#include "font/font.h"
#include "font/sdl_error.h"
#include "font/worked_out_metrics.h"

namespace {

// The first and last drawn column and the last drawn row of a glyph; right
// is -1 when the glyph has no ink.
struct InkBounds {
    int32_t left = -1, right = -1, bottom = -1;
};

InkBounds ink_bounds(const SDL_Font* font, int32_t* const* glyph) {
    InkBounds ink;
    if (glyph == nullptr) return ink;
    for (int32_t x = 0; x < font->width; ++x) {
        const int32_t* column = glyph[x];
        // A missing column counts as blank.
        if (column == nullptr) continue;
        for (int32_t y = 0; y < font->height; ++y) {
            if (column[y] == font->blank) continue;
            // Columns run left to right, so the first one with ink fixes `left` for good.
            if (ink.right < 0) ink.left = x;
            ink.right = x;
            // A later column may end higher: ink down to row 9 and then only to row 4 keeps 9.
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

void work_out_metrics(const SDL_Font* font, SDL_FontMetrics* out) {
    const int32_t height = std::max(font->height, 0);
    for (int code = 0; code < 128; ++code) {
        const InkBounds ink = ink_bounds(font, font->glyphs[code]);
        out->glyphs[code] = mxfont::worked_out_glyph(font->width, ink.left, ink.right);
    }
    // The lowest ink of 'x' is what the baseline is worked out from.
    const InkBounds x = ink_bounds(font, font->glyphs[static_cast<unsigned char>('x')]);
    out->baseline = mxfont::worked_out_baseline(height, x.right, x.bottom);
    out->ascent = out->baseline;
    // Zero or negative while the baseline lies within the height: height 16 and baseline 12 give
    // ascent 12, descent -4.
    out->descent = out->baseline - height;
    out->line_skip = height;
    out->monospaced = 0;
    out->name[0] = '\0';
}

}  // namespace

// Returns 1 for metrics the font carries, 0 for worked-out ones and -1 on failure. When only the
// font is missing, `out` is left all zero.
int SDL_get_font_metrics(const SDL_Font* font, SDL_FontMetrics* out) {
    if (out != nullptr) std::memset(out, 0, sizeof *out);
    if (font == nullptr || out == nullptr) {
        mxfont::report_error(font == nullptr ? "SDL_get_font_metrics: no font" : "SDL_get_font_metrics: no metrics record");
        return -1;
    }
    if (font->metrics != nullptr) {
        *out = *font->metrics;
        out->name[sizeof out->name - 1] = '\0';
        return 1;
    }
    work_out_metrics(font, out);
    return 0;
}

// Null metrics drop the carried ones, so later calls work them out from the cells again.
bool SDL_set_font_metrics(SDL_Font* font, const SDL_FontMetrics* metrics) {
    if (font == nullptr) {
        mxfont::report_error("SDL_set_font_metrics: no font");
        return false;
    }
    SDL_FontMetrics* copy = nullptr;
    if (metrics != nullptr) {
        // Copied before the old record is deleted: a failed allocation then changes nothing, and
        // `metrics` may even point to the font's own record.
        copy = new (std::nothrow) SDL_FontMetrics(*metrics);
        if (copy == nullptr) {
            mxfont::report_error("SDL_set_font_metrics: out of memory");
            return false;
        }
        copy->name[sizeof copy->name - 1] = '\0';
    }
    delete font->metrics;
    font->metrics = copy;
    return true;
}
