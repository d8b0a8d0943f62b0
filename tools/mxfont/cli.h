// Small helpers shared by the subcommands: the usage table, options,
// strict parsing of values, messages and exit statuses.
#ifndef MXFONT_TOOLS_CLI_H
#define MXFONT_TOOLS_CLI_H

#include <SDL.h>

#include <string>
#include <vector>

#include "font/font.h"

namespace mxfont {

// One command: its synopsis (after "mxfont "), a line of what it does, and
// the lines of its --help. The main usage, each --help and the README's
// synopsis all come from this one table (a test holds the README to it).
struct CommandUsage {
    const char* synopsis;
    const char* summary;
    const char* details;
};
const std::vector<CommandUsage>& command_usages();
// "usage: mxfont SYNOPSIS\nSUMMARY\nDETAILS" of the command named `name`.
std::string usage_of(const std::string& name);
// The list of commands, one synopsis a line.
std::string main_usage();

constexpr int kFailure = 1;  // the command could not do its job
constexpr int kUsage = 2;    // the command line is wrong

// Writes "mxfont: MESSAGE" to stderr and returns kFailure.
int fail(const std::string& message);
// Writes "mxfont: MESSAGE" to stderr and returns kUsage.
int usage_error(const std::string& message);

// Whether `path` names the file that standard output goes to: a report of
// what was written then stays off it, so that the output can be piped.
bool is_stdout(const std::string& path);

// The words after the subcommand, split into positional arguments and
// --options. An option listed with a value takes it as "--opt value" or
// "--opt=value"; "--" ends the options.
struct Args {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
    bool help = false;
    std::string error;  // set when the words do not parse: a usage error

    const std::string* get(const std::string& name) const;
};

Args parse_args(int argc, char** argv, const std::vector<std::string>& with_value,
                const std::vector<std::string>& flags);

// For a command of INPUT OUTPUT: 0 when the positional words are two paths
// that do not name one file; else a usage error (its message written, its
// status returned): `wrong_count` when they are not two, or that OUTPUT is
// INPUT, through any path or link (saving would destroy the input). An
// OUTPUT of "-" is replaced by /dev/stdout.
int input_and_output(Args& args, const std::string& wrong_count);
// Whether both paths name one regular file, through any path or link.
bool same_regular_file(const std::string& a, const std::string& b);

// A whole number in [lo, hi], in decimal digits only (a leading '-' where
// lo is negative): no spaces, signs or other bases.
bool parse_int(const std::string& text, int lo, int hi, int& value);
// "WxH", each a whole number from 1 to hi.
bool parse_size(const std::string& text, int hi, int& w, int& h);
// "RRGGBB", exactly six hex digits.
bool parse_color(const std::string& text, Uint8& r, Uint8& g, Uint8& b);
// A glyph: one character (code 0..127), or its code as 0x00 to 0x7F.
bool parse_glyph(const std::string& text, int& code);

// A font read from an .mxf file, released with the holder.
struct FontHolder {
    SDL_Font font;
    FontHolder() { SDL_zero(&font); }
    ~FontHolder() { SDL_free_font(&font); }
    FontHolder(const FontHolder&) = delete;
    FontHolder& operator=(const FontHolder&) = delete;
    // Reads the file; false with SDL's message on failure. A file whose
    // metrics block is refused still reads: `refused` then holds why, and
    // one line on stderr says it.
    bool read(const std::string& path, std::string& error);
    std::string refused;
};

}  // namespace mxfont

#endif
