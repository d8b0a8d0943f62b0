// mxfont export FONT.mxf OUT.cpp|OUT.c --name NAME
//
// Writes a source that defines the font's cells (and metrics and glyphs
// beyond code 127, when it has them) and a function `void NAME(SDL_Font* font)` that fills a font with
// them, so a program can carry a font without a file: C++ for OUT.cpp (or
// any other name), C99 for OUT.c, with OUT.h beside it declaring NAME with
// C linkage. Where every drawn cell holds one value (as
// in every converted font), the cells are kept as one bit each; otherwise
// every cell's value is kept.
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "font/font.h"
#include "font/save_file.h"

namespace mxfont {

namespace {

// A name the generated source can define: an identifier that is no keyword
// of C or C++ and none of the source's own tables.
bool identifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    static const char* const taken[] = {
        "kCells", "kMetrics", "kCharCodes", "kCharBits", "kCharMetrics", "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool",
        "break", "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const",
        "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield",
        "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export",
        "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace",
        "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
        "register", "reinterpret_cast", "requires", "restrict", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
        "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
        "wchar_t", "while", "xor", "xor_eq", "_Bool", "_Complex", "_Imaginary", "main"};
    for (const char* t : taken)
        if (s == t) return false;
    return true;
}

// A cell value as a C++ literal: INT32_MIN has no literal of its own.
std::string literal(int32_t v) { return v == INT32_MIN ? "(-2147483647 - 1)" : std::to_string(v); }

// Appends the values as source lines of `per_line` values each.
template <class Value, class Format>
void append_table(std::string& out, const std::vector<Value>& values, size_t per_line, Format&& format) {
    for (size_t i = 0; i < values.size(); ++i) {
        out += i % per_line == 0 ? "    " : " ";
        out += format(values[i]);
        out += ",";
        if (i % per_line == per_line - 1 || i + 1 == values.size()) out += "\n";
    }
}

// The languages a source is written in: C++ (as the built-in font), or
// C99 with a header of its own.
struct Language {
    bool c99 = false;
    std::string header;  // the header's file name, included by a C source
};

// A name as a C string literal: quotes, backslashes and bytes other than
// printable ASCII escaped (octal, always three digits).
std::string string_literal(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // '?' too: "??/" and its kind are trigraphs in strict C99.
        if (c == '"' || c == '\\' || c == '?') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The metrics as an initialiser of SDL_FontMetrics, C and C++ alike.
std::string metrics_table(const SDL_FontMetrics& m, const char* storage) {
    std::string out = "// The face's spacing (SDL_FontMetrics): ascent, descent, line skip, baseline, monospaced,\n"
                      "// name, and each glyph's advance and left.\n";
    out += std::string(storage) + "const SDL_FontMetrics kMetrics = {\n    " + std::to_string(m.ascent) + ", " +
           std::to_string(m.descent) + ", " + std::to_string(m.line_skip) + ", " + std::to_string(m.baseline) + ", " +
           std::to_string(m.monospaced) + ",\n    " + string_literal(m.name) + ",\n    {\n";
    std::vector<std::string> glyphs;
    for (const SDL_GlyphMetrics& g : m.glyphs)
        glyphs.push_back("{" + std::to_string(g.advance) + ", " + std::to_string(g.left) + "}");
    std::string rows;
    append_table(rows, glyphs, 8, [](const std::string& g) { return g; });
    for (size_t at = 0; at < rows.size();) {  // one level deeper
        const size_t end = rows.find('\n', at);
        out += "    " + rows.substr(at, end + 1 - at);
        at = end + 1;
    }
    return out + "    },\n};\n\n";
}

// The glyphs beyond code 127 as tables for SDL_set_font_chars: code
// points, rows of bits, and each glyph's metrics.
std::string chars_tables(const SDL_Font& font, const char* storage) {
    std::vector<SDL_CharRange> runs(SDL_get_font_char_ranges(&font, nullptr, 0));
    SDL_get_font_char_ranges(&font, runs.data(), runs.size());
    const size_t glyph = (static_cast<size_t>(font.width) + 7) / 8 * static_cast<size_t>(font.height);
    std::vector<uint32_t> codes;
    std::vector<unsigned> bytes;
    std::vector<std::string> metrics;
    std::vector<unsigned char> one(glyph);
    for (const SDL_CharRange& run : runs)
        for (uint32_t code = run.first; code >= run.first && code <= run.last; ++code) {
            SDL_GlyphMetrics m;
            SDL_get_font_char(&font, code, one.data(), &m);
            codes.push_back(code);
            bytes.insert(bytes.end(), one.begin(), one.end());
            metrics.push_back("{" + std::to_string(m.advance) + ", " + std::to_string(m.left) + "}");
        }
    std::string out = "// The glyphs beyond code 127 (SDL_set_font_chars): their code points, their rows of\n"
                      "// bits and their metrics.\n";
    out += std::string(storage) + "const uint32_t kCharCodes[] = {\n";
    append_table(out, codes, 8, [](uint32_t c) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04x", static_cast<unsigned>(c));
        return std::string(hex);
    });
    out += "};\n" + std::string(storage) + "const unsigned char kCharBits[] = {\n";
    append_table(out, bytes, 16, [](unsigned b) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", b);
        return std::string(hex);
    });
    if (bytes.empty()) out += "    0,\n";
    out += "};\n" + std::string(storage) + "const SDL_GlyphMetrics kCharMetrics[] = {\n";
    append_table(out, metrics, 8, [](const std::string& m) { return m; });
    return out + "};\n\n";
}

