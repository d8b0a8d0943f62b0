/*
 * Gives the subcommands their shared ground: help texts, the splitting of a command line, strict
 * readers for option values, checks on file paths, and the reading of a font. parse_args splits
 * the words into Args; the option strings it stores can then go to parse_int, parse_size and the
 * other readers, while input_and_output checks the positional words. The readers only return false
 * on bad text and leave the message to the caller. fail and usage_error both write a message and
 * return the exit status to pass on.
 */
#include "cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace mxfont {

const std::vector<CommandUsage>& command_usages() {
    // Built on the first call and kept until the program ends, so the reference and the strings
    // stay valid. Each synopsis must begin with the command's name, because usage_of finds an
    // entry by it. Details end with a newline and summaries do not, since usage_of puts one after
    // the summary and none after the details.
    static const std::vector<CommandUsage> usages = {
        {"convert FONTFILE OUT.mxf [--face N] [--cell WxH] [--size PX] [--baseline ROW] [--clip] [--chars LIST]",
         "Renders codes 32 to 126 of a font FreeType opens (TrueType, OpenType, Type 1, BDF, PCF, FON, FNT)\n"
         "into an .mxf font; codes 0 to 31 and 127 are blank. With --chars, characters beyond 127 too.",
         "  --face N        the face of a collection or of a file of several sizes (default 0)\n"
         "  --cell WxH      glyph cell size, at most 250x250 (default: from the glyphs)\n"
         "  --size PX       pixel size; bitmap fonts take the strike nearest in pixel size\n"
         "                  (default: the largest that fits --cell whole, else 16)\n"
         "  --baseline ROW  the last cell row above the baseline (default: from the glyphs)\n"
         "  --clip          at an explicit --size, cut ink that does not fit the cell instead of failing\n"
         "  --chars LIST    characters beyond 127 to keep, in the same cells: code points (U+00E9), runs\n"
         "                  (U+00A0-U+017F) and sets (latin1, latin-ext-a, greek, cyrillic, box), separated\n"
         "                  by commas, or all (every one the face maps); those the face lacks are named.\n"
         "                  The face needs a Unicode charmap. A cell from the glyphs holds them all\n"},
        {"faces FONTFILE", "Lists each face of a font file: name, whether it scales, its strikes' pixel sizes\n"
                           "and the charmap that convert reads.",
         ""},
        {"info FONT.mxf [--glyph C]",
         "Prints the font's header, file size, metrics, the runs of characters beyond 127 it holds and,\n"
         "for each code that draws anything, its ink box.",
         "  --glyph C   print one glyph as text art: C is one character, or a code point as U+0416,\n"
         "              0x416 or 1046 (two or more digits), beyond 127 too\n"},
        {"render FONT.mxf OUT.png --text TEXT [--glyph-size WxH] [--bpp 8|16|24|32] [--color RRGGBB] "
         "[--replacement glyph|none|box] [--layout cells|face] [--align left|center|right] [--width PX] [--wrap] "
         "[--letter-spacing PX] [--tab PX] "
         "[--background RRGGBB] [--bold] [--italic] [--underline] [--strikethrough] [--monospaced]",
         "Draws TEXT, in UTF-8 (newlines start new lines), with SDL_PrintStringUTF8, or with\n"
         "SDL_PrintStringUTF8Sized at --glyph-size, on a black surface just big enough for it, and writes\n"
         "it as a PNG; with --layout face, with SDL_PrintLayoutString and the style the options make, on a\n"
         "surface that holds the text's advance box and every pixel it draws (OUT.png - writes it to\n"
         "standard output). Characters the font lacks are drawn as its replacement, and counted.",
         "  --glyph-size WxH      glyphs scaled to W x H pixels (default: the font's own size)\n"
         "  --bpp 8|16|24|32      the surface's bits per pixel (default 32)\n"
         "  --color RRGGBB        the text's colour, six hex digits (default FFFFFF, white)\n"
         "  --replacement glyph|none|box  what a character the font lacks draws as: glyph, the font's\n"
         "                        glyph for U+FFFD, else a box (the default); none, nothing (the pen\n"
         "                        stays); box, the box whatever the font holds\n"
         "  --layout cells|face   cells: each glyph moves the pen by its rightmost drawn column (the\n"
         "                        default); face: by the font's metrics, with the choices below\n"
         "  --align left|center|right  lines inside --width, or inside the widest line\n"
         "  --width PX            the width that alignment and wrapping use, 1 to 100000\n"
         "  --wrap                lines broken at spaces to fit --width\n"
         "  --letter-spacing PX   pixels after every glyph, -1000 to 1000, not scaled\n"
         "  --tab PX              tab stops every PX pixels, 1 to 100000 (default: 8 spaces)\n"
         "  --background RRGGBB   each line's advance box filled with this colour first\n"
         "  --bold, --italic, --underline, --strikethrough  the styles, any together\n"
         "  --monospaced          a font without metrics: every glyph moves the pen by the cell width\n"},
        {"sheet FONT.mxf OUT.png [--page CODE|all] [--bpp 8|16|24|32] [--color RRGGBB]",
         "Draws all 128 glyphs in a 16 x 8 grid, each labelled with its code in hex; import reads it back\n"
         "(OUT.png - writes it to standard output). With --page, a page of 256 code points from a multiple\n"
         "of 256, in a 16 x 16 grid under a heading of its first and last code point (U+0400-U+04FF), each\n"
         "cell of a code the font holds labelled with the last two hex digits of its code (a code it lacks:\n"
         "no label, no glyph); import reads it back too.",
         "  --page CODE|all   the page holding CODE, a code point (U+0416, 0x416, 1046) or one character\n"
         "                    (U+0416: the page U+0400-U+04FF); all: every page that holds a glyph of the\n"
         "                    font, each to OUT-XXXX.png, XXXX the hex digits of the page's first code\n"
         "                    point (OUT-0000.png, OUT-0400.png, ...). A page without glyphs is refused\n"
         "  --bpp N           the surface's bits per pixel, 8, 16, 24 or 32 (default 32)\n"
         "  --color RRGGBB    the glyphs' colour, six hex digits (default FFFFFF, white)\n"},
        {"import SHEET.png OUT.mxf --cell WxH [--grid COLSxROWS] [--first CODE] [--advance N | --monospaced | "
         "--gap N] [--space N]",
         "Reads a font drawn as a picture: a grid of cells, lit where a pixel differs from the\n"
         "background (the picture's commonest colour), or a sheet written by mxfont sheet (a page's\n"
         "sheet from the code point its heading names). Cells of codes 0 to 127 are the font's 128\n"
         "glyphs; those beyond, when they have ink (or, on a page's sheet, a label), its glyphs beyond\n"
         "127. With a spacing option the font carries metrics, for laying text out by them.",
         "  --cell WxH         the size of a cell\n"
         "  --grid COLSxROWS   cells across and down (default 16x8 from code 0, or 16x6 from code 32\n"
         "                     when the picture is 6 cells high)\n"
         "  --first CODE       the code point of the top-left cell, U+0000 to U+10FFFF: U+0416, 0x416,\n"
         "                     1046 (two digits or more) or one character (a page's sheet: its first,\n"
         "                     a multiple of 256); the cells must not reach past U+10FFFF, nor the\n"
         "                     surrogates U+D800 to U+DFFF\n"
         "  --advance N        every glyph moves the pen by N pixels, its cell's column 0 at the pen\n"
         "                     (a monospaced font)\n"
         "  --monospaced       the same, with N the cell width\n"
         "  --gap N            each glyph starts its ink at the pen and moves it by its ink's width\n"
         "                     and N (default 1 where only --space is given)\n"
         "  --space N          a glyph without ink (the space) moves the pen by N (default: the\n"
         "                     fixed advance, else a third of the cell width)\n"
         "Cells are taken as drawn, and SDL_PrintText moves the pen to a glyph's last ink column,\n"
         "where the next glyph's column 0 lands: a glyph with ink in column 0 touches the one before.\n"
         "So import warns of such glyphs; leave column 0 of each cell blank, as mxfont convert does.\n"},
        {"export FONT.mxf OUT.cpp|OUT.c --name NAME",
         "Writes a source defining the font's cells (a bit per cell where every drawn cell holds one\n"
         "value), its metrics if it has them, and `void NAME(SDL_Font* font)`, which fills a font with\n"
         "them: C++ for OUT.cpp; C99 for OUT.c, with OUT.h beside it declaring NAME (C linkage, for\n"
         "C and C++ programs alike).",
         "  --name NAME   the function's name, a C or C++ identifier\n"},
    };
    return usages;
}

