// mxfont import SHEET.png OUT.mxf --cell WxH [--grid COLSxROWS] [--first CODE]
//   [--advance N | --monospaced | --gap N] [--space N]
//
// A font drawn in an image editor: a grid of cells, packed edge to edge
// from the picture's top-left corner, a cell lit where its pixel differs
// from the background (the picture's commonest colour). A picture of
// exactly the size `mxfont sheet` makes for the cell is read as such a
// sheet: labels and grid lines are skipped, so a sheet imports back to the
// font it shows.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "font_ink.h"
#include "font/glyph_storage.h"
#include "font/save_file.h"
#include "import_picture.h"
#include "png_file.h"
#include "sheet_layout.h"

namespace mxfont {

namespace {

// The colour most pixels have; of several as common, the one that reaches
// that count first in reading order. Counted in a table while the colours
// are few, as in any drawn picture. A picture of very many colours is
// sorted instead, so that memory stays at twice the picture's; of colours
// as common there, the lowest value is taken.
uint32_t commonest(const std::vector<uint32_t>& pixels) {
    constexpr size_t kFewColours = 4096;
    std::unordered_map<uint32_t, size_t> counts;
    uint32_t best = 0;
    size_t best_count = 0;
    for (uint32_t p : pixels) {
        if (++counts[p] > best_count) best = p, best_count = counts[p];
        if (counts.size() > kFewColours) break;
    }
    if (counts.size() <= kFewColours) return best;
    std::vector<uint32_t> sorted(pixels);
    std::sort(sorted.begin(), sorted.end());
    best_count = 0;
    for (size_t i = 0, j; i < sorted.size(); i = j) {
        for (j = i; j < sorted.size() && sorted[j] == sorted[i]; ++j) {
        }
        if (j - i > best_count) best = sorted[i], best_count = j - i;
    }
    return best;
}

}  // namespace

int import_picture(const char* path, const ImportOptions& options, SDL_Font* font, ImportReport& report,
                   std::string& error) {
    const int cw = options.cell_w, ch = options.cell_h;
    int cols = options.grid ? options.cols : 16, rows = options.grid ? options.rows : 8;
    int first = options.first_given ? options.first : 0;
    // What the picture is, from its declared size: a sheet, or a grid of
    // cells. It is decoded only if it is no larger than twice what any
    // picture of this cell needs (a sheet, or a grid of all 128 codes), so
    // that memory follows the font, not what a file declares.
    PngFile picture;
    if (!picture.open(path, error)) return kFailure;
    const int w = picture.width(), h = picture.height();
    const SheetLayout sheet(cw, ch);
    const bool plain = !options.grid && !options.first_given;
    const bool is_sheet = plain && w == sheet.width() && h == sheet.height();
    if (!is_sheet && plain && w == 16 * cw && h == 6 * ch) rows = 6, first = 32;  // printable codes only
    if (!is_sheet && first + cols * rows > 128) {
        error = std::to_string(cols) + "x" + std::to_string(rows) + " cells from code " + std::to_string(first) +
                " go past code 127";
        return kUsage;
    }
    if (!is_sheet && (static_cast<long long>(cols) * cw > w || static_cast<long long>(rows) * ch > h)) {
        error = "'" + std::string(path) + "' is " + std::to_string(w) + "x" + std::to_string(h) + ", smaller than " +
                std::to_string(cols) + "x" + std::to_string(rows) + " cells of " + std::to_string(cw) + "x" +
                std::to_string(ch);
        return kFailure;
    }
    const uint64_t largest = std::max(static_cast<uint64_t>(sheet.width()) * sheet.height(),
                                      uint64_t{128} * static_cast<uint64_t>(cw) * static_cast<uint64_t>(ch));
    std::vector<uint32_t> pixels;
    if (!picture.read(pixels, error, 2 * largest)) return kFailure;
    const uint32_t background = commonest(pixels);
    auto lit = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x] != background; };

    init_glyphs(font, cw, ch, 0);
    if (is_sheet) {
        for (int code = 0; code < 128; ++code)
            for (int x = 0; x < cw; ++x)
                for (int y = 0; y < ch; ++y) font->glyphs[code][x][y] = lit(sheet.glyph_x(code) + x, sheet.glyph_y(code) + y);
    } else {
        for (int k = 0; k < cols * rows; ++k)
            for (int x = 0; x < cw; ++x)
                for (int y = 0; y < ch; ++y)
                    font->glyphs[first + k][x][y] = lit((k % cols) * cw + x, (k / cols) * ch + y);
    }
    int inked = 0;
    for (int code = 0; code < 128; ++code) {
        bool any = false;
        for (int x = 0; x < cw && !any; ++x)
            for (int y = 0; y < ch && !any; ++y) any = font->glyphs[code][x][y] != 0;
        inked += any;
    }
    if (inked == 0) {
        SDL_free_font(font);
        error = "no cell of '" + std::string(path) + "' differs from its background";
        return kFailure;
    }
    report = ImportReport{is_sheet, cols, rows, first, inked};
    return 0;
}

