// mxfont render FONT.mxf OUT.png --text TEXT [--glyph-size WxH] [--bpp 8|16|24|32] [--color RRGGBB]
//     [--layout cells|face] [the face layout's choices: --align, --width, --wrap, ...]
// mxfont sheet FONT.mxf OUT.png [--page CODE|all] [--bpp 8|16|24|32] [--color RRGGBB]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "char_list.h"
#include "cli.h"
#include "commands.h"
#include "draw/draw.h"
#include "png_file.h"
#include "sheet_draw.h"
#include "text_rect.h"

namespace mxfont {

namespace {

// Lets the Surface alias release its picture on every way out of a function, early returns
// included. unique_ptr never calls its deleter on null, so a failed creation needs no case here.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A black software surface; 8 bits get a 3-3-2 colour palette.
Surface make_surface(int w, int h, int bits) {
    // These masks serve 24 and 32 bits, 8 bits a channel. At 8 bits red has the top three (0xE0),
    // green the next three (0x1C) and blue the low two (0x03); at 16 bits the split is 5-6-5.
    Uint32 r = 0xFF0000, g = 0xFF00, b = 0xFF;
    if (bits == 8) r = 0xE0, g = 0x1C, b = 0x03;
    if (bits == 16) r = 0xF800, g = 0x07E0, b = 0x1F;
    Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, r, g, b, 0));
    // Pixel 0 is black under each of the mask sets above, so no mapping is needed. A null surface
    // is passed on as it is, and the callers report it.
    if (s) SDL_FillRect(s.get(), nullptr, 0);
    return s;
}

// The defaults are what a command uses when --bpp or --color is absent: 32 bits and white ink on
// the black surface.
struct DrawOptions {
    int bits = 32;
    Uint8 r = 255, g = 255, b = 255;
};

