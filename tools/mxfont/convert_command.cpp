// mxfont convert FONTFILE OUT.mxf [--face N] [--cell WxH] [--size PX] [--baseline ROW] [--clip] [--chars LIST]
#include <cstdio>
#include <string>

#include "char_list.h"
#include "cli.h"
#include "commands.h"
#include "convert.h"
#include "font/save_file.h"

namespace mxfont {

// Checks every option before the font file is opened, then converts, saves and reports. Glyphs the
// font lacks are only warned about on stderr; the exit status stays 0.
int convert_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {"--face", "--cell", "--size", "--baseline", "--chars"}, {"--clip"});
    if (args.help) return std::fputs(usage_of("convert").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    // A non-zero status ends the command here; the reads of positional[0] and positional[1] below
    // rely on this check.
    if (const int status = input_and_output(args, "convert takes a font file and an output file (see --help)"))
        return status;

    ConvertOptions options;
    // An option that was not given leaves the default in ConvertOptions, which convert_font reads
    // as a choice left to it.
    if (const std::string* v = args.get("--face"); v && !parse_int(*v, 0, 65535, options.face))
        return usage_error("--face takes a face number from 0, not '" + *v + "'");
    if (const std::string* v = args.get("--cell"); v && !parse_size(*v, 250, options.place.cell_w, options.place.cell_h))
        return usage_error("--cell takes WxH, each from 1 to 250, not '" + *v + "'");
    if (const std::string* v = args.get("--size"); v && !parse_int(*v, 1, 1000, options.size_px))
        return usage_error("--size takes a pixel size from 1 to 1000, not '" + *v + "'");
    // Rows count from 0, so 249 is the last row of the tallest cell, 250.
    if (const std::string* v = args.get("--baseline"); v && !parse_int(*v, 0, 249, options.place.baseline_row))
        return usage_error("--baseline takes a row from 0 to 249, not '" + *v + "'");
    options.place.clip = args.get("--clip") != nullptr;
    if (const std::string* v = args.get("--chars")) {
        std::string error;
        if (!parse_char_list(*v, options.chars, options.all_chars, error)) return usage_error(error);
    }

    // Both pointers lead into strings held by args, which must stay unchanged until the font is
    // saved.
    const char* in_path = args.positional[0].c_str();
    const char* out_path = args.positional[1].c_str();
    FontHolder f;
    ConvertReport report;
    std::string error;
    if (!convert_font(in_path, options, &f.font, report, error)) return fail(error);
    if (!save_font(&f.font, out_path)) return fail(SDL_GetError());
    const CellLayout& l = report.layout;
    // With the font itself going to standard output, this line would end up among its bytes. The
    // layout counts rows down to the baseline, so 12 rows above are shown as baseline row 11.
    if (!is_stdout(out_path))
        std::printf("%s: %s, %d px%s, %s charmap, cell %dx%d, baseline row %d%s\n", out_path, report.name.c_str(),
                    report.size_px, report.unhinted ? " without hinting (its hinting fails)" : "",
                    report.charmap.c_str(), l.cell_w, l.cell_h, l.above - 1,
                    report.chars > 0 ? (", " + std::to_string(report.chars) + " characters beyond 127").c_str() : "");
    if (!report.missing.empty()) {
        std::string codes;
        // These codes lie within 32 to 126, so each can be printed as a character: 65 'A', 66 'B'.
        for (int code : report.missing)
            codes += (codes.empty() ? "" : ", ") + std::to_string(code) + " '" + static_cast<char>(code) + "'";
        std::fprintf(stderr, "mxfont: the font has no glyph for code%s %s; %s blank\n",
                     report.missing.size() > 1 ? "s" : "", codes.c_str(),
                     report.missing.size() > 1 ? "they are" : "it is");
    }
    // Characters asked for beyond 127 get no blank cell when missing; they are left out of the
    // font.
    if (!report.missing_chars.empty())
        std::fprintf(stderr, "mxfont: the face has no glyph for %zu of the characters asked for, left out: %s\n",
                     report.missing_chars.size(), runs_text(report.missing_chars).c_str());
    return 0;
}

}  // namespace mxfont