std::string usage_of(const std::string& name) {
    for (const CommandUsage& u : command_usages()) {
        const std::string synopsis = u.synopsis;
        // The space after the name makes the match cover a whole word: "info" finds "info FONT.mxf
        // ...", but "inf" finds nothing. The second test is for a synopsis that is the bare name,
        // with no arguments. A name that matches no entry ends in the empty string below.
        if (synopsis.compare(0, name.size() + 1, name + " ") == 0 || synopsis == name)
            return "usage: mxfont " + synopsis + "\n" + u.summary + "\n" + u.details;
    }
    return "";
}

std::string main_usage() {
    std::string text =
        "usage: mxfont COMMAND [ARGS] (each command takes --help; mxfont help COMMAND says the same), or mxfont --version\n";
    // Takes the synopses alone, in table order, so a command added to the table is listed here
    // without further work.
    for (const CommandUsage& u : command_usages()) text += std::string("  mxfont ") + u.synopsis + "\n";
    return text;
}

// The message is passed as an argument to the format, not as the format itself, so a percent sign
// in a file name prints as it stands. The newline is added here, so messages come without one.
int fail(const std::string& message) {
    std::fprintf(stderr, "mxfont: %s\n", message.c_str());
    return kFailure;
}

// Differs from fail only in the status, which lets a script tell a wrong command line (2) from a
// job that failed (1).
int usage_error(const std::string& message) {
    std::fprintf(stderr, "mxfont: %s\n", message.c_str());
    return kUsage;
}