SDL_FontMetrics sheet_metrics(const SDL_Font& font, const SpacingOptions& spacing) {
    SDL_FontMetrics m;
    SDL_get_font_metrics(&font, &m);  // the font has none yet: worked out from its cells
    const bool fixed = spacing.advance >= 0;
    const int gap = spacing.gap >= 0 ? spacing.gap : 1;
    const int space = spacing.space >= 0 ? spacing.space : fixed ? spacing.advance : (font.width + 2) / 3;
    for (int code = 0; code < 128; ++code) {
        const InkBox ink = ink_box(font, code);
        SDL_GlyphMetrics& g = m.glyphs[code];
        if (ink.w == 0) {
            g.left = 0;
            g.advance = code >= 32 && code < 127 ? space : 0;
        } else if (fixed) {
            g.left = 0;
            g.advance = spacing.advance;
        } else {
            g.left = -ink.x;
            g.advance = ink.w + gap;
        }
    }
    m.monospaced = fixed;
    return m;
}

std::vector<int> ink_in_first_column(const SDL_Font& font) {
    std::vector<int> codes;
    for (int code = 0; code < 128; ++code)
        if (font.width > 0 && ink_box(font, code).w > 0 && ink_box(font, code).x == 0) codes.push_back(code);
    return codes;
}

int import_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {"--cell", "--grid", "--first", "--advance", "--gap", "--space"}, {"--monospaced"});
    if (args.help) return std::fputs(usage_of("import").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    if (const int status = input_and_output(args, "import takes a picture and an output file (see --help)"))
        return status;
    ImportOptions options;
    const std::string* cell = args.get("--cell");
    if (cell == nullptr) return usage_error("import needs --cell");
    if (!parse_size(*cell, 250, options.cell_w, options.cell_h))
        return usage_error("--cell takes WxH, each from 1 to 250, not '" + *cell + "'");
    const std::string* grid = args.get("--grid");
    options.grid = grid != nullptr;
    if (grid && !parse_size(*grid, 128, options.cols, options.rows))
        return usage_error("--grid takes COLSxROWS, each from 1 to 128, not '" + *grid + "'");
    const std::string* first_code = args.get("--first");
    options.first_given = first_code != nullptr;
    if (first_code && !parse_glyph(*first_code, options.first))
        return usage_error("--first takes one character or a code from 0x00 to 0x7F, not '" + *first_code + "'");

    SpacingOptions spacing;
    const std::string* advance = args.get("--advance");
    const bool monospaced = args.get("--monospaced") != nullptr;
    const std::string* gap = args.get("--gap");
    if ((advance != nullptr) + monospaced + (gap != nullptr) > 1)
        return usage_error("--advance, --monospaced and --gap each set the advance: give one of them");
    if (advance && !parse_int(*advance, 1, 1000, spacing.advance))
        return usage_error("--advance takes a width in pixels from 1 to 1000, not '" + *advance + "'");
    if (monospaced) spacing.advance = options.cell_w;
    if (gap && !parse_int(*gap, 0, 1000, spacing.gap))
        return usage_error("--gap takes a width in pixels from 0 to 1000, not '" + *gap + "'");
    if (const std::string* v = args.get("--space"); v && !parse_int(*v, 0, 1000, spacing.space))
        return usage_error("--space takes a width in pixels from 0 to 1000, not '" + *v + "'");

    FontHolder f;
    ImportReport report;
    std::string error;
    const int status = import_picture(args.positional[0].c_str(), options, &f.font, report, error);
    if (status == kUsage) return usage_error(error);
    if (status != 0) return fail(error);
    if (spacing.any()) {
        const SDL_FontMetrics metrics = sheet_metrics(f.font, spacing);
        if (!SDL_set_font_metrics(&f.font, &metrics)) return fail("import: out of memory");
    }
    if (!save_font(&f.font, args.positional[1].c_str())) return fail(SDL_GetError());
    // Still a font, but one whose glyphs SDL_PrintText draws touching.
    const std::vector<int> touching = ink_in_first_column(f.font);
    if (!touching.empty()) {
        std::string codes;
        for (size_t i = 0; i < touching.size() && i < 8; ++i) {
            const int c = touching[i];
            codes += (i ? ", " : "") + (c > 32 && c < 127 ? "'" + std::string(1, static_cast<char>(c)) + "'"
                                                          : "code " + std::to_string(c));
        }
        if (touching.size() > 8) codes += ", ...";
        std::fprintf(stderr,
                     "mxfont: warning: %zu glyph%s (%s) %s ink in column 0 of %s cell, so SDL_PrintText draws %s "
                     "touching the glyph before (see mxfont help import)\n",
                     touching.size(), touching.size() > 1 ? "s" : "", codes.c_str(),
                     touching.size() > 1 ? "have" : "has", touching.size() > 1 ? "their" : "its",
                     touching.size() > 1 ? "them" : "it");
    }
    if (!is_stdout(args.positional[1]))
        std::printf("%s: %dx%d cells, %d glyphs with ink, from %s\n", args.positional[1].c_str(), options.cell_w,
                    options.cell_h, report.inked,
                    report.is_sheet ? "an mxfont sheet"
                                    : (std::to_string(report.cols) + "x" + std::to_string(report.rows) +
                                       " cells from code " + std::to_string(report.first)).c_str());
    return 0;
}

}  // namespace mxfont
