#!/usr/bin/env bash
# mxfont export round trip: a font exported as C++ source, compiled and
# run, writes the same font file again: fonts whose drawn cells hold one
# value (kept as bits; one of them with INT32_MIN as its blank) and one of
# many values (kept whole).
#
#   export_test.sh MXFONT SOURCE_DIR LIBRARY
set -euo pipefail
mxfont=$1 source_dir=$2 library=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The fonts, from a tiny program of the library's own.
cat >make.cpp <<'CPP'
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
# shellcheck disable=SC2046
build() { c++ -std=c++17 -I"$source_dir" "$@" "$library" $(pkg-config --cflags --libs sdl); }
build make.cpp -o make && ./make
for font in bits min-blank values; do
    "$mxfont" export "$font.mxf" "$font.cpp" --name exported >/dev/null
    build use.cpp "$font.cpp" -o "use-$font"
    "./use-$font" "again-$font.mxf"
    cmp "$font.mxf" "again-$font.mxf" || { echo "FAIL: $font.mxf does not come back from its source"; exit 1; }
done
for font in bits min-blank; do
    grep -q 'const unsigned char kCells' "$font.cpp" || { echo "FAIL: $font: one ink value is not kept as bits"; exit 1; }
done
grep -q 'const int32_t kCells' values.cpp || { echo "FAIL: many ink values are not kept whole"; exit 1; }
echo ok
