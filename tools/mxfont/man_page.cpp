/*
 * Builds the manual page as roff text, a fixed frame around the entries of command_usages(). The
 * table is walked twice, first for the synopsis lines and then for the command entries, whose
 * details options_of turns into an indented option list. Text from the table goes through roff for
 * escaping, while the literal pieces are written already escaped and must not go through it again.
 */
#include "man_page.h"

#include <sstream>

#include "cli.h"
#include "font/font.h"

namespace mxfont {

namespace {

// Text as roff reads it: backslashes and hyphens escaped, and no line
// starting with a control character.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Each character is escaped once, in a single pass, so the backslash added for a hyphen is
        // not escaped again: "--gap" becomes "\-\-gap".
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // "\&" prints nothing but keeps ".mxf" from being read as a request. Just the first character
    // of `text` is checked, so this covers one line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::string trim(const std::string& s) {
    // Without the test for npos below, substr would throw on an empty or all-blank string.
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// An option line of the usage table: "  --name ARG   what it does", then
// lines indented further that go on with the description. Lines that are
// not indented, after the options, are a paragraph of their own.
void options_of(const char* details, std::ostream& out) {
    std::istringstream lines(details);
    // `any` means an .RS is open and needs its .RE. `paragraph` is never reset, so further
    // unindented lines join the same .IP.
    bool any = false, paragraph = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ' ') {
            if (any) out << ".RE\n";
            if (!paragraph) out << ".IP\n";
            any = false, paragraph = true;
            out << roff(line) << "\n";
        } else if (line.rfind("  -", 0) == 0) {
            // The search starts after the indentation: in "  --gap N   text" the name ends at
            // index 9. Without a double space the whole line is the name, and the description
            // comes from the lines after it.
            const size_t gap = line.find("  ", 2);
            if (!any) out << ".RS\n";
            any = true;
            out << ".TP\n.B " << roff(trim(line.substr(0, gap))) << "\n";
            if (gap != std::string::npos) out << roff(trim(line.substr(gap))) << "\n";
        } else {
            out << roff(trim(line)) << "\n";
        }
    }
    // Closes the list when the text ends with options; an unpaired .RS would indent the next
    // command's entry.
    if (any) out << ".RE\n";
}

}  // namespace

std::string man_page() {
    std::ostringstream out;
    const std::string version = std::to_string(MXFONT_MAJOR_VERSION) + "." + std::to_string(MXFONT_MINOR_VERSION) +
                                "." + std::to_string(MXFONT_PATCHLEVEL);
    // The date field is left empty, so the page depends on the version and the usage table alone.
    out << ".TH MXFONT 1 \"\" \"mxfont " << version << "\" \"User Commands\"\n"
        // No hyphenation and no justification: options stay whole words.
        << ".nh\n.ad l\n"
        << ".SH NAME\nmxfont \\- make, inspect, preview and export .mxf bitmap fonts\n"
        << ".SH SYNOPSIS\n";
    for (const CommandUsage& u : command_usages()) out << ".B mxfont\n" << roff(u.synopsis) << "\n.br\n";
    out << ".B mxfont help\n[COMMAND]\n.br\n.B mxfont \\-\\-version\n"
        << ".SH DESCRIPTION\n"
        << "mxfont makes fonts for the mxfont library (128 glyphs of one cell size, and glyphs of the same size\n"
        << "for any characters beyond them, in the .mxf file format) from\n"
        << "the font files FreeType opens and from pictures, and shows, checks and exports them.\n"
        << "Every command takes \\fB\\-\\-help\\fR; options take their value as \\fB\\-\\-opt value\\fR or\n"
        << "\\fB\\-\\-opt=value\\fR, and \\fB\\-\\-\\fR ends the options.\n"
        << ".SH COMMANDS\n";
    for (const CommandUsage& u : command_usages()) {
        out << ".TP\n.B mxfont " << roff(u.synopsis) << "\n";
        // Split into lines so that roff checks the start of each.
        std::istringstream summary(u.summary);
        for (std::string line; std::getline(summary, line);) out << roff(line) << "\n";
        options_of(u.details, out);
    }
    out << ".TP\n.B mxfont help [COMMAND]\nPrints the list of commands, or what COMMAND \\-\\-help prints.\n"
        << ".SH EXIT STATUS\n"
        << ".TP\n.B 0\nThe command did its job.\n"
        << ".TP\n.B 1\nIt could not; one line on standard error, starting \"mxfont: \", says why.\n"
        << ".TP\n.B 2\nThe command line is wrong; standard error says how.\n";
    return out.str();
}

}  // namespace mxfont
