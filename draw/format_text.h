// Internal: printf-style formatting into the fixed text buffer.
#ifndef MXFONT_DRAW_FORMAT_TEXT_H
#define MXFONT_DRAW_FORMAT_TEXT_H

#include <cstdarg>
#include <cstdio>

namespace mxfont {

// Room for 4999 characters and the terminating zero; longer text is cut.
struct TextBuffer {
    char text[5000];
};

// Formats into the buffer; a formatting error leaves it empty.
inline void format_text(TextBuffer& out, const char* fmt, va_list args) {
    if (std::vsnprintf(out.text, sizeof out.text, fmt, args) < 0) out.text[0] = '\0';
}

}  // namespace mxfont

#endif