// Compares device and inode numbers, which stat gives after following symbolic links, so two
// spellings or a hard link to one file count as the same. If either path cannot be examined, as
// with an output that does not exist yet, the answer is false. Checking the type of one is enough,
// since by then both are known to be the same file.
bool same_regular_file(const std::string& a, const std::string& b) {
    struct stat in, out;
    // Devices and pipes (/dev/stdin and /dev/stdout may be one terminal)
    // are streams, not files to destroy.
    return stat(a.c_str(), &in) == 0 && stat(b.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
           in.st_ino == out.st_ino && S_ISREG(in.st_mode);
}

int input_and_output(Args& args, const std::string& wrong_count) {
    // The count comes first because the lines below index both words. This is also what gives
    // wrong_count its single use.
    if (args.positional.size() != 2) return usage_error(wrong_count);
    // "-" is standard output, as for most commands that write files.
    if (args.positional[1] == "-") args.positional[1] = "/dev/stdout";
    // References to the words in args, so the caller later sees the same replaced output path that
    // is checked here.
    const std::string &input = args.positional[0], &output = args.positional[1];
    // Has to happen before the output is opened for writing, which would empty the input. The
    // message gives both paths because they may look quite different and still lead to one file.
    if (same_regular_file(input, output))
        return usage_error("the output '" + output + "' is the input '" + input + "'; choose another output file");
    // Zero means the command can go on; any other value is the exit status to return.
    return 0;
}

// Compares the open descriptor itself with the path, so it works however standard output was
// redirected. Unlike same_regular_file it does not ask for a regular file: a terminal or pipe
// counts as well. False if either cannot be examined.
bool is_stdout(const std::string& path) {
    struct stat out, file;
    return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &file) == 0 && out.st_dev == file.st_dev &&
           out.st_ino == file.st_ino;
}

const std::string* Args::get(const std::string& name) const {
    // The first match wins, so "--size 8 --size 12" gives 8. A flag is stored with an empty value,
    // so a caller must test the pointer against null, not the text for emptiness. The pointer
    // leads into `options` and is good only while that vector is unchanged.
    for (const auto& o : options)
        if (o.first == name) return &o.second;
    return nullptr;
}

// Walks the words once and sorts each into positional, options or help. It stops at the first
// error with what was gathered so far, so `error` must be looked at before the rest is used. Names
// in both lists are given with their leading dashes, as they are compared with the word as typed.
Args parse_args(int argc, char** argv, const std::vector<std::string>& with_value,
                const std::vector<std::string>& flags) {
    Args args;
    auto listed = [](const std::vector<std::string>& list, const std::string& w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    bool options_done = false;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        // A lone "-" is shorter than two characters and so is positional, which is how it reaches
        // input_and_output as standard output. After "--" everything is positional, even words
        // that start with a dash, so a file named "-x" can be given.
        if (options_done || word.size() < 2 || word[0] != '-') {
            args.positional.push_back(word);
            continue;
        }
        // The first "--" is dropped; a second one is positional, because the test above then
        // catches it.
        if (word == "--") {
            options_done = true;
            continue;
        }
        // Reading goes on after a request for help, so a later bad word can still set `error`
        // beside `help`.
        if (word == "--help" || word == "-h") {
            args.help = true;
            continue;
        }
        const size_t equals = word.find('=');
        // The split is at the first equals sign, so "--text=a=b" gives the value "a=b". Without
        // one, substr takes the whole word as the name.
        const std::string name = word.substr(0, equals);
        // Flags are tried before options with a value, so a name in both lists would act as a
        // flag.
        if (listed(flags, name) && equals == std::string::npos) {
            args.options.emplace_back(name, "");
        } else if (listed(flags, name)) {
            args.error = name + " takes no value";
            return args;
        } else if (listed(with_value, name)) {
            if (equals != std::string::npos) {
                // An equals sign with nothing after it gives an empty value and not an error,
                // which leaves it to the reader of the value to accept or refuse it.
                args.options.emplace_back(name, word.substr(equals + 1));
            } else if (i + 1 < argc) {
                // The next word is taken whatever it looks like, and ++i keeps the loop from
                // reading it again. That lets "--letter-spacing -5" work, but it also means
                // "--text --bold" draws on "--bold" as the text.
                args.options.emplace_back(name, argv[++i]);
            } else {
                args.error = name + " needs a value";
                return args;
            }
        } else {
            args.error = "unknown option " + name;
            return args;
        }
    }
    return args;
}

