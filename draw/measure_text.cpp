// Measuring: the same layout walk as printing, keeping only the extent.
#include <algorithm>
#include <climits>
#include <cstdarg>

#include "draw/arguments.h"
#include "draw/draw.h"
#include "draw/format_text.h"
#include "draw/text_layout.h"

namespace {

SDL_TextSize measure(SDL_Font* font, int x, int y, int w, int h, const char* text) {
    mxfont::TextLayout layout(font, w, h);
    int64_t right = x, bottom = y;  // one past the last drawn pixel
    layout.walk(text, x, y, [&](const mxfont::PlacedGlyph& g) {
        right = std::max(right, g.x + g.right + 1);
        bottom = std::max(bottom, g.y + g.bottom + 1);
    });
    auto size = [](int64_t v) { return static_cast<int>(std::min<int64_t>(v, INT_MAX)); };
    return SDL_TextSize{size(right - x), size(bottom - y)};
}

SDL_TextSize measure_formatted(SDL_Font* font, int x, int y, int w, int h, const char* fmt, va_list args) {
    mxfont::TextBuffer buffer;
    mxfont::format_text(buffer, fmt, args);
    return measure(font, x, y, w, h, buffer.text);
}

SDL_TextSize measure_plain(SDL_Font* font, int x, int y, int w, int h, const char* text) {
    mxfont::TextBuffer buffer;
    mxfont::copy_text(buffer, text);
    return measure(font, x, y, w, h, buffer.text);
}

}  // namespace

SDL_TextSize SDL_MeasureTextV(SDL_Font* font, int x, int y, const char* fmt, va_list args) {
    if (!mxfont::usable_arguments("SDL_MeasureText", font, fmt)) return SDL_TextSize{0, 0};
    return measure_formatted(font, x, y, font->width, font->height, fmt, args);
}

SDL_TextSize SDL_MeasureText(SDL_Font* font, int x, int y, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const SDL_TextSize size = SDL_MeasureTextV(font, x, y, fmt, args);
    va_end(args);
    return size;
}

SDL_TextSize SDL_MeasureTextSizedV(SDL_Font* font, int x, int y, int w, int h, const char* fmt, va_list args) {
    if (!mxfont::usable_arguments("SDL_MeasureTextSized", font, fmt)) return SDL_TextSize{0, 0};
    return measure_formatted(font, x, y, w, h, fmt, args);
}

SDL_TextSize SDL_MeasureTextSized(SDL_Font* font, int x, int y, int w, int h, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const SDL_TextSize size = SDL_MeasureTextSizedV(font, x, y, w, h, fmt, args);
    va_end(args);
    return size;
}

SDL_TextSize SDL_MeasureString(SDL_Font* font, int x, int y, const char* text) {
    if (!mxfont::usable_arguments("SDL_MeasureString", font, text, "text")) return SDL_TextSize{0, 0};
    return measure_plain(font, x, y, font->width, font->height, text);
}

SDL_TextSize SDL_MeasureStringSized(SDL_Font* font, int x, int y, int w, int h, const char* text) {
    if (!mxfont::usable_arguments("SDL_MeasureStringSized", font, text, "text")) return SDL_TextSize{0, 0};
    return measure_plain(font, x, y, w, h, text);
}
