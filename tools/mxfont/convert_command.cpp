// mxfont convert FONTFILE OUT.mxf [--cell WxH] [--size PX] [--baseline ROW] [--clip]
#include <cstdio>

#include "cli.h"
#include "commands.h"
#include "convert.h"
#include "font/save_file.h"

namespace mxfont {

namespace {

const char* kUsage =
    "usage: mxfont convert FONTFILE OUT.mxf [--cell WxH] [--size PX] [--baseline ROW] [--clip]\n"
    "Renders codes 32 to 126 of any font FreeType opens (TrueType, OpenType, BDF, PCF, FNT)\n"
    "into an .mxf font; codes 0 to 31 and 127 are blank.\n"
    "  --cell WxH      glyph cell size, at most 250x250 (default: from the glyphs)\n"
    "  --size PX       pixel size; bitmap fonts take their nearest strike\n"
    "                  (default: the largest that fits --cell, else 16)\n"
    "  --baseline ROW  the last cell row above the baseline (default: from the glyphs)\n"
    "  --clip          cut ink that does not fit the cell instead of failing\n";

}  // namespace

int convert_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {"--cell", "--size", "--baseline"}, {"--clip"});
    if (args.help) return std::fputs(kUsage, stdout), 0;
    if (!args.error.empty()) return fail(args.error);
    if (args.positional.size() != 2) return fail("convert takes a font file and an output file (see --help)");

    ConvertOptions options;
    if (const std::string* v = args.get("--cell")) {
        if (!parse_size(*v, options.place.cell_w, options.place.cell_h) || options.place.cell_w > 250 ||
            options.place.cell_h > 250)
            return fail("--cell takes WxH, each from 1 to 250, not '" + *v + "'");
    }
    if (const std::string* v = args.get("--size"); v && !parse_int(*v, 1, 1000, options.size_px))
        return fail("--size takes a pixel size from 1 to 1000, not '" + *v + "'");
    if (const std::string* v = args.get("--baseline"); v && !parse_int(*v, 0, 249, options.place.baseline_row))
        return fail("--baseline takes a row from 0 to 249, not '" + *v + "'");
    options.place.clip = args.get("--clip") != nullptr;

    const char* in_path = args.positional[0].c_str();
    const char* out_path = args.positional[1].c_str();
    SDL_Font font;
    SDL_zero(&font);
    ConvertReport report;
    std::string error;
    if (!convert_font(in_path, options, &font, report, error)) {
        SDL_free_font(&font);
        return fail(error);
    }
    const CellLayout& l = report.layout;

    const bool saved = save_font(&font, out_path);
    SDL_free_font(&font);
    if (!saved) return fail(SDL_GetError());
    if (!is_stdout(out_path))
        std::printf("%s: %s, %d px, cell %dx%d, baseline row %d\n", out_path, report.name.c_str(), report.size_px,
                l.cell_w, l.cell_h, l.above - 1);
    return 0;
}

}  // namespace mxfont
