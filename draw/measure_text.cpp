// Measuring: the same layout walk as printing, keeping only the extent.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <new>

#include "draw/draw.h"
#include "draw/text_call.h"
#include "draw/text_layout.h"
#include "font/sdl_error.h"

namespace {

// Utf8 is a template argument, so the choice of decoding is made at compile time and not per
// character.
template <bool Utf8>
SDL_TextSize walk_extent(SDL_Font* font, int x, int y, int w, int h, const char* text, int* replaced) {
    mxfont::TextLayout layout(font, w, h);
    // Starting at the origin makes a text without ink measure 0 x 0 and keeps both differences
    // from going negative. Ink left of x or above y adds nothing to the size.
    int64_t right = x, bottom = y;  // one past the last drawn pixel
    const size_t count = layout.walk<Utf8>(text, x, y, [&](const mxfont::PlacedGlyph& g) {
        // g.right is the last drawn column itself, hence the + 1: with x = 10, a glyph at 18 whose
        // last column is 6 gives right = 25, a width of 15.
        right = std::max(right, g.x + g.right + 1);
        bottom = std::max(bottom, g.y + g.bottom + 1);
    });
    if (replaced != nullptr) *replaced = static_cast<int>(count);  // at most 4999
    // Needs only an upper bound, since right >= x and bottom >= y.
    auto size = [](int64_t v) { return static_cast<int>(std::min<int64_t>(v, INT_MAX)); };
    return SDL_TextSize{size(right - x), size(bottom - y)};
}

// Out of memory (for the rectangles of scaled glyphs, or the masks of
// glyphs beyond 127) measures 0 x 0, replacing nothing, and says so in
// SDL's error; no exception reaches a C caller.
template <bool Utf8>
SDL_TextSize measure(const char* caller, SDL_Font* font, int x, int y, int w, int h, const char* text,
                     int* replaced) {
    // The walk and the layout's construction are both inside the try, because either may allocate.
    try {
        return walk_extent<Utf8>(font, x, y, w, h, text, replaced);
    } catch (const std::bad_alloc&) {
        mxfont::report_out_of_memory(caller);
        // The walk was abandoned before its count was stored, so the caller's variable would
        // otherwise keep its old value.
        if (replaced != nullptr) *replaced = 0;
        return SDL_TextSize{0, 0};
    }
}

template <bool Utf8 = false>
SDL_TextSize measure_formatted(const char* caller, SDL_Font* font, int x, int y, int w, int h, const char* fmt,
                               va_list args, int* replaced = nullptr) {
    // The buffer lives in this frame because the returned pointer may lead into it; it must last
    // until measure is done.
    mxfont::TextBuffer buffer;
    const char* const walked = mxfont::formatted_text_to_walk(buffer, fmt, args, Utf8);
    return measure<Utf8>(caller, font, x, y, w, h, walked, replaced);
}

// Takes the text without any variable arguments, so a '%' in it can't ask for one.
template <bool Utf8 = false>
SDL_TextSize measure_plain(const char* caller, SDL_Font* font, int x, int y, int w, int h, const char* text,
                           int* replaced = nullptr) {
    mxfont::TextBuffer buffer;
    const char* const walked = mxfont::text_to_walk(buffer, text, Utf8);
    return measure<Utf8>(caller, font, x, y, w, h, walked, replaced);
}

// A call that measures nothing replaces nothing.
SDL_TextSize nothing(int* replaced) {
    // Writes 0 so that a caller who reads the count after a refused call doesn't find an
    // uninitialized value.
    if (replaced != nullptr) *replaced = 0;
    return SDL_TextSize{0, 0};
}

}  // namespace

SDL_TextSize SDL_MeasureTextV(SDL_Font* font, int x, int y, const char* fmt, va_list args) {
    // Must come before the next line, which reads the cell size through font.
    if (!mxfont::usable_arguments("SDL_MeasureText", font, fmt)) return SDL_TextSize{0, 0};
    // The font's own cell size makes this the unscaled case of SDL_MeasureTextSizedV.
    return measure_formatted("SDL_MeasureText", font, x, y, font->width, font->height, fmt, args);
}

