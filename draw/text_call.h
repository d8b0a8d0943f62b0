// Internal: what every drawing and measuring call does with its arguments
// before it walks the text: checks them (a missing one makes the call do
// nothing, with SDL's error message naming it), and formats the text
// printf-style into the fixed text buffer.
#ifndef MXFONT_DRAW_TEXT_CALL_H
#define MXFONT_DRAW_TEXT_CALL_H

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "font/font.h"
#include "font/sdl_error.h"

namespace mxfont {

// SDL's error message "caller: missing what": out of the way of the calls
// whose arguments are all there.
[[gnu::cold, gnu::noinline]] inline void report_missing(const char* caller, const char* missing,
                                                        const char* what = "") {
    char message[128];
    std::snprintf(message, sizeof message, "%s: %s%s", caller, missing, what);
    report_error(message);
}

// `text` is the format, or for the plain-string calls the text (`what`
// names it in the message).
inline bool usable_arguments(const char* caller, const SDL_Font* font, const char* text,
                             const char* what = "format") {
    if (font != nullptr && text != nullptr) return true;
    if (font == nullptr) report_missing(caller, "no font");
    else report_missing(caller, "no ", what);
    return false;
}

inline bool usable_arguments(const char* caller, const SDL_Surface* surface, const SDL_Font* font, const char* text,
                             const char* what = "format") {
    if (surface != nullptr && surface->format != nullptr) return usable_arguments(caller, font, text, what);
    report_missing(caller, surface == nullptr ? "no surface" : "the surface has no pixel format");
    return false;
}

// Room for 4999 characters and the terminating zero; longer text is cut.
struct TextBuffer {
    char text[5000];
};
constexpr size_t kTextCut = sizeof(TextBuffer::text) - 1;

// The text as it is, cut after 4999 characters as formatted text is.
inline void copy_text(TextBuffer& out, const char* text) {
    const size_t n = strnlen(text, kTextCut);
    std::memcpy(out.text, text, n);
    out.text[n] = '\0';
}

// The text of the two commonest formats, which need none of printf's
// machinery (it costs as much as drawing a few glyphs): a format without
// conversions is its own text, and "%s" is its argument. Null for any
// other format, and for "%s" of a null argument, which is left to
// vsnprintf.
inline const char* text_of_format(const char* fmt, va_list args) {
    if (fmt[0] != '%' || fmt[1] != 's' || fmt[2] != '\0') return std::strchr(fmt, '%') == nullptr ? fmt : nullptr;
    va_list copy;
    va_copy(copy, args);
    const char* text = va_arg(copy, const char*);
    va_end(copy);
    return text;
}

// Formats into the buffer; a formatting error leaves it empty.
inline void format_text(TextBuffer& out, const char* fmt, va_list args) {
    if (const char* text = text_of_format(fmt, args)) return copy_text(out, text);
    if (std::vsnprintf(out.text, sizeof out.text, fmt, args) < 0) out.text[0] = '\0';
}

// For UTF-8 text: a buffer cut at its last byte ends inside a character
// no more: that character's bytes go, so that the cut draws no
// replacement glyph.
inline void keep_whole_characters(TextBuffer& buffer) {
    const size_t n = strnlen(buffer.text, sizeof buffer.text);
    if (n < sizeof buffer.text - 1) return;  // not cut
    const unsigned char* b = reinterpret_cast<const unsigned char*>(buffer.text);
    size_t lead = n;
    while (lead > 0 && n - lead < 4 && (b[lead - 1] & 0xC0) == 0x80) --lead;
    if (lead == 0 || b[lead - 1] < 0xC0) return;
    --lead;
    const size_t need = b[lead] >= 0xF0 ? 4 : b[lead] >= 0xE0 ? 3 : 2;
    if (n - lead < need) buffer.text[lead] = '\0';
}

// The text a call walks for a plain string: the caller's own when it is
// shorter than the cut, which then needs no copy; else its first 4999
// characters in `buffer`, for UTF-8 (utf8) ending at a whole character.
inline const char* text_to_walk(TextBuffer& buffer, const char* text, bool utf8) {
    if (strnlen(text, kTextCut) < kTextCut) return text;
    copy_text(buffer, text);
    if (utf8) keep_whole_characters(buffer);
    return buffer.text;
}

// The same for a format and its arguments: the plain formats' text as
// above, any other formatted into `buffer`.
inline const char* formatted_text_to_walk(TextBuffer& buffer, const char* fmt, va_list args, bool utf8) {
    if (const char* text = text_of_format(fmt, args)) return text_to_walk(buffer, text, utf8);
    if (std::vsnprintf(buffer.text, sizeof buffer.text, fmt, args) < 0) buffer.text[0] = '\0';
    if (utf8) keep_whole_characters(buffer);
    return buffer.text;
}

}  // namespace mxfont

#endif