std::string source_for(const SDL_Font& font, const std::string& name, const Language& language) {
    const int w = font.width, h = font.height;
    const bool c = language.c99;
    const char* storage = c ? "static " : "";
    std::set<int32_t> inks;
    for (int32_t** glyph : font.glyphs)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (glyph[x][y] != font.blank) inks.insert(glyph[x][y]);
    const bool bits = inks.size() <= 1;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::string out = "// Generated by `mxfont export --name " + name + "`: a font of 128 glyphs of " + size +
                      " cells.\n// Remake it with the tool rather than editing it.\n";
    out += c ? "#include \"" + language.header + "\"\n\n" : "#include \"font/font.h\"\n\nnamespace {\n\n";
    if (bits) {
        std::vector<unsigned> bytes((128 * static_cast<size_t>(w) * h + 7) / 8);
        size_t k = 0;
        for (int32_t** glyph : font.glyphs)
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y, ++k)
                    if (glyph[x][y] != font.blank) bytes[k / 8] |= 1u << (k % 8);
        out += "// Bit (c * " + std::to_string(w * h) + " + x * " + std::to_string(h) +
               " + y) is set where cell (x, y) of glyph c is drawn, low bit first.\n" + storage +
               "const unsigned char kCells[] = {\n";
        append_table(out, bytes, 16, [](unsigned b) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", b);
            return std::string(hex);
        });
    } else {
        std::vector<int32_t> cells;
        for (int32_t** glyph : font.glyphs)
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) cells.push_back(glyph[x][y]);
        out += "// Cell (x, y) of glyph c is kCells[c * " + std::to_string(w * h) + " + x * " + std::to_string(h) +
               " + y].\n" + storage + "const int32_t kCells[] = {\n";
        append_table(out, cells, 8, literal);
    }
    if (w * h == 0) out += "    0,\n";
    out += "};\n\n";
    if (font.metrics != nullptr) out += metrics_table(*font.metrics, storage);
    if (font.chars != nullptr) out += chars_tables(font, storage);
    if (!c) out += "}  // namespace\n\n";
    out += "void " + name + "(SDL_Font* font) {\n";
    out += std::string("    if (font == ") + (c ? "NULL" : "nullptr") + ") {\n        SDL_SetError(\"" + name +
           ": no font\");\n        return;\n    }\n";
    // Every cell starts blank; SDL_init_font sets blank to 0, so it is set after.
    out += "    SDL_init_font(font, " + std::to_string(w) + ", " + std::to_string(h) + ", " + literal(font.blank) + ");\n";
    out += std::string("    if (font->glyphs[0] == ") + (c ? "NULL" : "nullptr") +
           ") return;  // out of memory: empty, and SDL's error says so\n";
    out += "    font->blank = " + literal(font.blank) + ";\n";
    out += "    for (int c = 0, k = 0; c < 128; ++c)\n"
           "        for (int x = 0; x < " + std::to_string(w) + "; ++x)\n"
           "            for (int y = 0; y < " + std::to_string(h) + "; ++y, ++k)\n";
    if (bits) {
        const std::string ink = inks.empty() ? "0" : literal(*inks.begin());
        out += "                if (kCells[k / 8] >> (k % 8) & 1) font->glyphs[c][x][y] = " + ink + ";\n";
    } else {
        out += "                font->glyphs[c][x][y] = kCells[k];\n";
    }
    // Out of memory leaves the font empty, as for the glyphs, SDL_GetError
    // saying so.
    std::string extras;
    if (font.metrics != nullptr) extras = "!SDL_set_font_metrics(font, &kMetrics)";
    if (font.chars != nullptr)
        extras += (extras.empty() ? "" : " ||\n        ") + std::string("!SDL_set_font_chars(font, ") +
                  std::to_string(SDL_font_char_count(&font)) + ", kCharCodes, kCharBits, kCharMetrics)";
    if (!extras.empty()) out += "    if (" + extras + ") SDL_free_font(font);\n";
    out += "}\n";
    return out;
}

