#!/usr/bin/env bash
# End-to-end tests of the demo program.
#
#   demo_test.sh startup DEMO FONT          start-up failures on the dummy driver
#   demo_test.sh sigterm DEMO FONT          SIGTERM ends a running demo with status 0
#   demo_test.sh window DEPTH DEMO FONT MXFONT XWIN
#       under a virtual X server: the window shows exactly the message's pixels,
#       and WM_DELETE_WINDOW ends the program with status 0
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

# Waits up to SECONDS for pid to end; sets status, or fails and kills it.
wait_for() {
    local pid=$1 seconds=$2 waited=0
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$waited" -ge $((seconds * 20)) ]; then
            kill -9 "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            status=timeout
            return 1
        fi
        sleep 0.05
        waited=$((waited + 1))
    done
    wait "$pid"
    status=$?
}

# expect_startup_failure NAME DRIVER FONTFILE-OR-EMPTY MESSAGE
expect_startup_failure() {
    local name=$1 driver=$2 font=$3 message=$4 dir="$work/$1"
    mkdir -p "$dir"
    [ -n "$font" ] && cp "$font" "$dir/arial.mxf"
    (cd "$dir" && SDL_VIDEODRIVER=$driver "$demo" >out 2>err) &
    wait_for $! 5
    [ "$status" = 1 ] || fail "$name: exit status $status, expected 1"
    [ "$(cat "$dir/err")" = "$message" ] || fail "$name: stderr was '$(cat "$dir/err")'"
    [ "$(wc -l <"$dir/err")" = 1 ] || fail "$name: stderr is not one line"
    [ -s "$dir/out" ] && fail "$name: wrote to stdout"
}

startup() {
    printf '\x9b\xff\xff\xff' >"$work/bad-magic.mxf"
    expect_startup_failure "no font" dummy "" " Error reading font arial.mxf ! "
    expect_startup_failure "wrong magic" dummy "$work/bad-magic.mxf" " Error reading font arial.mxf ! "
    expect_startup_failure "no video" nonexistent "$font" "Error Initalizing SDL!"
}

sigterm() {
    cp "$font" "$work/arial.mxf"
    (cd "$work" && exec env SDL_VIDEODRIVER=dummy "$demo") &
    demo_pid=$!
    sleep 1
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo did not keep running"
    kill -TERM "$demo_pid"
    wait_for "$demo_pid" 1 || fail "the demo did not end within a second of SIGTERM"
    [ "$status" = 0 ] || fail "exit status $status after SIGTERM"
    demo_pid=
}

# Lit pixels as white on black, in a 640 x 480 picture. Near-black counts as
# black: a 16-bit screen reads back black as a dark grey.
lit_mask() {
    convert "$1" -background black -extent 640x480 -fx 'max(r,max(g,b))>0.05' -colorspace gray "$2"
}

window() {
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
    id=$("$xwin" find 640x480 10) || { fail "no 640x480 window appeared"; return; }
    sleep 0.5
    "$mxfont" render "$font" "$work/expected.png" --text $'This is a test of the font \n function!\n =)' >/dev/null
    lit_mask "$work/expected.png" "$work/expected-lit.png"
    local diff=-1 tries
    # A frame in a colour too dark for the screen's depth shows no pixels; take another.
    for tries in 1 2 3 4 5; do
        import -window "$id" "$work/shot.png"
        lit_mask "$work/shot.png" "$work/shot-lit.png"
        [ "$(convert "$work/shot-lit.png" -format '%[fx:mean>0]' info:)" = 1 ] || continue
        diff=$(compare -metric AE "$work/shot-lit.png" "$work/expected-lit.png" null: 2>&1)
        break
    done
    [ "$diff" = 0 ] || fail "$depth bits: $diff pixels differ from the library's drawing of the message"
    "$xwin" close "$id"
    wait_for "$demo_pid" 2 || fail "$depth bits: the demo did not end within two seconds of WM_DELETE_WINDOW"
    [ "$status" = 0 ] || fail "$depth bits: exit status $status after closing"
    demo_pid=
}

case "$1" in
    startup) demo=$2 font=$3; startup ;;
    sigterm) demo=$2 font=$3; sigterm ;;
    window) depth=$2 demo=$3 font=$4 mxfont=$5 xwin=$6; window ;;
    *) echo "unknown test $1"; exit 2 ;;
esac
[ "$failures" = 0 ] && echo "ok"
exit $((failures > 0))
