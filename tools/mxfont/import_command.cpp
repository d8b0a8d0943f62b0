// mxfont import SHEET.png OUT.mxf --cell WxH [--grid COLSxROWS] [--first CODE]
//
// A font drawn in an image editor: a grid of cells, packed edge to edge
// from the picture's top-left corner, a cell lit where its pixel differs
// from the background (the picture's commonest colour). A picture of
// exactly the size `mxfont sheet` makes for the cell is read as such a
// sheet: labels and grid lines are skipped, so a sheet imports back to the
// font it shows.
#include <cstdio>
#include <unordered_map>

#include "cli.h"
#include "commands.h"
#include "font/save_file.h"
#include "png_file.h"
#include "sheet_layout.h"

namespace mxfont {

namespace {

uint32_t commonest(const std::vector<uint32_t>& pixels) {
    std::unordered_map<uint32_t, size_t> counts;
    uint32_t best = 0;
    size_t best_count = 0;
    for (uint32_t p : pixels)
        if (++counts[p] > best_count) best = p, best_count = counts[p];
    return best;
}

}  // namespace

int import_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {"--cell", "--grid", "--first"}, {});
    if (args.help) return std::fputs(usage_of("import").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    if (args.positional.size() != 2) return usage_error("import takes a picture and an output file (see --help)");
    int cw = 0, ch = 0, cols = 16, rows = 8, first = 0;
    const std::string* cell = args.get("--cell");
    if (cell == nullptr) return usage_error("import needs --cell");
    if (!parse_size(*cell, 250, cw, ch)) return usage_error("--cell takes WxH, each from 1 to 250, not '" + *cell + "'");
    const std::string* grid = args.get("--grid");
    if (grid && !parse_size(*grid, 128, cols, rows))
        return usage_error("--grid takes COLSxROWS, each from 1 to 128, not '" + *grid + "'");
    const std::string* first_code = args.get("--first");
    if (first_code && !parse_glyph(*first_code, first))
        return usage_error("--first takes one character or a code from 0x00 to 0x7F, not '" + *first_code + "'");

    const std::string& in = args.positional[0];
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    std::string error;
    if (!read_png(in.c_str(), w, h, pixels, error)) return fail(error);
    const uint32_t background = commonest(pixels);
    auto lit = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x] != background; };

    FontHolder f;
    SDL_init_font(&f.font, cw, ch, 0);
    const SheetLayout sheet(cw, ch);
    const bool is_sheet = !grid && !first_code && w == sheet.width() && h == sheet.height();
    if (is_sheet) {
        for (int code = 0; code < 128; ++code)
            for (int x = 0; x < cw; ++x)
                for (int y = 0; y < ch; ++y) f.font.glyphs[code][x][y] = lit(sheet.glyph_x(code) + x, sheet.glyph_y(code) + y);
    } else {
        if (!grid && !first_code && w == 16 * cw && h == 6 * ch) rows = 6, first = 32;  // printable codes only
        if (static_cast<long long>(cols) * cw > w || static_cast<long long>(rows) * ch > h)
            return fail("'" + in + "' is " + std::to_string(w) + "x" + std::to_string(h) + ", smaller than " +
                        std::to_string(cols) + "x" + std::to_string(rows) + " cells of " + std::to_string(cw) + "x" +
                        std::to_string(ch));
        if (first + cols * rows > 128)
            return usage_error(std::to_string(cols) + "x" + std::to_string(rows) + " cells from code " +
                               std::to_string(first) + " go past code 127");
        for (int k = 0; k < cols * rows; ++k)
            for (int x = 0; x < cw; ++x)
                for (int y = 0; y < ch; ++y)
                    f.font.glyphs[first + k][x][y] = lit((k % cols) * cw + x, (k / cols) * ch + y);
    }
    int inked = 0;
    for (int code = 0; code < 128; ++code) {
        bool any = false;
        for (int x = 0; x < cw && !any; ++x)
            for (int y = 0; y < ch && !any; ++y) any = f.font.glyphs[code][x][y] != 0;
        inked += any;
    }
    if (inked == 0) return fail("no cell of '" + in + "' differs from its background");
    if (!save_font(&f.font, args.positional[1].c_str())) return fail(SDL_GetError());
    if (!is_stdout(args.positional[1]))
        std::printf("%s: %dx%d cells, %d glyphs with ink, from %s\n", args.positional[1].c_str(), cw, ch, inked,
                    is_sheet ? "an mxfont sheet" : (std::to_string(cols) + "x" + std::to_string(rows) + " cells from code " +
                                                    std::to_string(first)).c_str());
    return 0;
}

}  // namespace mxfont
