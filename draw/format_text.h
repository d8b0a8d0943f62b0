// Internal: printf-style formatting into the fixed text buffer.
#ifndef MXFONT_DRAW_FORMAT_TEXT_H
#define MXFONT_DRAW_FORMAT_TEXT_H

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace mxfont {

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

}  // namespace mxfont

#endif