// The header of a C source: the one declaration, with C linkage in C++.
std::string header_for(const SDL_Font& font, const std::string& name) {
    std::string guard = "MXFONT_EXPORTED_";
    for (char ch : name) guard += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    guard += "_H";
    return "// Generated by `mxfont export --name " + name + "`: a font of 128 glyphs of " +
           std::to_string(font.width) + "x" + std::to_string(font.height) +
           " cells.\n// Remake it with the tool rather than editing it.\n"
           "#ifndef " + guard + "\n#define " + guard + "\n\n#include \"font/font.h\"\n\n"
           "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n"
           "// Releases what the font held and gives it this font" +
           (font.metrics != nullptr ? std::string(" and its metrics") : std::string()) +
           (font.chars != nullptr ? std::string(" and its glyphs beyond code 127") : std::string()) +
           "; a NULL font sets SDL's error.\nvoid " + name + "(SDL_Font* font);\n\n"
           "#ifdef __cplusplus\n}\n#endif\n\n#endif\n";
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Saves one output file, saying what was written unless it is standard output.
bool save_text(const std::string& path, const std::string& text, const std::string& what, std::string& error) {
    SaveFile out(path.c_str());
    if (!out.write(text.data(), text.size()) || !out.commit()) {
        error = out.error();
        return false;
    }
    if (!is_stdout(path)) std::printf("%s: %s, %zu bytes\n", path.c_str(), what.c_str(), text.size());
    return true;
}

}  // namespace

int export_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {"--name"}, {});
    if (args.help) return std::fputs(usage_of("export").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    if (const int status = input_and_output(args, "export takes a font file and an output file (see --help)"))
        return status;
    const std::string& output = args.positional[1];
    Language language;
    language.c99 = ends_with(output, ".c");
    const std::string header_path = language.c99 ? output.substr(0, output.size() - 1) + "h" : "";
    language.header = header_path.substr(header_path.find_last_of('/') + 1);
    const std::string* name = args.get("--name");
    if (name == nullptr) return usage_error("export needs --name");
    if (!identifier(*name))
        return usage_error(std::string("--name takes a ") + (language.c99 ? "C" : "C++") + " identifier, not '" + *name +
                           "'");
    if (language.c99 && same_regular_file(args.positional[0], header_path))
        return usage_error("the output '" + header_path + "' is the input '" + args.positional[0] +
                           "'; choose another output file");

    FontHolder f;
    std::string error;
    if (!f.read(args.positional[0], error)) return fail(error);
    if (language.c99 && !save_text(header_path, header_for(f.font, *name), "the declaration of " + *name, error))
        return fail(error);
    if (!save_text(output, source_for(f.font, *name, language), *name, error)) return fail(error);
    return 0;
}

}  // namespace mxfont
