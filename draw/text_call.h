// Internal: what every drawing and measuring call does with its arguments
// before it walks the text: checks them (a missing one makes the call do
// nothing, with SDL's error message naming it), and formats the text
// printf-style into the fixed text buffer.
#ifndef MXFONT_DRAW_TEXT_CALL_H
#define MXFONT_DRAW_TEXT_CALL_H

#include <SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>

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

// printf's own formatting of the conversions that drawn text mostly uses,
// done here because vsnprintf spends about a thousand instructions on
// "%s %4d", more than drawing the ten glyphs it makes: %d, %i, %u, %x, %X,
// %c, %s and %%, with the flags '-', '+', ' ' and '0', a width and a
// precision written as digits, and the lengths hh, h, l, ll and z. Writes
// what vsnprintf would into out[0 .. size) (size > 0) and returns true;
// returns false, leaving `args` as it was, for any other format (floating
// point, '#', '*', %p, %n, a null %s, a width or precision past 4096...),
// which is then left to vsnprintf.
class PlainFormatter {
public:
    PlainFormatter(char* out, size_t size) : out_(out), end_(out + size - 1) {}

    bool format(const char* fmt, va_list args) {
        // A copy of our own: a va_list passed on by value is not advanced
        // by its callee on every ABI.
        va_copy(args_, args);
        char* p = out_;
        const bool done = format_all(fmt, p);
        va_end(args_);
        *p = '\0';
        return done;
    }

private:
    struct Options {
        bool left = false, plus = false, space = false, zero = false;
        int width = 0, precision = -1;
        int length = 0;  // -2 hh, -1 h, 0 none, 1 l, 2 ll, 3 z
    };
    static constexpr int kMaxWidth = 4096;

    // The pen p is passed by reference to inlined steps only, so that it
    // stays in a register.
    [[gnu::always_inline]] void put(char*& p, const char* s, size_t count) const {
        for (const char* stop = p + std::min(count, static_cast<size_t>(end_ - p)); p < stop;) *p++ = *s++;
    }
    [[gnu::always_inline]] void put_repeated(char*& p, char c, int count) const {
        if (count <= 0) return;
        for (const char* stop = p + std::min(static_cast<size_t>(count), static_cast<size_t>(end_ - p)); p < stop;)
            *p++ = c;
    }

    // Digits up to kMaxWidth; -1 past it.
    static int number(const char*& f) {
        int n = 0;
        for (; *f >= '0' && *f <= '9'; ++f) {
            n = n * 10 + (*f - '0');
            if (n > kMaxWidth) return -1;
        }
        return n;
    }

    bool format_all(const char* f, char*& p) {
        while (*f != '\0') {
            if (*f != '%') {
                const char* const literal = f;
                while (*f != '\0' && *f != '%') ++f;
                put(p, literal, static_cast<size_t>(f - literal));
                continue;
            }
            if (*++f == '%') {
                put(p, f++, 1);
                continue;
            }
            Options options;
            for (;; ++f) {
                if (*f == '-') options.left = true;
                else if (*f == '+') options.plus = true;
                else if (*f == ' ') options.space = true;
                else if (*f == '0') options.zero = true;
                else break;
            }
            if ((options.width = number(f)) < 0) return false;
            if (*f == '.' && (options.precision = number(++f)) < 0) return false;
            if (*f == 'h') options.length = *++f == 'h' ? (++f, -2) : -1;
            else if (*f == 'l') options.length = *++f == 'l' ? (++f, 2) : 1;
            else if (*f == 'z') options.length = (++f, 3);
            if (!conversion(*f++, options, p)) return false;
            if (p == end_) return true;  // nothing after this shows
        }
        return true;
    }

    [[gnu::always_inline]] bool conversion(char c, const Options& options, char*& p) {
        switch (c) {
        case 'd':
        case 'i': {
            const long long v = signed_argument(options.length);
            const unsigned long long magnitude = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v;
            integer(p, magnitude, v < 0 ? '-' : options.plus ? '+' : options.space ? ' ' : '\0', 10, false, options);
            return true;
        }
        case 'u':
        case 'x':
        case 'X':
            integer(p, unsigned_argument(options.length), '\0', c == 'u' ? 10 : 16, c == 'X', options);
            return true;
        case 'c': {
            if (options.length != 0 || options.zero || options.plus || options.space || options.precision >= 0) return false;
            const char one = static_cast<char>(va_arg(args_, int));
            padded_text(p, &one, 1, options);
            return true;
        }
        case 's': {
            if (options.length != 0 || options.zero || options.plus || options.space) return false;
            const char* s = va_arg(args_, const char*);
            if (s == nullptr) return false;
            // Read no further than the width or the room left could show.
            size_t most = std::max(static_cast<size_t>(options.width), static_cast<size_t>(end_ - p));
            if (options.precision >= 0) most = std::min(most, static_cast<size_t>(options.precision));
            padded_text(p, s, strnlen(s, most), options);
            return true;
        }
        default:
            return false;
        }
    }