// Reads the digits into a wider type, applies the sign and then tests the range. "-1000" with lo
// at -1000 skips the sign, builds 1000, negates it and passes. `value` is written only on success,
// so a default set beforehand survives a refusal.
bool parse_int(const std::string& text, int lo, int hi, int& value) {
    size_t i = 0;
    // A minus sign is stepped over only where the range has negative numbers; elsewhere it reaches
    // the digit test and fails there.
    const bool negative = lo < 0 && !text.empty() && text[0] == '-';
    if (negative) i = 1;
    // Refuses empty text and a bare "-". The limit of nine digits keeps the value at 999999999 or
    // below, which fits an int; leading zeros count towards it.
    if (i == text.size() || text.size() - i > 9) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        // The cast matters because isdigit is undefined for negative values, which bytes from 0x80
        // up can be in a plain char.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    value = static_cast<int>(v);
    return true;
}

bool parse_size(const std::string& text, int hi, int& w, int& h) {
    const size_t x = text.find('x');
    // Splits at the first lower-case x, so "16x8x2" leaves "8x2" for the height and fails on the
    // digit test. The width is read first: with "16xq", w is already set to 16 when false comes
    // back, so neither should be used after a failure.
    return x != std::string::npos && parse_int(text.substr(0, x), 1, hi, w) && parse_int(text.substr(x + 1), 1, hi, h);
}

// Six digits make 24 bits, which an unsigned long holds. The length is tested first, so a leading
// '#' or a short form of three digits is refused, and the three outputs change only on success.
bool parse_color(const std::string& text, Uint8& r, Uint8& g, Uint8& b) {
    if (text.size() != 6) return false;
    unsigned long v = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        v = v * 16 + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                             : std::tolower(c) - 'a' + 10);
    }
    // Each cast keeps the lowest eight bits. For FF8000, v >> 16 is FF, v >> 8 is FF80 and is cut
    // to 80, and v itself is cut to 00.
    r = static_cast<Uint8>(v >> 16), g = static_cast<Uint8>(v >> 8), b = static_cast<Uint8>(v);
    return true;
}

bool parse_glyph(const std::string& text, int& code) {
    // A single character stands for itself, digits included: "7" is code 55, not 7. A byte from
    // 128 up is no glyph here and fails the length test that follows.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 128) {
        code = static_cast<unsigned char>(text[0]);
        return true;
    }
    // Three or four characters leave room for one or two hex digits, so "0x7" is code 7 and "0x37"
    // is 55.
    if (text.size() < 3 || text.size() > 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    int v = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(c)) return false;
        v = v * 16 + (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    // Two hex digits reach 255, but this form covers only the 128 base glyphs, so 0x80 and above
    // are refused.
    if (v > 127) return false;
    code = v;
    return true;
}

bool FontHolder::read(const std::string& path, std::string& error) {
    // SDL keeps its last message until it is cleared or replaced, and success does not reset it.
    // Without this, an old message from an unrelated call would be taken below for a refused
    // metrics block.
    SDL_ClearError();
    // A holder may be read into again, and the reason from an earlier file must not remain.
    refused.clear();
    if (SDL_read_font(&font, path.c_str())) {
        // The reader speaks on success only of a refused metrics block.
        refused = SDL_GetError();
        // Only a warning: the font is usable, so true is still returned. It goes to stderr to stay
        // out of any output written to stdout.
        if (!refused.empty()) std::fprintf(stderr, "mxfont: %s; the font is read without metrics\n", refused.c_str());
        return true;
    }
    // Copied at once into the caller's string, as a later SDL call may replace the message.
    error = SDL_GetError();
    return false;
}

}  // namespace mxfont
