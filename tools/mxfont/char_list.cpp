/*
 * Turns command-line text into code points and code points back into text. parse_char_list reads a
 * whole list in two passes, first gathering runs and then expanding them into a sorted list
 * without duplicates, which is the form runs_text needs to join neighbours. parse_code_point_arg
 * reads a single code point and accepts more spellings than the list does. Parsers and checks
 * report failure by returning false, and the caller must then not use the results.
 */
#include "char_list.h"

#include <algorithm>
#include <cstdio>

#include "draw/utf8.h"

namespace mxfont {

namespace {

constexpr uint64_t kMaxCodePoint = 0x10FFFF;

// Both ends belong to the set.
struct NamedSet {
    const char* name;
    uint32_t first, last;
};

// The Unicode blocks by their usual names; latin1 is its printable upper half.
constexpr NamedSet kSets[] = {
    {"latin1", 0xA0, 0xFF},      {"latin-ext-a", 0x100, 0x17F}, {"greek", 0x370, 0x3FF},
    {"cyrillic", 0x400, 0x4FF},  {"box", 0x2500, 0x257F},
};

// Takes one to six hex digits after "U+", so the value stays within 0xFFFFFF and cannot overflow
// before the range test. Surrogates pass here, since a run may span them; parse_char_list leaves
// them out when it expands the runs. `code` is written only on success.
bool parse_code_point(const std::string& text, uint32_t& code) {
    if (text.size() < 3 || text.size() > 8 || (text[0] != 'U' && text[0] != 'u') || text[1] != '+') return false;
    uint32_t value = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    if (value > 0x10FFFF) return false;
    code = value;
    return true;
}

}  // namespace

bool parse_code_point_arg(const std::string& text, uint32_t& code) {
    uint64_t value = 0;
    // Reads the rest of the text from `from` on. At most eight digits are taken, so even FFFFFFFF
    // fits easily in `value`, and no digits at all is a failure.
    auto digits = [&](size_t from, int base) {
        if (from == text.size() || text.size() - from > 8) return false;
        for (size_t i = from; i < text.size(); ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'                ? c - '0'
                              : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                   : -1;
            if (digit < 0) return false;
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        }
        return true;
    };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
    // Empty text has no character to decode, so it is marked bad without calling the decoder.
    const uint32_t first = text.empty() ? kBadSequence : next_utf8(p);
    bool ok;
    // The single-character reading comes first and counts only if it uses up the whole text. "7"
    // is used up and gives 55; "1046" leaves p after the '1', so it falls through to the decimal
    // branch and gives 1046.
    if (first != kBadSequence && first != 0 && p == reinterpret_cast<const unsigned char*>(text.c_str()) + text.size())
        ok = true, value = first;  // one character
    else if (text.size() > 2 && (text[0] == 'U' || text[0] == 'u') && text[1] == '+')
        ok = digits(2, 16);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        ok = digits(2, 16);
    else
        ok = digits(0, 10);
    if (!ok || value > kMaxCodePoint || (value >= 0xD800 && value <= 0xDFFF)) return false;
    code = static_cast<uint32_t>(value);
    return true;
}

bool check_code_run(uint64_t first, uint64_t last, const std::string& what, std::string& error) {
    if (last > kMaxCodePoint) {
        error = what + " go past U+10FFFF, the last code point";
        return false;
    }
    // Two runs overlap when each starts no later than the other ends, so a run that merely crosses
    // the surrogates is caught too: 128 cells from U+D7F0 end at U+D86F and are refused.
    if (first <= 0xDFFF && last >= 0xD800) {
        error = what + " reach the surrogates U+D800 to U+DFFF, which are not characters";
        return false;
    }
    return true;
}

std::string code_point_text(uint32_t code) {
    char text[16];
    // Pads to four digits but does not cut longer codes: 0xE9 gives U+00E9 and 0x1F600 gives
    // U+1F600. Eight digits, the prefix and the zero need 11 of the 16 bytes.
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

bool parse_char_list(const std::string& list, std::vector<uint32_t>& codes, bool& all, std::string& error) {
    codes.clear();
    all = false;
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    size_t start = 0;
    // The test is <= so that an empty list, or the end after a trailing comma, still yields an
    // empty item, which is then refused. "greek" sets start to 6, past its size of 5, and ends the
    // loop.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        // The remaining items are still read, so "all,bogus" fails, and codes named beside `all`
        // are still collected.
        if (item == "all") {
            all = true;
            continue;
        }
        // Sets are looked up before the split at a dash, because "latin-ext-a" has dashes of its
        // own.
        const NamedSet* set = std::find_if(std::begin(kSets), std::end(kSets), [&](const NamedSet& s) { return item == s.name; });
        if (set != std::end(kSets)) {
            runs.push_back({set->first, set->last});
            continue;
        }
        const size_t dash = item.find('-');
        uint32_t first = 0, last = 0;
        // Without a dash, the single code point becomes a run of one by copying first to last.
        const bool ok = dash == std::string::npos
                            ? parse_code_point(item, first) && (last = first, true)
                            : parse_code_point(item.substr(0, dash), first) && parse_code_point(item.substr(dash + 1), last);
        if (!ok || first > last) {
            error = "--chars takes code points (U+00E9), runs (U+00A0-U+017F), latin1, latin-ext-a, greek, cyrillic, "
                    "box or all, separated by commas, not '" + item + "'";
            return false;
        }
        runs.push_back({first, last});
    }
    // Expansion waits until every item has parsed, so a refused list leaves codes empty. Runs are
    // clipped at 128: U+0041-U+00A1 gives 0x80 to 0xA1.
    for (const auto& run : runs)
        for (uint64_t c = std::max<uint32_t>(run.first, 128); c <= run.second; ++c)
            if (c < 0xD800 || c > 0xDFFF) codes.push_back(static_cast<uint32_t>(c));
    // Items may overlap, as in "latin1,U+00E9". Sorting must come first, because std::unique drops
    // only equal neighbours.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return true;
}

// Extends each run while the next code is exactly one higher, so {0xA0, 0xA1, 0x131} gives
// "U+00A0-U+00A1, U+0131". An unsorted list or a duplicate would split a run; an empty list gives
// empty text.
std::string runs_text(const std::vector<uint32_t>& codes) {
    std::string text;
    for (size_t i = 0; i < codes.size();) {
        size_t j = i;
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
        text += (text.empty() ? "" : ", ") + code_point_text(codes[i]) + (j > i ? "-" + code_point_text(codes[j]) : "");
        i = j + 1;
    }
    return text;
}

}  // namespace mxfont
