#!/usr/bin/env bash
# The built-in font's source is what the converter and the source export
# make of misc-fixed 6x13 today.
#
#   builtin_font_test.sh MXFONT SOURCE.cpp
set -euo pipefail
mxfont=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$mxfont" convert /usr/share/fonts/X11/misc/6x13.pcf.gz "$work/builtin.mxf" --cell 8x13 >/dev/null
"$mxfont" export "$work/builtin.mxf" "$work/builtin_font.cpp" --name SDL_init_builtin_font >/dev/null
if ! diff -u "$source" "$work/builtin_font.cpp"; then
    echo "FAIL: $source is not what the tool makes; remake it with"
    echo "  mxfont convert /usr/share/fonts/X11/misc/6x13.pcf.gz builtin.mxf --cell 8x13"
    echo "  mxfont export builtin.mxf font/builtin_font.cpp --name SDL_init_builtin_font"
    exit 1
fi
echo ok
