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

// `text` is the format, or for the plain-string calls the text (`what`
// names it in the message).
inline bool usable_arguments(const char* caller, const SDL_Font* font, const char* text,
                             const char* what = "format") {
    if (font != nullptr && text != nullptr) return true;
    char message[128];
    std::snprintf(message, sizeof message, "%s: no %s", caller, font == nullptr ? "font" : what);
    report_error(message);
    return false;
}

inline bool usable_arguments(const char* caller, const SDL_Surface* surface, const SDL_Font* font, const char* text,
                             const char* what = "format") {
    if (surface != nullptr && surface->format != nullptr) return usable_arguments(caller, font, text, what);
    char message[128];
    std::snprintf(message, sizeof message, "%s: %s", caller,
                  surface == nullptr ? "no surface" : "the surface has no pixel format");
    report_error(message);
    return false;
}

// Room for 4999 characters and the terminating zero; longer text is cut.
struct TextBuffer {
    char text[5000];
};

// The text as it is, cut after 4999 characters as formatted text is.
inline void copy_text(TextBuffer& out, const char* text) {
    const size_t n = strnlen(text, sizeof out.text - 1);
    std::memcpy(out.text, text, n);
    out.text[n] = '\0';
}

// Formats into the buffer; a formatting error leaves it empty. The two
// commonest formats give their text without printf's machinery, which
// costs as much as drawing a few glyphs: a format without conversions is
// its own text, and "%s" is its argument.
inline void format_text(TextBuffer& out, const char* fmt, va_list args) {
    const char* text = nullptr;
    if (std::strchr(fmt, '%') == nullptr) {
        text = fmt;
    } else if (std::strcmp(fmt, "%s") == 0) {
        va_list copy;
        va_copy(copy, args);
        text = va_arg(copy, const char*);  // a null argument is left to vsnprintf
        va_end(copy);
    }
    if (text != nullptr) return copy_text(out, text);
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

}  // namespace mxfont

#endif