    long long signed_argument(int length) {
        switch (length) {
        case -2: return static_cast<signed char>(va_arg(args_, int));
        case -1: return static_cast<short>(va_arg(args_, int));
        case 1: return va_arg(args_, long);
        case 2: return va_arg(args_, long long);
        case 3: return va_arg(args_, std::make_signed_t<size_t>);
        default: return va_arg(args_, int);
        }
    }

    unsigned long long unsigned_argument(int length) {
        switch (length) {
        case -2: return static_cast<unsigned char>(va_arg(args_, unsigned));
        case -1: return static_cast<unsigned short>(va_arg(args_, unsigned));
        case 1: return va_arg(args_, unsigned long);
        case 2: return va_arg(args_, unsigned long long);
        case 3: return va_arg(args_, size_t);
        default: return va_arg(args_, unsigned);
        }
    }

    // A number as printf lays it out: at least `precision` digits (no
    // digit for 0 at precision 0), the sign, then padding to the width:
    // zeros after the sign with '0' and no precision, else spaces before
    // it, or after the digits with '-'.
    [[gnu::always_inline]] void integer(char*& p, unsigned long long v, char sign, unsigned base, bool upper,
                                        const Options& options) const {
        char digits[24];
        char* const last = digits + sizeof digits;
        char* first = last;
        if (base == 16) {
            const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
            for (; v != 0; v >>= 4) *--first = hex[v & 15];
        } else if (v <= UINT32_MAX) {  // a constant divisor of 32 bits: one short multiply a digit
            for (uint32_t w = static_cast<uint32_t>(v); w != 0; w /= 10) *--first = static_cast<char>('0' + w % 10);
        } else {
            for (; v != 0; v /= 10) *--first = static_cast<char>('0' + v % 10);
        }
        if (first == last && options.precision != 0) *--first = '0';
        const int n = static_cast<int>(last - first);
        const int zeros = options.precision > n ? options.precision - n : 0;
        const int body = (sign != '\0') + zeros + n;
        const int pad = options.width > body ? options.width - body : 0;
        const bool zero_pad = options.zero && !options.left && options.precision < 0;
        if (!options.left && !zero_pad) put_repeated(p, ' ', pad);
        if (sign != '\0') put(p, &sign, 1);
        put_repeated(p, '0', zeros + (zero_pad ? pad : 0));
        put(p, first, static_cast<size_t>(n));
        if (options.left) put_repeated(p, ' ', pad);
    }

    // n characters of s, padded with spaces to the width.
    [[gnu::always_inline]] void padded_text(char*& p, const char* s, size_t n, const Options& options) const {
        const int pad = static_cast<size_t>(options.width) > n ? options.width - static_cast<int>(n) : 0;
        if (!options.left) put_repeated(p, ' ', pad);
        put(p, s, n);
        if (options.left) put_repeated(p, ' ', pad);
    }

    char* const out_;
    char* const end_;
    va_list args_;
};

// Formats into `text` (of `size` bytes) as vsnprintf would; a formatting
// error leaves it empty.
inline void format_into(char* text, size_t size, const char* fmt, va_list args) {
    if (PlainFormatter(text, size).format(fmt, args)) return;
    if (std::vsnprintf(text, size, fmt, args) < 0) text[0] = '\0';
}

// Formats into the buffer; a formatting error leaves it empty.
inline void format_text(TextBuffer& out, const char* fmt, va_list args) {
    if (const char* text = text_of_format(fmt, args)) return copy_text(out, text);
    format_into(out.text, sizeof out.text, fmt, args);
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
    format_into(buffer.text, sizeof buffer.text, fmt, args);
    if (utf8) keep_whole_characters(buffer);
    return buffer.text;
}

}  // namespace mxfont

#endif
