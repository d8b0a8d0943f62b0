#!/usr/bin/env bash
# mxfont export round trip: a font exported as C++ source, and as C99
# source with its header, compiled and run, writes the same font file
# again: fonts whose drawn cells hold one value (kept as bits; one of them
# with INT32_MIN as its blank), one of many values (kept whole), and one
# that carries metrics (whose name needs escapes), and one with glyphs
# beyond code 127 as well. The C source compiles
# warning-free as C99 and links into a C program and, through its header,
# into a C++ one.
#
#   export_test.sh MXFONT SOURCE_DIR LIBRARY
set -euo pipefail
mxfont=$1 source_dir=$2 library=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The fonts, from a tiny program of the library's own.
cat >make.cpp <<'CPP'
#include <cstring>

#include "font/font.h"
int main() {
    SDL_Font f;
    SDL_zero(&f);
    SDL_init_font(&f, 3, 4, 0);
    f.blank = 7;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 4; ++y) f.glyphs[c][x][y] = (c + x + y) % 3 ? 7 : -9;
    SDL_write_font(&f, "bits.mxf");
    for (int c = 0; c < 128; ++c) f.glyphs[c][1][2] = c * 1000 - 2147483647 - 1;
    SDL_write_font(&f, "values.mxf");
    f.blank = -2147483647 - 1;  // blank cells filled with a value that has no literal
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 4; ++y) f.glyphs[c][x][y] = (c + x + y) % 3 ? f.blank : -9;
    SDL_write_font(&f, "min-blank.mxf");
    SDL_FontMetrics m;
    SDL_get_font_metrics(&f, &m);
    m.ascent = 3, m.descent = -1, m.line_skip = 5, m.baseline = 2, m.monospaced = 1;
    std::strcpy(m.name, "Say \"Caf\xC3\xA9\" \\ 7 ?\?/");  // an octal escape must not run into the 7, nor "??/" be a trigraph
    for (int c = 0; c < 128; ++c) m.glyphs[c].advance = c % 7, m.glyphs[c].left = 2 - c % 5;
    SDL_set_font_metrics(&f, &m);
    SDL_write_font(&f, "metrics.mxf");
    // Glyphs beyond code 127 (3 x 4 cells: one byte a row) with metrics of their own.
    const uint32_t codes[] = {0xE9, 0xEA, 0x416, 0x10FFFF};
    unsigned char bits[4 * 4];
    for (int i = 0; i < 16; ++i) bits[i] = static_cast<unsigned char>((i * 37) & 0xE0);
    const SDL_GlyphMetrics glyphs[] = {{3, 0}, {0, -1000}, {1000, 1000}, {4, -1}};
    SDL_set_font_chars(&f, 4, codes, bits, glyphs);
    SDL_write_font(&f, "chars.mxf");
    SDL_free_font(&f);
}
CPP
cat >use.cpp <<'CPP'
#include "font/font.h"
void exported(SDL_Font* font);
int main(int, char** argv) {
    SDL_Font f;
    SDL_zero(&f);
    exported(&f);
    SDL_write_font(&f, argv[1]);
    SDL_free_font(&f);
}
CPP
cat >use.c <<'C'
#include "exported.h"
int main(int argc, char** argv) {
    SDL_Font f;
    (void)argc;
    SDL_zero(&f);
    exported(&f);
    SDL_write_font(&f, argv[1]);
    SDL_free_font(&f);
    return 0;
}
C
cat >use-header.cpp <<'CPP'
#include "exported.h"
int main(int, char** argv) {
    SDL_Font f;
    SDL_zero(&f);
    exported(&f);
    SDL_write_font(&f, argv[1]);
    SDL_free_font(&f);
}
CPP
# shellcheck disable=SC2046
build() { c++ -std=c++17 -I"$source_dir" "$@" "$library" $(pkg-config --cflags --libs sdl); }
# shellcheck disable=SC2046
c99() { cc -std=c99 -Wall -Wextra -Werror -I"$source_dir" $(pkg-config --cflags sdl) "$@"; }
# shellcheck disable=SC2046
link_c() { cc "$@" "$library" -lstdc++ -lm $(pkg-config --libs sdl); }
build make.cpp -o make && ./make
for font in bits min-blank values metrics chars; do
    "$mxfont" export "$font.mxf" "$font.cpp" --name exported >/dev/null
    build use.cpp "$font.cpp" -o "use-$font"
    "./use-$font" "again-$font.mxf"
    cmp "$font.mxf" "again-$font.mxf" || { echo "FAIL: $font.mxf does not come back from its C++ source"; exit 1; }

    mkdir -p "c-$font" && (
        cd "c-$font"
        "$mxfont" export "../$font.mxf" exported.c --name exported >/dev/null
        c99 -c exported.c -o exported.o
        c99 -c ../use.c -I. -o use.o
        link_c use.o exported.o -o use
        ./use "again.mxf"
        cmp "../$font.mxf" again.mxf || { echo "FAIL: $font.mxf does not come back from its C source"; exit 1; }
        # shellcheck disable=SC2046
        c++ -std=c++11 -Wall -Wextra -Werror -I. -I"$source_dir" $(pkg-config --cflags sdl) -c ../use-header.cpp \
            -o use-header.o
        # shellcheck disable=SC2046
        c++ use-header.o exported.o "$library" $(pkg-config --libs sdl) -o use-header
        ./use-header "again-c++.mxf"
        cmp "../$font.mxf" again-c++.mxf || { echo "FAIL: $font.mxf through its C header from C++ differs"; exit 1; }
    )
done
[ "$(wc -c <metrics.mxf)" -gt "$(wc -c <bits.mxf)" ] || { echo "FAIL: metrics.mxf carries no metrics"; exit 1; }
[ "$(wc -c <chars.mxf)" -gt "$(wc -c <metrics.mxf)" ] || { echo "FAIL: chars.mxf carries no glyphs beyond 127"; exit 1; }
for font in bits min-blank; do
    grep -q 'const unsigned char kCells' "$font.cpp" || { echo "FAIL: $font: one ink value is not kept as bits"; exit 1; }
done
grep -q 'const int32_t kCells' values.cpp || { echo "FAIL: many ink values are not kept whole"; exit 1; }
echo ok
