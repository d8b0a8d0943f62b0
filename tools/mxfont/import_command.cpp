// mxfont import SHEET.png OUT.mxf --cell WxH [--grid COLSxROWS] [--first CODE]
//   [--advance N | --monospaced | --gap N] [--space N]
//
// A font drawn in an image editor: a grid of cells, packed edge to edge
// from the picture's top-left corner, a cell lit where its pixel differs
// from the background (the picture's commonest colour). A picture of
// exactly the size `mxfont sheet` makes for the cell, of the 128 glyphs or
// of a page, is read as such a sheet: labels and grid lines are skipped,
// so a sheet imports back to the font it shows. Cells at codes beyond 127
// become glyphs beyond 127 when they have ink, or, on a page's sheet, a
// label.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "char_list.h"
#include "cli.h"
#include "commands.h"
#include "font_ink.h"
#include "font/glyph_storage.h"
#include "font/save_file.h"
#include "import_picture.h"
#include "png_file.h"
#include "sheet_draw.h"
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

namespace {

// The first code point of a page that its heading names ("U+0400-U+04FF",
// printed as draw_page prints it, one character at the label pitch);
// false when the picture has no such heading there.
template <class Lit>
bool read_heading(const SheetLayout& page, Lit&& lit, uint32_t& first) {
    static const char kCharacters[] = "0123456789ABCDEFU+-";
    std::string text;
    for (int i = 0; i < 20 && page.heading_x(i) + 3 <= page.width(); ++i) {
        char found = 0;
        for (const char* c = kCharacters; *c && !found; ++c) {
            const char* pattern = label_pattern(*c);
            bool same = true;
            for (int k = 0; k < 15 && same; ++k)
                same = lit(page.heading_x(i) + k % 3, page.heading_y() + k / 3) == (pattern[k] == '#');
            if (same) found = *c;
        }
        if (!found) break;
        text += found;
    }
    const size_t dash = text.find('-');
    return dash != std::string::npos && parse_code_point_arg(text.substr(0, dash), first) &&
           first % SheetLayout::kPageCodes == 0 && page_heading(first) == text;
}

constexpr uint64_t kLargestGrid = 64ull * 1024 * 1024;  // pixels of the cells asked for

}  // namespace