SDL_TextSize SDL_MeasureText(SDL_Font* font, int x, int y, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The V form does the checks and reports errors under this call's name, so nothing is checked
    // here. args may not be read again after it; only va_end follows.
    const SDL_TextSize size = SDL_MeasureTextV(font, x, y, fmt, args);
    va_end(args);
    return size;
}

SDL_TextSize SDL_MeasureTextSizedV(SDL_Font* font, int x, int y, int w, int h, const char* fmt, va_list args) {
    if (!mxfont::usable_arguments("SDL_MeasureTextSized", font, fmt)) return SDL_TextSize{0, 0};
    // w and h go to the layout unchecked here; TextLayout decides what they mean.
    return measure_formatted("SDL_MeasureTextSized", font, x, y, w, h, fmt, args);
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
    // Passes no replaced pointer, so the count of replaced characters is dropped, as in the other
    // calls without UTF-8.
    return measure_plain("SDL_MeasureString", font, x, y, font->width, font->height, text);
}

SDL_TextSize SDL_MeasureStringSized(SDL_Font* font, int x, int y, int w, int h, const char* text) {
    if (!mxfont::usable_arguments("SDL_MeasureStringSized", font, text, "text")) return SDL_TextSize{0, 0};
    return measure_plain("SDL_MeasureStringSized", font, x, y, w, h, text);
}

SDL_TextSize SDL_MeasureUTF8V(SDL_Font* font, int x, int y, int* replaced, const char* fmt, va_list args) {
    // Goes through nothing so that *replaced is set on this path too.
    if (!mxfont::usable_arguments("SDL_MeasureUTF8", font, fmt)) return nothing(replaced);
    return measure_formatted<true>("SDL_MeasureUTF8", font, x, y, font->width, font->height, fmt, args, replaced);
}

// replaced stands before fmt, unlike in the string calls, because the variable arguments must
// follow the format.
SDL_TextSize SDL_MeasureUTF8(SDL_Font* font, int x, int y, int* replaced, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const SDL_TextSize size = SDL_MeasureUTF8V(font, x, y, replaced, fmt, args);
    va_end(args);
    return size;
}

SDL_TextSize SDL_MeasureUTF8SizedV(SDL_Font* font, int x, int y, int w, int h, int* replaced, const char* fmt,
                                   va_list args) {
    if (!mxfont::usable_arguments("SDL_MeasureUTF8Sized", font, fmt)) return nothing(replaced);
    // The count reaches the caller through replaced, while the size is the return value; a null
    // replaced just drops the count.
    return measure_formatted<true>("SDL_MeasureUTF8Sized", font, x, y, w, h, fmt, args, replaced);
}

SDL_TextSize SDL_MeasureUTF8Sized(SDL_Font* font, int x, int y, int w, int h, int* replaced, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const SDL_TextSize size = SDL_MeasureUTF8SizedV(font, x, y, w, h, replaced, fmt, args);
    va_end(args);
    return size;
}

SDL_TextSize SDL_MeasureStringUTF8(SDL_Font* font, int x, int y, const char* text, int* replaced) {
    if (!mxfont::usable_arguments("SDL_MeasureStringUTF8", font, text, "text")) return nothing(replaced);
    // Bytes are decoded as UTF-8, so one character may take several bytes of the text.
    return measure_plain<true>("SDL_MeasureStringUTF8", font, x, y, font->width, font->height, text, replaced);
}

SDL_TextSize SDL_MeasureStringUTF8Sized(SDL_Font* font, int x, int y, int w, int h, const char* text, int* replaced) {
    if (!mxfont::usable_arguments("SDL_MeasureStringUTF8Sized", font, text, "text")) return nothing(replaced);
    // As SDL_MeasureStringUTF8, with the glyph size given by the caller.
    return measure_plain<true>("SDL_MeasureStringUTF8Sized", font, x, y, w, h, text, replaced);
}
