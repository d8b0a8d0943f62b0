// The UTF-8 decoder: every valid length at its limits, every invalid form,
// and text that ends inside a sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/utf8.h"

namespace {

// The value next_utf8 returns for a malformed part. The tables count these values, so an entry
// fixes how many bytes one replacement covers as well as that there is one.
constexpr uint32_t kBad = mxfont::kBadSequence;

// The code points of a zero-terminated text, and where the reading stopped.
std::vector<uint32_t> decode(const std::string& bytes, size_t* stopped = nullptr) {
    std::vector<uint32_t> out;
    // c_str() puts a zero after the last byte, and that zero is what ends the loop below. The
    // unsigned view keeps bytes from 0x80 up from turning negative.
    const unsigned char* start = reinterpret_cast<const unsigned char*>(bytes.c_str());
    const unsigned char* p = start;
    while (*p != 0) out.push_back(mxfont::next_utf8(p));
    // A distance in bytes, not in code points: "\xC2\x80" gives one code point and stops at 2.
    if (stopped != nullptr) *stopped = static_cast<size_t>(p - start);
    return out;
}

}  // namespace

TEST(Utf8, DecodesEveryFormAndReplacesEachBadPartOnce) {
    struct Case {
        const char* name;
        // Built from a zero-terminated literal, so a case cannot hold a zero byte; the second test
        // builds such texts by hand.
        std::string bytes;
        std::vector<uint32_t> want;
    };
    // A sequence that starts well and is then cut gives one kBad for all its bytes: E4 B8 before
    // 'a' is {kBad, 'a'}. Where the second byte already rules the lead out, each byte gives its
    // own: E0 80 AF is three. Some literals are split, as in "\x80" "b", because a hex escape
    // takes in every hex digit that follows it.
    const std::vector<Case> cases = {
        {"ASCII", "Az~\x7F", {'A', 'z', '~', 0x7F}},
        {"two bytes, first and last", "\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
        {"three bytes, first and last", "\xE0\xA0\x80\xEF\xBF\xBF", {0x800, 0xFFFF}},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
        {"four bytes, first and last", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
        {"mixed scripts", "a\xC3\xA9\xD0\x96\xE4\xB8\xAD\xF0\x9F\x98\x80", {'a', 0xE9, 0x416, 0x4E2D, 0x1F600}},
        {"a lone continuation byte", "a\x80" "b", {'a', kBad, 'b'}},
        {"the last continuation byte", "\xBF", {kBad}},
        {"two continuation bytes", "\x80\xBF", {kBad, kBad}},
        {"overlong two-byte lead C0", "\xC0\xAF", {kBad, kBad}},
        {"overlong two-byte lead C1", "\xC1\xBF", {kBad, kBad}},
        {"overlong three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}},
        {"overlong three bytes, the last", "\xE0\x9F\xBF", {kBad, kBad, kBad}},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}},
        {"the first surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
        {"the last surrogate", "\xED\xBF\xBF", {kBad, kBad, kBad}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
        {"lead F5", "\xF5\x80\x80\x80", {kBad, kBad, kBad, kBad}},
        {"lead FF", "\xFF" "a", {kBad, 'a'}},
        {"lead FE", "\xFE", {kBad}},
        {"two-byte cut by ASCII", "\xC3" "a", {kBad, 'a'}},
        {"three-byte cut after two", "\xE4\xB8" "a", {kBad, 'a'}},
        {"four-byte cut after three", "\xF0\x9F\x98" "a", {kBad, 'a'}},
        {"cut by another lead", "\xE4\xC3\xA9", {kBad, 0xE9}},
        {"a lead byte alone at the end", "a\xC3", {'a', kBad}},
        {"three-byte ending after two", "\xE4\xB8", {kBad}},
        {"four-byte ending after three", "\xF0\x9F\x98", {kBad}},
        {"four-byte ending after one", "\xF4", {kBad}},
        {"lone bytes 0x80 to 0xFF in Latin-1", "caf\xE9 na\xEFve", {'c', 'a', 'f', kBad, ' ', 'n', 'a', kBad, 'v', 'e'}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since the cases share the same two expectations.
        SCOPED_TRACE(c.name);
        size_t stopped = 0;
        EXPECT_EQ(decode(c.bytes, &stopped), c.want);
        EXPECT_EQ(stopped, c.bytes.size());  // at the terminating zero, never past it
    }
}

// A text cut inside a sequence by its terminating zero: the zero is never
// taken as a continuation, and nothing after it is read.
TEST(Utf8, ATerminatingZeroEndsASequence) {
    for (const std::string lead : {"\xC3", "\xE4", "\xE4\xB8", "\xF0", "\xF0\x9F", "\xF0\x9F\x98"}) {
        // The zero is added as a counted string, because appending a literal would stop at it. The
        // bytes behind it are valid continuations, so a decoder that stepped over the zero would
        // find more to read and leave p too far on.
        const std::string bytes = lead + std::string(1, '\0') + "\x80\x80\x80";
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
        EXPECT_EQ(mxfont::next_utf8(p), kBad);
        // The bad part covers the lead bytes and no more: for F0 9F, p moves by two and rests on
        // the zero, where a loop such as decode's ends.
        EXPECT_EQ(p, reinterpret_cast<const unsigned char*>(bytes.data()) + lead.size());
        EXPECT_EQ(*p, 0);
    }
}