bool parse_draw_options(const Args& args, DrawOptions& o, std::string& error) {
    if (const std::string* v = args.get("--bpp")) {
        // The range alone would let 12 through; the remainder test (12 % 8 is 4) leaves just 8,
        // 16, 24 and 32.
        if (!parse_int(*v, 8, 32, o.bits) || o.bits % 8 != 0) {
            error = "--bpp takes 8, 16, 24 or 32, not '" + *v + "'";
            return false;
        }
    }
    // Without --color, v is null, parse_color is not called and the white default stays.
    if (const std::string* v = args.get("--color"); v && !parse_color(*v, o.r, o.g, o.b)) {
        error = "--color takes RRGGBB, six hex digits, not '" + *v + "'";
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The choices of the face's layout, read from render's options into the
// style record the library takes.
struct LayoutOptions {
    bool face = false;
    SDL_TextStyle style{};
    // Kept as separate channels because a pixel value depends on the surface's format, which is
    // not known until render_command has made the surface.
    Uint8 br = 0, bg = 0, bb = 0;  // --background
};

// --replacement: what a character the font lacks draws as, in either
// layout (SDL_set_font_replacement).
bool parse_replacement(const Args& args, int& replacement, std::string& error) {
    // Set before the option is looked up, so that an absent --replacement succeeds with this
    // choice.
    replacement = SDL_REPLACE_GLYPH;
    const std::string* v = args.get("--replacement");
    if (v == nullptr) return true;
    if (*v == "glyph") replacement = SDL_REPLACE_GLYPH;
    else if (*v == "none") replacement = SDL_REPLACE_NONE;
    else if (*v == "box") replacement = SDL_REPLACE_BOX;
    else {
        error = "--replacement takes glyph, none or box, not '" + *v + "'";
        return false;
    }
    return true;
}

// Fills o from the options and stops at the first bad one with its message in error. --layout has
// to be read first, because the later checks ask o.face whether their option is allowed.
bool parse_layout_options(const Args& args, LayoutOptions& o, std::string& error) {
    if (const std::string* v = args.get("--layout")) {
        if (*v != "cells" && *v != "face") {
            error = "--layout takes cells or face, not '" + *v + "'";
            return false;
        }
        o.face = *v == "face";
    }
    struct Number {
        const char* name;
        int lo, hi;
        // Points into the caller's style record, so the loop below stores a parsed number straight
        // in its field. An option that is not given leaves its field zero.
        int* value;
        const char* what;
    };
    const Number numbers[] = {
        {"--width", 1, 100000, &o.style.width, "a width in pixels from 1 to 100000"},
        {"--letter-spacing", -1000, 1000, &o.style.letter_spacing, "pixels from -1000 to 1000"},
        {"--tab", 1, 100000, &o.style.tab_width, "a tab stop distance in pixels from 1 to 100000"},
    };
    struct Flag {
        const char* name;
        int flag;
    };
    const Flag flags[] = {{"--wrap", SDL_TEXT_WRAP},           {"--bold", SDL_TEXT_BOLD},
                          {"--italic", SDL_TEXT_ITALIC},       {"--underline", SDL_TEXT_UNDERLINE},
                          {"--strikethrough", SDL_TEXT_STRIKETHROUGH}, {"--monospaced", SDL_TEXT_MONOSPACED}};
    // Each of these is a choice of the face's layout alone.
    auto face_only = [&](const char* name) {
        if (o.face) return true;
        error = std::string(name) + " needs --layout face";
        return false;
    };
    for (const Number& n : numbers) {
        const std::string* v = args.get(n.name);
        if (v == nullptr) continue;
        if (!face_only(n.name)) return false;
        if (!parse_int(*v, n.lo, n.hi, *n.value)) {
            error = std::string(n.name) + " takes " + n.what + ", not '" + *v + "'";
            return false;
        }
    }
    for (const Flag& f : flags) {
        if (args.get(f.name) == nullptr) continue;
        if (!face_only(f.name)) return false;
        // Or-ed in, so that --bold and --italic together keep both bits.
        o.style.flags |= f.flag;
    }
    if (const std::string* v = args.get("--align")) {
        if (!face_only("--align")) return false;
        if (*v == "left") o.style.align = SDL_ALIGN_LEFT;
        else if (*v == "center") o.style.align = SDL_ALIGN_CENTER;
        else if (*v == "right") o.style.align = SDL_ALIGN_RIGHT;
        else {
            error = "--align takes left, center or right, not '" + *v + "'";
            return false;
        }
    }
    if (const std::string* v = args.get("--background")) {
        if (!face_only("--background")) return false;
        if (!parse_color(*v, o.br, o.bg, o.bb)) {
            error = "--background takes RRGGBB, six hex digits, not '" + *v + "'";
            return false;
        }
        // The flag is what records that a background was asked for; the colour cannot, since black
        // is its default and also what --background 000000 gives.
        o.style.flags |= SDL_TEXT_BACKGROUND;
    }
    return true;
}

}  // namespace

// Checks all options before it reads the font, then measures the text, makes a surface of just
// that size, draws and writes it. Measuring and drawing must use the same style, glyph size and
// replacement, or the text would not fit the picture.
int render_command(int argc, char** argv) {
    Args args = parse_args(argc, argv,
                           {"--text", "--glyph-size", "--bpp", "--color", "--layout", "--align", "--width",
                            "--letter-spacing", "--tab", "--background", "--replacement"},
                           {"--wrap", "--bold", "--italic", "--underline", "--strikethrough", "--monospaced"});
    // Comes before the error check, so a request for help is answered even when other arguments
    // are wrong. The comma expression prints and then returns 0.
    if (args.help) return std::fputs(usage_of("render").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    // A status other than 0 ends the command; positional[0] and positional[1] are used only after
    // this check.
    if (const int status = input_and_output(args, "render takes a font file and an output file (see --help)"))
        return status;
    const std::string* text = args.get("--text");
    if (text == nullptr) return usage_error("render needs --text");
    DrawOptions o;
    LayoutOptions layout;
    std::string error;
    int replacement = SDL_REPLACE_GLYPH;
    // The || stops at the first parser that fails, so error still holds that parser's message.
    if (!parse_draw_options(args, o, error) || !parse_layout_options(args, layout, error) ||
        !parse_replacement(args, replacement, error))
        return usage_error(error);
    int gw = 0, gh = 0;
    const std::string* size = args.get("--glyph-size");
    if (size != nullptr && !parse_size(*size, 100000, gw, gh))
        return usage_error("--glyph-size takes WxH, each from 1 to 100000, not '" + *size + "'");
    // Both stay 0 without --glyph-size. The cells' layout tests the size pointer instead, to
    // choose between the sized and unsized calls.
    layout.style.glyph_w = gw, layout.style.glyph_h = gh;

    FontHolder f;
    if (!f.read(args.positional[0], error)) return fail(error);
    // Has to come before the measuring below, which counts the replaced characters and sizes the
    // picture with this choice in force.
    if (!SDL_set_font_replacement(&f.font, replacement)) return fail(SDL_GetError());
    // The text is UTF-8 in either layout. The picture: for the cells'
    // layout, every drawn pixel from the origin; for the face's, the
    // advance box and every drawn pixel.
    layout.style.flags |= SDL_TEXT_UTF8;
    SDL_TextRect area{0, 0, 0, 0};
    int replaced = 0;
    if (layout.face) {
        const SDL_TextMetrics m = SDL_MeasureLayoutString(&f.font, &layout.style, text->c_str());
        replaced = m.replaced;
        // Ink may reach outside the advance box, even left of or above the origin. A box from 0,0
        // of 50x16 and ink from -2,0 of 55x14 unite to -2,0 of 55x16.
        area = united(m.box, m.ink);
    } else {
        const SDL_TextSize box = size ? SDL_MeasureStringUTF8Sized(&f.font, 0, 0, gw, gh, text->c_str(), &replaced)
                                      : SDL_MeasureStringUTF8(&f.font, 0, 0, text->c_str(), &replaced);
        area.w = box.w, area.h = box.h;
    }
    // A warning only: the picture is still made. It goes to stderr because stdout may be carrying
    // the PNG.
    if (replaced > 0)
        std::fprintf(stderr, "mxfont: the font has no glyph for %d character%s of the text (or %s not UTF-8): "
                             "drawn as its replacement\n",
                     replaced, replaced == 1 ? "" : "s", replaced == 1 ? "it is" : "they are");
    if (layout.face && (area.w == 0 || area.h == 0)) return fail("the text takes no room with this font");
    if (!layout.face && area.w == 0) return fail("the text draws nothing with this font");
    // Widened before multiplying, since 100000 x 100000 does not fit a 32-bit int. The limit is
    // 67108864 pixels: 8192x8192 passes and 8193x8192 is refused, before any surface is allocated.
    if (static_cast<long long>(area.w) * area.h > 64LL * 1024 * 1024)
        return fail("the picture would be " + std::to_string(area.w) + "x" + std::to_string(area.h) + ", too large");
    Surface s = make_surface(area.w, area.h, o.bits);
    if (!s) return fail("cannot make a " + std::to_string(area.w) + "x" + std::to_string(area.h) + " surface");
    const Uint32 color = SDL_MapRGB(s->format, o.r, o.g, o.b);
    if (layout.face) {
        layout.style.background = SDL_MapRGB(s->format, layout.br, layout.bg, layout.bb);
        // Shifting by minus the area's corner puts that corner at pixel 0,0. For an area starting
        // at x -2, the text's origin lands at x 2, and the ink left of the origin is kept.
        SDL_PrintLayoutString(s.get(), &f.font, -area.x, -area.y, color, &layout.style, text->c_str());
    } else if (size) {
        SDL_PrintStringUTF8Sized(s.get(), &f.font, 0, 0, gw, gh, color, text->c_str());
    } else {
        SDL_PrintStringUTF8(s.get(), &f.font, 0, 0, color, text->c_str());
    }
    if (!write_png(args.positional[1].c_str(), s.get(), error)) return fail(error);
    // Printed only when the PNG went to a named file, as this line would otherwise be mixed into
    // the PNG's bytes on stdout.
    if (!is_stdout(args.positional[1])) std::printf("%s: %dx%d\n", args.positional[1].c_str(), s->w, s->h);
    return 0;
}

namespace {

// The file a page is written to with --page all: OUT.png gives
// OUT-0400.png for the page from U+0400 (the hex digits of its first code
// point, as --page and import --first take it).
std::string page_file(const std::string& out, uint32_t first) {
    // Drops the "U+" of a text such as U+0400.
    const std::string digits = code_point_text(first).substr(2);
    const size_t slash = out.rfind('/');
    const size_t dot = out.rfind('.');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    // The dot counts as an extension only inside the file name and not as its first character.
    // "out/font.png" gives "out/font-0400.png"; "a.b/out" gives "a.b/out-0400", and ".png" gives
    // ".png-0400".
    if (dot == std::string::npos || dot <= name) return out + "-" + digits;
    return out.substr(0, dot) + "-" + digits + out.substr(dot);
}

}  // namespace

int sheet_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {"--bpp", "--color", "--page"}, {});
    if (args.help) return std::fputs(usage_of("sheet").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    const std::string* page = args.get("--page");
    const bool all = page != nullptr && *page == "all";
    // The size test guards the index, since the number of arguments has not been checked yet at
    // this point.
    if (all && args.positional.size() == 2 && args.positional[1] == "-")
        return usage_error("--page all writes a file for each page: give it a file name, not -");
    if (const int status = input_and_output(args, "sheet takes a font file and an output file (see --help)"))
        return status;
    uint32_t code = 0;
    if (page != nullptr && !all && !parse_code_point_arg(*page, code))
        return usage_error("--page takes all or a code point of the page (U+0400, 0x400, 1024 or one character), "
                           "not '" + *page + "'");
    DrawOptions o;
    std::string error;
    if (!parse_draw_options(args, o, error)) return usage_error(error);
    FontHolder f, labels;
    if (!f.read(args.positional[0], error)) return fail(error);
    // The labels' font is built in memory from the patterns in sheet_draw.h; only f is read from a
    // file.
    make_label_font(&labels.font);
    const std::string& out = args.positional[1];

    // Shared by both kinds of picture. It makes the black surface, maps the three colours to its
    // format and hands them to draw_on, along with a rectangle fill and a pixel store bound to
    // that surface. An empty Surface means that none could be made.
    auto draw = [&](const SheetLayout& layout, auto&& draw_on) {
        Surface s = make_surface(layout.width(), layout.height(), o.bits);
        if (!s) return Surface();
        const Uint32 grid = SDL_MapRGB(s->format, 80, 80, 80), ink = SDL_MapRGB(s->format, o.r, o.g, o.b);
        const Uint32 label = SDL_MapRGB(s->format, 160, 160, 160);
        draw_on(
            s.get(), grid, ink, label,
            [&](int x, int y, int w, int h, Uint32 pixel) {
                SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
                SDL_FillRect(s.get(), &r, pixel);
            },
            [&](int x, int y, Uint32 pixel) { SDL_SetPixel(s.get(), x, y, pixel); });
        return s;
    };
    // On failure the message is left in the command's error, which the callers pass to fail.
    auto write = [&](const std::string& path, SDL_Surface* s) {
        if (!write_png(path.c_str(), s, error)) return false;
        if (!is_stdout(path)) std::printf("%s: %dx%d\n", path.c_str(), s->w, s->h);
        return true;
    };

    if (page == nullptr) {
        // For an 8x16 font a cell is max(8, 9) + 2 = 11 wide and 16 + 7 + 2 = 25 high, so the
        // sheet is 16 * 11 + 1 = 177 by 8 * 25 + 1 = 201 pixels.
        Surface s = draw(SheetLayout(f.font.width, f.font.height), [&](SDL_Surface* on, Uint32 grid, Uint32 ink,
                                                                        Uint32 label, auto&& fill, auto&& put) {
            draw_sheet(on, f.font, &labels.font, grid, ink, label, fill, put);
        });
        if (!s) return fail("cannot make the sheet's surface");
        if (!write(out, s.get())) return fail(error);
        // This sheet shows codes 0 to 127 only, so a font with more gets a hint. The sheet is
        // already written and the command still succeeds.
        if (const size_t more = SDL_font_char_count(&f.font))
            std::fprintf(stderr, "mxfont: the font also holds %zu glyph%s beyond code 127: --page CODE draws the page "
                                 "of 256 code points holding CODE, --page all every page\n",
                         more, more == 1 ? "" : "s");
        return 0;
    }
    uint32_t last_code = 0;
    const std::vector<uint32_t> pages = font_pages(f.font, last_code);
    std::vector<uint32_t> chosen = pages;
    if (!all) {
        // Rounds down to the start of the page by integer division: U+0416 is 1046, 1046 / 256 is
        // 4, and 4 * 256 is 1024, U+0400.
        const uint32_t first = code / SheetLayout::kPageCodes * SheetLayout::kPageCodes;
        // The search relies on font_pages giving its pages in rising order. Page 0 is always among
        // them, so a code below 256 is never refused here.
        if (!std::binary_search(pages.begin(), pages.end(), first))
            return fail("'" + args.positional[0] + "' holds no glyph from " + code_point_text(first) + " to " +
                        code_point_text(first + SheetLayout::kPageCodes - 1) + " (it holds U+0000 to " +
                        code_point_text(last_code) + " in " + std::to_string(pages.size()) + " page" +
                        (pages.size() == 1 ? "" : "s") + "; --page all draws them)");
        chosen = {first};
    }
    // A pass of its own, so that a clash between any page's file name and the font is found before
    // the first page is written. The check made earlier saw only the name given, not the names
    // derived from it.
    for (const uint32_t first : chosen) {
        const std::string path = all ? page_file(out, first) : out;
        if (all && same_regular_file(args.positional[0], path))
            return usage_error("the output '" + path + "' is the input '" + args.positional[0] +
                               "'; choose another output file");
    }
    // Each surface is freed before the next page is drawn, so only one is held at a time. A
    // failure ends the loop, and the pages written before it stay on disk.
    for (const uint32_t first : chosen) {
        Surface s = draw(SheetLayout::page(f.font.width, f.font.height), [&](SDL_Surface* on, Uint32 grid, Uint32 ink,
                                                                              Uint32 label, auto&& fill, auto&& put) {
            draw_page(on, f.font, first, &labels.font, grid, ink, label, fill, put);
        });
        if (!s) return fail("cannot make the sheet's surface");
        if (!write(all ? page_file(out, first) : out, s.get())) return fail(error);
    }
    return 0;
}

}  // namespace mxfont