int import_picture(const char* path, const ImportOptions& options, SDL_Font* font, ImportReport& report,
                   std::string& error) {
    const int cw = options.cell_w, ch = options.cell_h;
    int cols = options.grid ? options.cols : 16, rows = options.grid ? options.rows : 8;
    uint32_t first = options.first_given ? static_cast<uint32_t>(options.first) : 0;
    // What the picture is, from its declared size: a sheet of the 128
    // glyphs, the sheet of a page, or a grid of cells. It is decoded only if
    // it is no larger than twice what a picture of this cell and these
    // options needs (a sheet, a page's sheet, or the grid asked for, at
    // least one of all 128 codes), so that memory follows the font, not what
    // a file declares.
    PngFile picture;
    if (!picture.open(path, error)) return kFailure;
    const int w = picture.width(), h = picture.height();
    const SheetLayout sheet(cw, ch), page = SheetLayout::page(cw, ch);
    const bool plain = !options.grid && !options.first_given;
    const bool is_sheet = plain && w == sheet.width() && h == sheet.height();
    const bool is_page = !options.grid && w == page.width() && h == page.height();
    if (!is_sheet && plain && w == 16 * cw && h == 6 * ch) rows = 6, first = 32;  // printable codes only
    if (is_page) cols = 16, rows = page.rows;
    const uint64_t cells = static_cast<uint64_t>(cols) * static_cast<uint64_t>(rows);
    const std::string what = is_page ? "the page" : std::to_string(cols) + "x" + std::to_string(rows) + " cells";
    if (is_page && options.first_given && first % SheetLayout::kPageCodes != 0) {
        error = "'" + std::string(path) + "' is the sheet of a page, whose first code point is a multiple of U+0100; "
                "--first " + code_point_text(first) + " is not";
        return kUsage;
    }
    if (!is_sheet && !check_code_run(first, first + cells - 1, what + " from " + code_point_text(first), error))
        return kUsage;
    const uint64_t grid_pixels = std::max<uint64_t>(cells, 128) * static_cast<uint64_t>(cw) * static_cast<uint64_t>(ch);
    if (!is_sheet && !is_page && grid_pixels > kLargestGrid) {
        error = what + " of " + std::to_string(cw) + "x" + std::to_string(ch) + " make a picture of " +
                std::to_string(grid_pixels) + " pixels, more than " + std::to_string(kLargestGrid);
        return kUsage;
    }
    if (!is_sheet && !is_page && (static_cast<long long>(cols) * cw > w || static_cast<long long>(rows) * ch > h)) {
        error = "'" + std::string(path) + "' is " + std::to_string(w) + "x" + std::to_string(h) + ", smaller than " +
                std::to_string(cols) + "x" + std::to_string(rows) + " cells of " + std::to_string(cw) + "x" +
                std::to_string(ch);
        return kFailure;
    }
    uint64_t largest = std::max(static_cast<uint64_t>(sheet.width()) * static_cast<uint64_t>(sheet.height()), grid_pixels);
    if (is_page) largest = std::max(largest, static_cast<uint64_t>(page.width()) * static_cast<uint64_t>(page.height()));
    std::vector<uint32_t> pixels;
    if (!picture.read(pixels, error, 2 * largest)) return kFailure;
    const uint32_t background = commonest(pixels);
    auto lit = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x] != background; };
    if (is_page && !options.first_given && !read_heading(page, lit, first)) {
        error = "'" + std::string(path) + "' is the sheet of a page, but its heading cannot be read: give --first, "
                "the page's first code point";
        return kUsage;
    }

    // Codes 0 to 127 go to the font's cells; the others, those with ink or
    // held, to its glyphs beyond 127, a bit a cell.
    init_glyphs(font, cw, ch, 0);
    const size_t row_bytes = (static_cast<size_t>(cw) + 7) / 8;
    std::vector<unsigned char> glyph(row_bytes * static_cast<size_t>(ch)), bits;
    std::vector<uint32_t> codes;
    int inked = 0;
    // A page's sheet labels only the cells of codes the font held: such a
    // cell is a glyph even without ink (a space).
    auto labelled = [&](int cell) {
        for (int y = 0; y < SheetLayout::kLabelH; ++y)
            for (int x = 0; x < SheetLayout::kLabelW; ++x)
                if (lit(page.label_x(cell) + x, page.label_y(cell) + y)) return true;
        return false;
    };
    auto take = [&](uint32_t code, int left, int top, bool held) {
        bool any = false;
        std::fill(glyph.begin(), glyph.end(), 0);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                const bool on = lit(left + x, top + y);
                if (code < 128) font->glyphs[code][x][y] = on;
                else if (on) glyph[static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
                any = any || on;
            }
        inked += any;
        if (code >= 128 && (any || held)) codes.push_back(code), bits.insert(bits.end(), glyph.begin(), glyph.end());
    };
    if (is_sheet) {
        for (int code = 0; code < 128; ++code) take(code, sheet.glyph_x(code), sheet.glyph_y(code), true);
    } else if (is_page) {
        for (int cell = 0; cell < page.cells(); ++cell) take(first + cell, page.glyph_x(cell), page.glyph_y(cell), labelled(cell));
    } else {
        for (int k = 0; k < cols * rows; ++k) take(first + k, (k % cols) * cw, (k / cols) * ch, false);
    }
    // A picture with no ink holds no font, unless it is a page whose
    // labels name glyphs: those are blank glyphs the font held (spaces).
    if (inked == 0 && codes.empty()) {
        SDL_free_font(font);
        error = "no cell of '" + std::string(path) + "' differs from its background";
        return kFailure;
    }
    if (!codes.empty() && !SDL_set_font_chars(font, codes.size(), codes.data(), bits.data(), nullptr)) {
        SDL_free_font(font);
        error = SDL_GetError();
        return kFailure;
    }
    report = ImportReport{is_sheet, is_page, cols, rows, static_cast<int>(first), inked};
    return 0;
}

