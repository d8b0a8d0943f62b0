// Measuring the layout by the face's metrics: the same walk as printing,
// keeping the ink's extent, and the lines it made.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <new>

#include "draw/draw.h"
#include "draw/metric_layout.h"
#include "draw/text_call.h"
#include "font/sdl_error.h"

namespace {

using mxfont::Box64;

// Saturates instead of wrapping, so a coordinate beyond int's range keeps its sign: 3000000000
// becomes INT_MAX.
int to_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

SDL_TextRect to_rect(const Box64& b) {
    // Tested before any subtraction: a sink that took nothing still holds its inverted start
    // values, and INT64_MIN - INT64_MAX would overflow.
    if (b.empty()) return SDL_TextRect{0, 0, 0, 0};
    return SDL_TextRect{to_int(b.x0), to_int(b.y0), to_int(b.x1 - b.x0), to_int(b.y1 - b.y0)};
}

// The union of every pixel the walk hands on.
struct InkSink {
    // Starts inside out, so the first box taken sets all four edges without a special case.
    Box64 ink{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};

    void take(const Box64& b) {
        // An empty box may still have coordinates, which would stretch the union to a place where
        // nothing is drawn.
        if (b.empty()) return;
        ink.x0 = std::min(ink.x0, b.x0), ink.y0 = std::min(ink.y0, b.y0);
        ink.x1 = std::max(ink.x1, b.x1), ink.y1 = std::max(ink.y1, b.y1);
    }
    // The flag makes no difference to the extent: every box handed on counts as ink.
    void box(const Box64& b, bool) { take(b); }
    void plain(const mxfont::PlacedGlyph& g) { take(mxfont::ink_box(g, mxfont::Shear{false, 0})); }
    void glyph(const mxfont::PlacedGlyph& g, const mxfont::Shear& shear) { take(mxfont::ink_box(g, shear)); }
};

// Walks from (0, 0), so all results are relative to the text's origin. The walk must come first,
// as the lines and the advance box are read from the layout afterwards.
SDL_TextMetrics walk_metrics(SDL_Font* font, const SDL_TextStyle* style, const char* text) {
    mxfont::MetricLayout layout(font, style);
    InkSink sink;
    layout.walk(text, 0, 0, sink);
    SDL_TextMetrics m{};
    m.ink = to_rect(sink.ink);
    const auto& lines = layout.lines();
    const Box64 box = mxfont::advance_box(layout);
    // Only the first SDL_TEXT_MAX_LINES widths are stored, while m.lines below still counts every
    // line.
    for (size_t i = 0; i < lines.size() && i < SDL_TEXT_MAX_LINES; ++i) m.line_widths[i] = to_int(lines[i].width);
    m.box = SDL_TextRect{to_int(box.x0), 0, to_int(box.x1 - box.x0), to_int(box.y1)};
    // The pen ends after the last line's advance, at that line's top: three lines with a skip of
    // 20 give pen_y 40. back() needs at least one line.
    m.pen_x = to_int(lines.back().x + lines.back().width);
    m.pen_y = to_int(static_cast<int64_t>(lines.size() - 1) * layout.line_skip());
    m.lines = to_int(static_cast<int64_t>(lines.size()));
    m.replaced = static_cast<int>(layout.replaced(text));  // at most 4999
    m.ascent = to_int(layout.ascent()), m.descent = to_int(layout.descent()), m.line_skip = to_int(layout.line_skip());
    return m;
}

// Out of memory (for the lines, or the rectangles of scaled glyphs)
// measures nothing and says so in SDL's error; no exception reaches a C
// caller.
SDL_TextMetrics measure(const char* caller, SDL_Font* font, const SDL_TextStyle* style, const char* text) {
    try {
        return walk_metrics(font, style, text);
    } catch (const std::bad_alloc&) {
        mxfont::report_out_of_memory(caller);
        return SDL_TextMetrics{};
    }
}

}  // namespace

SDL_TextMetrics SDL_MeasureLayoutV(SDL_Font* font, const SDL_TextStyle* style, const char* fmt, va_list args) {
    // Checked before formatting, since a null format could not be read. The error names the
    // variadic call, which also comes through here.
    if (!mxfont::usable_arguments("SDL_MeasureLayout", font, fmt)) return SDL_TextMetrics{};
    mxfont::TextBuffer buffer;
    // The buffer must outlive measure, as the walked text may lie in it. A null style means no
    // UTF-8.
    const char* const walked = mxfont::formatted_text_to_walk(buffer, fmt, args, style != nullptr && (style->flags & SDL_TEXT_UTF8) != 0);
    return measure("SDL_MeasureLayout", font, style, walked);
}

SDL_TextMetrics SDL_MeasureLayout(SDL_Font* font, const SDL_TextStyle* style, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const SDL_TextMetrics m = SDL_MeasureLayoutV(font, style, fmt, args);
    va_end(args);
    return m;
}

SDL_TextMetrics SDL_MeasureLayoutString(SDL_Font* font, const SDL_TextStyle* style, const char* text) {
    // The last argument makes the error speak of "text" instead of a format.
    if (!mxfont::usable_arguments("SDL_MeasureLayoutString", font, text, "text")) return SDL_TextMetrics{};
    mxfont::TextBuffer buffer;
    const char* const walked = mxfont::text_to_walk(buffer, text, style != nullptr && (style->flags & SDL_TEXT_UTF8) != 0);
    return measure("SDL_MeasureLayoutString", font, style, walked);
}

// Either output may be null when the caller doesn't want it. A refused code leaves both untouched.
bool SDL_GlyphLayout(SDL_Font* font, const SDL_TextStyle* style, int code, int* advance, SDL_TextRect* ink) {
    // Without the UTF-8 flag only codes 0 to 127 are accepted; with it, codes up to Unicode's
    // last, 0x10FFFF.
    const int last = style != nullptr && (style->flags & SDL_TEXT_UTF8) ? 0x10FFFF : 127;
    if (font == nullptr || code < 0 || code > last) {
        mxfont::report_error(font == nullptr ? "SDL_GlyphLayout: no font" : "SDL_GlyphLayout: no glyph for that code");
        return false;
    }
    try {
        mxfont::MetricLayout layout(font, style);
        // The key, not the code, is what step and glyph_ink take, so it is looked up once for
        // both.
        const uint32_t c = layout.key_of(static_cast<uint32_t>(code));
        if (advance != nullptr) *advance = to_int(layout.step(c));
        if (ink != nullptr) *ink = to_rect(layout.glyph_ink(c));
        return true;
    } catch (const std::bad_alloc&) {
        mxfont::report_out_of_memory("SDL_GlyphLayout");
        return false;
    }
}
