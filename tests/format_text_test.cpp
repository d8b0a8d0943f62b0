#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "draw/text_call.h"

namespace {

std::string formatted(const char* fmt, ...) {
    mxfont::TextBuffer buffer;
    va_list args;
    va_start(args, fmt);
    mxfont::format_text(buffer, fmt, args);
    va_end(args);
    return buffer.text;
}

}  // namespace

// The short cuts for a format without conversions and for "%s" give what
// printf gives, cut at 4999 characters like everything else.
TEST(FormatText, ShortCutsGiveWhatPrintfGives) {
    const std::string long_text(6000, 'x'), cut(4999, 'x');
    EXPECT_EQ(formatted("plain text\n"), "plain text\n");
    EXPECT_EQ(formatted(long_text.c_str()), cut);
    EXPECT_EQ(formatted(""), "");
    EXPECT_EQ(formatted("%s", "an argument"), "an argument");
    EXPECT_EQ(formatted("%s", long_text.c_str()), cut);
    EXPECT_EQ(formatted("%s", ""), "");
    EXPECT_EQ(formatted("100%%"), "100%");
    EXPECT_EQ(formatted("%s!", "A"), "A!");
    EXPECT_EQ(formatted("%5s", "A"), "    A");
    EXPECT_EQ(formatted("%d %s", 7, long_text.c_str()), "7 " + cut.substr(2));
}

namespace {

// What the library's own formatter makes of a format in `size` bytes, or
// "<left to vsnprintf>" when it leaves the format to vsnprintf.
std::string plain_formatted(size_t size, const char* fmt, ...) {
    std::string out(size, '\x7f');
    va_list args;
    va_start(args, fmt);
    const bool done = mxfont::PlainFormatter(out.data(), size).format(fmt, args);
    va_end(args);
    return done ? std::string(out.c_str()) : "<left to vsnprintf>";
}

template <class T>
std::string printf_formatted(size_t size, const char* fmt, T value) {
    std::string out(size, '\x7f');
    std::snprintf(out.data(), size, fmt, value);
    return out.c_str();
}

// One conversion with its options, and a value of the type its length asks.
template <class T>
void expect_as_printf(const std::string& conversion, T value, size_t size = 64) {
    const std::string fmt = "<" + conversion + ">";
    EXPECT_EQ(plain_formatted(size, fmt.c_str(), value), printf_formatted(size, fmt.c_str(), value))
        << "format " << fmt << ", " << size << " bytes";
}

}  // namespace

// Every flag, width, precision and length the formatter takes, against
// printf, for values at the ends of their types.
TEST(FormatText, OwnFormatterGivesWhatPrintfGives) {
    const char* flag_sets[] = {"", "-", "+", " ", "0", "-0", "+ ", "0+", "- ", "-+0 "};
    const char* sizes[] = {"", "1", "5", "12", "25"};
    const char* precisions[] = {"", ".", ".0", ".1", ".4", ".20"};
    const long long signed_values[] = {0, 1, -1, 7, 42, -300, 65535, 70000, INT32_MAX, INT32_MIN,
                                       INT64_MAX, INT64_MIN};
    for (const char* flags : flag_sets)
        for (const char* width : sizes)
            for (const char* precision : precisions) {
                const std::string options = std::string("%") + flags + width + precision;
                for (const long long v : signed_values) {
                    for (const char* conv : {"d", "i", "u", "x", "X"}) {
                        expect_as_printf(options + conv, static_cast<int>(v));
                        expect_as_printf(options + "hh" + conv, static_cast<int>(v));
                        expect_as_printf(options + "h" + conv, static_cast<int>(v));
                        expect_as_printf(options + "l" + conv, static_cast<long>(v));
                        expect_as_printf(options + "ll" + conv, v);
                        expect_as_printf(options + "z" + conv, static_cast<size_t>(v));
                    }
                }
                if (std::string(flags).find_first_of("0+ ") != std::string::npos) continue;
                for (const char* text : {"", "a", "Score", "a longer text than most widths"})
                    expect_as_printf(options + "s", text);
                if (precision[0] == '\0')
                    for (const int c : {int{'A'}, int{' '}, 0xE9, 0}) expect_as_printf(options + "c", c);
            }
}

// Text that passes the end is cut where printf cuts it, on every
// conversion and on padding.
TEST(FormatText, OwnFormatterCutsWherePrintfCuts) {
    for (const size_t size : {1, 2, 3, 5, 8}) {
        expect_as_printf("%d", -123456, size);
        expect_as_printf("%8.5x", 0xabc, size);
        expect_as_printf("%-8d", 12, size);
        expect_as_printf("%s", "long enough text", size);
        expect_as_printf("%9s", "ab", size);
        expect_as_printf("%c", 'q', size);
        expect_as_printf("%%%d", 4, size);
    }
}

// What the formatter does not do it leaves to vsnprintf, which then gives
// the text; so do the calls.
TEST(FormatText, OtherFormatsAreLeftToPrintf) {
    EXPECT_EQ(plain_formatted(64, "%f", 1.5), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "%#x", 10), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "%*d", 3, 10), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "%p", nullptr), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "%s", static_cast<const char*>(nullptr)), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "%5000d", 1), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "%ls", L"w"), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "%05%"), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "100%"), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "%1$d", 5), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "%jd", intmax_t{5}), "<left to vsnprintf>");
    EXPECT_EQ(plain_formatted(64, "%d %.2f", 1, 0.25), "<left to vsnprintf>");
    EXPECT_EQ(formatted("%d %.2f", 1, 0.25), "1 0.25");
    EXPECT_EQ(formatted("%#x|%*d|%s", 10, 3, 7, static_cast<const char*>(nullptr)), "0xa|  7|(null)");
    EXPECT_EQ(formatted("%s %4d", "Score", 42), "Score   42");
}
