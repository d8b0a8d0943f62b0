// mxfont info FONT.mxf [--glyph C]
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli.h"
#include "commands.h"
#include "font_ink.h"

namespace mxfont {

namespace {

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
    if (args.help) return std::fputs(usage_of("info").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    if (args.positional.size() != 1) return usage_error("info takes one font file (see --help)");
    const std::string& path = args.positional[0];

    int code = -1;
    if (const std::string* v = args.get("--glyph"); v && !parse_glyph(*v, code))
        return usage_error("--glyph takes one character or a code from 0x00 to 0x7F, not '" + *v + "'");

    FontHolder f;
    std::string error;
    struct stat st;
    if (!f.read(path, error) || stat(path.c_str(), &st) != 0) {
        // Not an .mxf font, but one FreeType reads: say what convert would take from it.
        std::string faces_error;
        if (std::strstr(error.c_str(), "not an mxfont font file") != nullptr && code < 0 &&
            print_faces(path, faces_error) == 0)
            return 0;
        return fail(error);
    }
    const SDL_Font& font = f.font;
    if (code >= 0) {
        print_glyph(font, code);
        return 0;
    }
    const long long cells = 128LL * font.width * font.height;
    std::printf("%s: %dx%d cells, blank %d\n", path.c_str(), font.width, font.height, font.blank);
    const long long after = st.st_size - 16 - 4 * cells;
    std::printf("file: %lld bytes (header 16, %lld of %lld cells present%s)\n", static_cast<long long>(st.st_size),
                std::min<long long>((st.st_size - 16) / 4, cells), cells,
                after > 0 ? (", " + std::to_string(after) + " bytes after the glyphs").c_str() : "");
    const SDL_FontMetrics* m = font.metrics;
    if (m != nullptr) {
        const std::string name = m->name[0] != '\0' ? "\"" + std::string(m->name) + "\"" : "no name";
        std::printf("metrics: %s, %s; ascent %d, descent %d, line skip %d, baseline above cell row %d\n",
                    name.c_str(), m->monospaced ? "monospaced" : "proportional", m->ascent, m->descent, m->line_skip,
                    m->baseline);
    } else if (!f.refused.empty()) {
        std::printf("metrics: none (%s)\n", f.refused.substr(f.refused.find("metrics block")).c_str());
    } else {
        std::printf("metrics: none in the file\n");
    }
    // With metrics, each glyph's advance and the pen-relative column of its
    // cell column 0, and the glyphs without ink that move the pen.
    std::printf(m != nullptr ? "code  char  ink box (x y w h)  advance  left\n" : "code  char  ink box (x y w h)\n");
    for (int c = 0; c < 128; ++c) {
        const InkBox box = ink_box(font, c);
        if (box.w == 0 && (m == nullptr || m->glyphs[c].advance == 0)) continue;
        const char shown = c >= 33 && c <= 126 ? static_cast<char>(c) : ' ';
        char ink[48] = "-";
        if (box.w > 0) std::snprintf(ink, sizeof ink, "%d %d %d %d", box.x, box.y, box.w, box.h);
        if (m == nullptr) std::printf("%4d  %c     %s\n", c, shown, ink);
        else std::printf("%4d  %c     %-17s  %7d  %4d\n", c, shown, ink, m->glyphs[c].advance, m->glyphs[c].left);
    }
    return 0;
}

}  // namespace mxfont
