// The characters beyond code 127 that `convert --chars` keeps, and code
// point runs as text.
#ifndef MXFONT_TOOLS_CHAR_LIST_H
#define MXFONT_TOOLS_CHAR_LIST_H

#include <cstdint>
#include <string>
#include <vector>

namespace mxfont {

// Reads a comma-separated list: code points (U+00E9), runs (U+00A0-U+017F)
// and named sets (latin1, latin-ext-a, greek, cyrillic, box), or `all`.
// Gives the code points beyond 127 it names, rising, without surrogates;
// codes 0 to 127 are always kept and may be named. False with a message
// for anything else.
bool parse_char_list(const std::string& list, std::vector<uint32_t>& codes, bool& all, std::string& error);

// Rising code points as runs: "U+00A0-U+00FF, U+0131".
std::string runs_text(const std::vector<uint32_t>& codes);

// One code point as U+XXXX (at least four hex digits).
std::string code_point_text(uint32_t code);

// One code point as a command line gives it: U+0416 or 0x416 (hex), 1046
// (two or more decimal digits) or one character in UTF-8 (so "7" is the
// digit seven, code 55). False for anything else, for a value past
// U+10FFFF and for a surrogate (U+D800 to U+DFFF), which is no character.
bool parse_code_point_arg(const std::string& text, uint32_t& code);

// Whether code points first to last (both included) are all characters:
// none past U+10FFFF and no surrogate. False with a message naming what
// the run reaches, for `what` (such as "16x8 cells from U+D7F0").
bool check_code_run(uint64_t first, uint64_t last, const std::string& what, std::string& error);

}  // namespace mxfont

#endif
