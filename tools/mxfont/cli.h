// Small helpers shared by the subcommands: options and messages.
#ifndef MXFONT_TOOLS_CLI_H
#define MXFONT_TOOLS_CLI_H

#include <string>
#include <vector>

namespace mxfont {

// Writes "mxfont: MESSAGE" to stderr and returns the failure exit status.
int fail(const std::string& message);

// The words after the subcommand, split into positional arguments and
// --options (each option takes the next word as its value, unless it is
// listed as a flag).
struct Args {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
    bool help = false;
    std::string error;  // set when the words do not parse

    const std::string* get(const std::string& name) const;
};

Args parse_args(int argc, char** argv, const std::vector<std::string>& with_value,
                const std::vector<std::string>& flags);

// Whether `path` names the file that standard output goes to: a report of
// what was written then stays off it, so that the output can be piped.
bool is_stdout(const std::string& path);

// "WxH" with both parts positive.
bool parse_size(const std::string& text, int& w, int& h);
// A whole number in [lo, hi].
bool parse_int(const std::string& text, int lo, int hi, int& value);

}  // namespace mxfont

#endif