namespace {

// The glyphs beyond 127 a font holds: their codes, rising, and their rows
// of bits, as SDL_set_font_chars takes them.
struct HeldChars {
    std::vector<uint32_t> codes;
    std::vector<unsigned char> bits;
};

HeldChars held_chars(const SDL_Font& font) {
    HeldChars held;
    std::vector<SDL_CharRange> runs(SDL_get_font_char_ranges(&font, nullptr, 0));
    SDL_get_font_char_ranges(&font, runs.data(), runs.size());
    const size_t glyph_bytes = (static_cast<size_t>(font.width) + 7) / 8 * static_cast<size_t>(font.height);
    for (const SDL_CharRange& run : runs)
        for (uint64_t code = run.first; code <= run.last; ++code) held.codes.push_back(static_cast<uint32_t>(code));
    held.bits.resize(held.codes.size() * glyph_bytes);
    for (size_t i = 0; i < held.codes.size(); ++i)
        SDL_get_font_char(&font, held.codes[i], held.bits.data() + i * glyph_bytes, nullptr);
    return held;
}

// The ink box of rows of bits of a glyph `width` x `height`.
InkBox bits_ink_box(const unsigned char* bits, int width, int height) {
    const size_t row_bytes = (static_cast<size_t>(width) + 7) / 8;
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bits[static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// A glyph's metrics by the spacing options, from its ink box.
SDL_GlyphMetrics spaced(const InkBox& ink, bool blank_moves, const SpacingOptions& spacing, int space) {
    if (ink.w == 0) return SDL_GlyphMetrics{blank_moves ? space : 0, 0};
    if (spacing.advance >= 0) return SDL_GlyphMetrics{spacing.advance, 0};
    return SDL_GlyphMetrics{ink.w + (spacing.gap >= 0 ? spacing.gap : 1), -ink.x};
}

int space_of(const SDL_Font& font, const SpacingOptions& spacing) {
    return spacing.space >= 0 ? spacing.space : spacing.advance >= 0 ? spacing.advance : (font.width + 2) / 3;
}

}  // namespace

SDL_FontMetrics sheet_metrics(const SDL_Font& font, const SpacingOptions& spacing) {
    SDL_FontMetrics m;
    SDL_get_font_metrics(&font, &m);  // the font has none yet: worked out from its cells
    const int space = space_of(font, spacing);
    for (int code = 0; code < 128; ++code) m.glyphs[code] = spaced(ink_box(font, code), code >= 32 && code < 127, spacing, space);
    m.monospaced = spacing.advance >= 0;
    return m;
}

bool space_chars(SDL_Font* font, const SpacingOptions& spacing) {
    const HeldChars held = held_chars(*font);
    if (held.codes.empty()) return true;
    const size_t glyph_bytes = held.bits.size() / held.codes.size();
    std::vector<SDL_GlyphMetrics> metrics(held.codes.size());
    for (size_t i = 0; i < held.codes.size(); ++i)
        metrics[i] = spaced(bits_ink_box(held.bits.data() + i * glyph_bytes, font->width, font->height), true, spacing,
                            space_of(*font, spacing));
    return SDL_set_font_chars(font, held.codes.size(), held.codes.data(), held.bits.data(), metrics.data());
}

std::vector<uint32_t> ink_in_first_column(const SDL_Font& font) {
    std::vector<uint32_t> codes;
    if (font.width <= 0) return codes;
    for (int code = 0; code < 128; ++code)
        if (ink_box(font, code).w > 0 && ink_box(font, code).x == 0) codes.push_back(code);
    const HeldChars held = held_chars(font);
    const size_t glyph_bytes = held.codes.empty() ? 0 : held.bits.size() / held.codes.size();
    for (size_t i = 0; i < held.codes.size(); ++i) {
        const InkBox ink = bits_ink_box(held.bits.data() + i * glyph_bytes, font.width, font.height);
        if (ink.w > 0 && ink.x == 0) codes.push_back(held.codes[i]);
    }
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
    uint32_t first = 0;
    if (first_code && !parse_code_point_arg(*first_code, first))
        return usage_error("--first takes a code point from U+0000 to U+10FFFF, not a surrogate (U+0410, 0x410, "
                           "1040 or one character), not '" + *first_code + "'");
    options.first = static_cast<int>(first);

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
        if (!SDL_set_font_metrics(&f.font, &metrics) || !space_chars(&f.font, spacing)) return fail("import: out of memory");
    }
    if (!save_font(&f.font, args.positional[1].c_str())) return fail(SDL_GetError());
    // Still a font, but one whose glyphs SDL_PrintText draws touching.
    const std::vector<uint32_t> touching = ink_in_first_column(f.font);
    if (!touching.empty()) {
        std::string codes;
        for (size_t i = 0; i < touching.size() && i < 8; ++i) {
            const uint32_t c = touching[i];
            codes += (i ? ", " : "") + (c > 32 && c < 127 ? "'" + std::string(1, static_cast<char>(c)) + "'"
                                        : c < 128         ? "code " + std::to_string(c)
                                                          : code_point_text(c));
        }
        if (touching.size() > 8) codes += ", ...";
        std::fprintf(stderr,
                     "mxfont: warning: %zu glyph%s (%s) %s ink in column 0 of %s cell, so SDL_PrintText draws %s "
                     "touching the glyph before (see mxfont help import)\n",
                     touching.size(), touching.size() > 1 ? "s" : "", codes.c_str(),
                     touching.size() > 1 ? "have" : "has", touching.size() > 1 ? "their" : "its",
                     touching.size() > 1 ? "them" : "it");
    }
    const uint32_t from = static_cast<uint32_t>(report.first);
    const std::string source = report.is_sheet  ? "an mxfont sheet"
                               : report.is_page ? "an mxfont sheet of " + page_heading(from)
                                                : std::to_string(report.cols) + "x" + std::to_string(report.rows) +
                                                      " cells from " +
                                                      (from < 128 ? "code " + std::to_string(from) : code_point_text(from));
    if (!is_stdout(args.positional[1]))
        std::printf("%s: %dx%d cells, %d glyphs with ink, from %s\n", args.positional[1].c_str(), options.cell_w,
                    options.cell_h, report.inked, source.c_str());
    return 0;
}

}  // namespace mxfont
