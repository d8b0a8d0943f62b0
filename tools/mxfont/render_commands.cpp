// mxfont render FONT.mxf OUT.png --text TEXT [--glyph-size WxH] [--bpp 8|16|24|32] [--color RRGGBB]
// mxfont sheet FONT.mxf OUT.png [--bpp 8|16|24|32] [--color RRGGBB]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cli.h"
#include "commands.h"
#include "draw/draw.h"
#include "png_file.h"
#include "sheet_draw.h"

namespace mxfont {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A black software surface; 8 bits get a 3-3-2 colour palette.
Surface make_surface(int w, int h, int bits) {
    Uint32 r = 0xFF0000, g = 0xFF00, b = 0xFF;
    if (bits == 8) r = 0xE0, g = 0x1C, b = 0x03;
    if (bits == 16) r = 0xF800, g = 0x07E0, b = 0x1F;
    Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, r, g, b, 0));
    if (s) SDL_FillRect(s.get(), nullptr, 0);
    return s;
}

struct DrawOptions {
    int bits = 32;
    Uint8 r = 255, g = 255, b = 255;
};

bool parse_draw_options(const Args& args, DrawOptions& o, std::string& error) {
    if (const std::string* v = args.get("--bpp")) {
        if (!parse_int(*v, 8, 32, o.bits) || o.bits % 8 != 0) {
            error = "--bpp takes 8, 16, 24 or 32, not '" + *v + "'";
            return false;
        }
    }
    if (const std::string* v = args.get("--color"); v && !parse_color(*v, o.r, o.g, o.b)) {
        error = "--color takes RRGGBB, six hex digits, not '" + *v + "'";
        return false;
    }
    return true;
}

}  // namespace

int render_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {"--text", "--glyph-size", "--bpp", "--color"}, {});
    if (args.help) return std::fputs(usage_of("render").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    if (const int status = input_and_output(args, "render takes a font file and an output file (see --help)"))
        return status;
    const std::string* text = args.get("--text");
    if (text == nullptr) return usage_error("render needs --text");
    DrawOptions o;
    std::string error;
    if (!parse_draw_options(args, o, error)) return usage_error(error);
    int gw = 0, gh = 0;
    const std::string* size = args.get("--glyph-size");
    if (size != nullptr && !parse_size(*size, 100000, gw, gh))
        return usage_error("--glyph-size takes WxH, each from 1 to 100000, not '" + *size + "'");

    FontHolder f;
    if (!f.read(args.positional[0], error)) return fail(error);
    int replaced = 0;
    const SDL_TextSize box = size ? SDL_MeasureStringUTF8Sized(&f.font, 0, 0, gw, gh, text->c_str(), &replaced)
                                  : SDL_MeasureStringUTF8(&f.font, 0, 0, text->c_str(), &replaced);
    if (replaced > 0)
        std::fprintf(stderr, "mxfont: the font has no glyph for %d character%s of the text (or %s not UTF-8): "
                             "drawn as its replacement\n",
                     replaced, replaced == 1 ? "" : "s", replaced == 1 ? "it is" : "they are");
    if (box.w == 0) return fail("the text draws nothing with this font");
    if (static_cast<long long>(box.w) * box.h > 64LL * 1024 * 1024)
        return fail("the picture would be " + std::to_string(box.w) + "x" + std::to_string(box.h) + ", too large");
    Surface s = make_surface(box.w, box.h, o.bits);
    if (!s) return fail("cannot make a " + std::to_string(box.w) + "x" + std::to_string(box.h) + " surface");
    const Uint32 color = SDL_MapRGB(s->format, o.r, o.g, o.b);
    if (size) SDL_PrintStringUTF8Sized(s.get(), &f.font, 0, 0, gw, gh, color, text->c_str());
    else SDL_PrintStringUTF8(s.get(), &f.font, 0, 0, color, text->c_str());
    if (!write_png(args.positional[1].c_str(), s.get(), error)) return fail(error);
    if (!is_stdout(args.positional[1])) std::printf("%s: %dx%d\n", args.positional[1].c_str(), box.w, box.h);
    return 0;
}

int sheet_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {"--bpp", "--color"}, {});
    if (args.help) return std::fputs(usage_of("sheet").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    if (const int status = input_and_output(args, "sheet takes a font file and an output file (see --help)"))
        return status;
    DrawOptions o;
    std::string error;
    if (!parse_draw_options(args, o, error)) return usage_error(error);
    FontHolder f, labels;
    if (!f.read(args.positional[0], error)) return fail(error);
    make_label_font(&labels.font);

    const SheetLayout sheet(f.font.width, f.font.height);
    Surface s = make_surface(sheet.width(), sheet.height(), o.bits);
    if (!s) return fail("cannot make the sheet's surface");
    const Uint32 grid = SDL_MapRGB(s->format, 80, 80, 80), ink = SDL_MapRGB(s->format, o.r, o.g, o.b);
    const Uint32 label = SDL_MapRGB(s->format, 160, 160, 160);
    draw_sheet(
        s.get(), f.font, &labels.font, grid, ink, label,
        [&](int x, int y, int w, int h, Uint32 pixel) {
            SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
            SDL_FillRect(s.get(), &r, pixel);
        },
        [&](int x, int y, Uint32 pixel) { SDL_SetPixel(s.get(), x, y, pixel); });
    if (!write_png(args.positional[1].c_str(), s.get(), error)) return fail(error);
    if (!is_stdout(args.positional[1])) std::printf("%s: %dx%d\n", args.positional[1].c_str(), s->w, s->h);
    return 0;
}

}  // namespace mxfont
