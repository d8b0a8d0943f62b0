#!/usr/bin/env bash
# Makes the pictures of the README's "Laying out text" with mxfont render:
# the demo's font (Liberation Sans in a 20 x 25 cell) and Liberation Mono,
# as a build makes them.
#
#   docs/layout_pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
tool=$build/tools/mxfont/mxfont
sans=$build/demo/arial.mxf
mono=$build/tests/mono.mxf

# picture NAME FONT OPTIONS...: docs/layout-NAME.png
picture() {
    local name=$1 font=$2
    shift 2
    "$tool" render "$font" "$here/layout-$name.png" --bpp 8 "$@" >/dev/null
}

words='This is a test: i x, W x.'
picture cells "$sans" --text "$words"
picture face "$sans" --text "$words" --layout face
for align in left center right; do
    picture "$align" "$sans" --text $'Score\n31337\nHigh score' --layout face --width 160 --align "$align" \
        --background 303030
done
picture wrap "$sans" --layout face --width 240 --wrap \
    --text 'The old man looks up from his map. It is dangerous to go alone: take this lamp.'
picture letter-spacing "$sans" --text 'GAME OVER' --layout face --letter-spacing 4
picture tab "$sans" --text $'1.\tWILLOW\t31337\n2.\tAL\t12000' --layout face --tab 80
picture background "$sans" --text '  READY  ' --layout face --background 803020
for style in bold italic underline strikethrough; do
    picture "$style" "$sans" --text "Text in $style" --layout face "--$style"
done
picture monospaced "$mono" --text "[00:03] Let's go!" --layout face
picture scaled "$sans" --text 'Scaled 2x' --layout face --glyph-size 40x50 --letter-spacing 2
