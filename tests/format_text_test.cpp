#include <gtest/gtest.h>

#include <cstdarg>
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
