#!/usr/bin/env bash
# End-to-end tests of the demo program.
#
#   demo_test.sh startup DEMO FONT          start-up failures on the dummy driver
#   demo_test.sh sigterm DEMO FONT          SIGTERM ends a running demo with status 0
#   demo_test.sh window DEPTH DEMO FONT XWIN
#       under a virtual X server: the window shows exactly the message's pixels,
#       and WM_DELETE_WINDOW ends the program with status 0; status 77, with a
#       "skipped: REASON" line, where this SDL cannot set that depth
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
failures=0
cleanup() {
    [ -n "${demo_pid:-}" ] && kill -9 "$demo_pid" 2>/dev/null
    [ "$(type -t xvfb_stop)" = function ] && xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# shellcheck source=wait.sh
. "$here/wait.sh"

# expect_startup_failure NAME DRIVER FONTFILE-OR-EMPTY MESSAGE
expect_startup_failure() {
    local name=$1 driver=$2 font=$3 message=$4 dir="$work/$1"
    mkdir -p "$dir"
    [ -n "$font" ] && cp "$font" "$dir/arial.mxf"
    (cd "$dir" && SDL_VIDEODRIVER=$driver "$demo" >out 2>err) &
    wait_for $! 60
    [ "$status" = 1 ] || fail "$name: exit status $status, expected 1"
    [ "$(cat "$dir/err")" = "$message" ] || fail "$name: stderr was '$(cat "$dir/err")'"
    [ "$(wc -l <"$dir/err")" = 1 ] || fail "$name: stderr is not one line"
    [ -s "$dir/out" ] && fail "$name: wrote to stdout"
}

# The dummy driver's tests set a video mode; on the compatibility layer
# the leak check can tell SDL's blocks from the demo's only with full
# stacks (see lsan.supp). Outside the sanitizer build this does nothing.
full_stacks() {
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
}

startup() {
    full_stacks
    printf '\x9b\xff\xff\xff' >"$work/bad-magic.mxf"
    expect_startup_failure "no font" dummy "" " Error reading font arial.mxf ! "
    expect_startup_failure "wrong magic" dummy "$work/bad-magic.mxf" " Error reading font arial.mxf ! "
    expect_startup_failure "no video" nonexistent "$font" "Error Initalizing SDL!"
}

sigterm() {
    full_stacks
    cp "$font" "$work/arial.mxf"
    (cd "$work" && exec env SDL_VIDEODRIVER=dummy "$demo") &
    demo_pid=$!
    # SIGTERM before SDL has installed its handler would end the demo by
    # the signal's default action, which is not what this test is about.
    wait_until 60 catches_sigterm "$demo_pid" "$demo" || { fail "the demo did not start handling SIGTERM within 60 s"; return; }
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo did not keep running"
    kill -TERM "$demo_pid"
    wait_for "$demo_pid" 60 || fail "the demo did not end within 60 s of SIGTERM"
    [ "$status" = 0 ] || fail "exit status $status after SIGTERM"
    demo_pid=
}

# Lit pixels as white on black, in a 640 x 480 picture. Near-black counts as
# black: a 16-bit screen reads back black as a dark grey.
lit_mask() {
    convert "$1" -background black -extent 640x480 -fx 'max(r,max(g,b))>0.05' -colorspace gray "$2"
}

# True once a shot of window $1 has lit pixels; leaves them in shot-lit.png.
shows_a_frame() {
    import -window "$1" "$work/shot.png" 2>/dev/null || return 1
    lit_mask "$work/shot.png" "$work/shot-lit.png"
    [ "$(convert "$work/shot-lit.png" -format '%[fx:mean>0]' info:)" = 1 ]
}

window() {
    case "$depth:${MXFONT_SDL_VERSION:-}" in
        8:1.2.[5-9]*)
            echo "skipped: the compatibility layer over SDL2 cannot set 8-bit x11 modes"
            exit 77
            ;;
    esac
    # On the SDL 1.2 compatibility layer (1.2.50 and later) SDL2's x11 driver
    # loads and unloads modules that leave blocks behind; once unloaded, no
    # leak report can name them, so leaks are not checked here. The dummy
    # driver's tests above and valgrind check the demo's own.
    case "${MXFONT_SDL_VERSION:-}" in
        1.2.[5-9]*) export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" ;;
    esac
    # shellcheck source=../../tools/xvfb.sh
    . "$here/../../tools/xvfb.sh"
    xvfb_start "$depth" || { fail "no Xvfb"; return; }
    cp "$font" "$work/arial.mxf"
    (cd "$work" && exec env SDL_VIDEODRIVER=x11 "$demo") &
    demo_pid=$!
    local id
    id=$("$xwin" find 640x480 60) || { fail "no 640x480 window appeared"; return; }
    # What the message covers, from the font file and the layout rules alone.
    python3 "$here/expected_text.py" "$font" $'This is a test of the font \n function!\n =)' 640 480 \
        "$work/expected.pgm"
    convert "$work/expected.pgm" "$work/expected-lit.png"
    # Before the first frame, or in a colour too dark for the screen's
    # depth, the window shows no lit pixel: take shots until one does.
    if wait_until 60 shows_a_frame "$id"; then
        diff=$(compare -metric AE "$work/shot-lit.png" "$work/expected-lit.png" null: 2>&1)
        [ "$diff" = 0 ] || fail "$depth bits: $diff pixels differ from the message's expected pixels"
    else
        fail "$depth bits: no frame with lit pixels within 60 s"
    fi
    "$xwin" close "$id"
    wait_for "$demo_pid" 60 || fail "$depth bits: the demo did not end within 60 s of WM_DELETE_WINDOW"
    [ "$status" = 0 ] || fail "$depth bits: exit status $status after closing"
    demo_pid=
}

case "$1" in
    startup) demo=$2 font=$3; startup ;;
    sigterm) demo=$2 font=$3; sigterm ;;
    window) depth=$2 demo=$3 font=$4 xwin=$5; window ;;
    *) echo "unknown test $1"; exit 2 ;;
esac
[ "$failures" = 0 ] && echo "ok"
exit $((failures > 0))
