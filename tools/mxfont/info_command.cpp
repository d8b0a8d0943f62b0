// mxfont info FONT.mxf [--glyph C]
#include <sys/stat.h>

#include <cstdio>

#include "cli.h"
#include "commands.h"
#include "font/font.h"
#include "font_ink.h"

namespace mxfont {

namespace {

const char* kUsage =
    "usage: mxfont info FONT.mxf [--glyph C]\n"
    "Prints the font's header, file size and, for each code that draws anything, its ink box.\n"
    "  --glyph C   print glyph C (a character, or a code 0..127 of two or more digits) as text art\n";

void print_glyph(const SDL_Font& font, int code) {
    std::printf("glyph %d, %dx%d ('#' drawn):\n", code, font.width, font.height);
    for (int y = 0; y < font.height; ++y) {
        for (int x = 0; x < font.width; ++x) std::putchar(font.glyphs[code][x][y] != font.blank ? '#' : '.');
        std::putchar('\n');
    }
}

}  // namespace

int info_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {"--glyph"}, {});
    if (args.help) return std::fputs(kUsage, stdout), 0;
    if (!args.error.empty()) return fail(args.error);
    if (args.positional.size() != 1) return fail("info takes one font file (see --help)");
    const char* path = args.positional[0].c_str();

    int code = -1;
    if (const std::string* v = args.get("--glyph")) {
        if (v->size() == 1 && static_cast<unsigned char>((*v)[0]) < 128) code = static_cast<unsigned char>((*v)[0]);
        else if (!parse_int(*v, 0, 127, code)) return fail("--glyph takes a character or a code 0..127, not '" + *v + "'");
    }

    SDL_Font font;
    SDL_zero(&font);
    struct stat st;
    if (!SDL_read_font(&font, path) || stat(path, &st) != 0) {
        SDL_free_font(&font);
        return fail(SDL_GetError());
    }
    if (code >= 0) {
        print_glyph(font, code);
        SDL_free_font(&font);
        return 0;
    }
    const long long cells = 128LL * font.width * font.height;
    std::printf("%s: %dx%d cells, blank %d\n", path, font.width, font.height, font.blank);
    std::printf("file: %lld bytes (header 16, %lld of %lld cells present)\n", static_cast<long long>(st.st_size),
                std::min<long long>((st.st_size - 16) / 4, cells), cells);
    std::printf("code  char  ink box (x y w h)\n");
    for (int c = 0; c < 128; ++c) {
        const InkBox box = ink_box(font, c);
        if (box.w == 0) continue;
        const char shown = c >= 33 && c <= 126 ? static_cast<char>(c) : ' ';
        std::printf("%4d  %c     %d %d %d %d\n", c, shown, box.x, box.y, box.w, box.h);
    }
    SDL_free_font(&font);
    return 0;
}

}  // namespace mxfont
