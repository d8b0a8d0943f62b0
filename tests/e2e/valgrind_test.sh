#!/usr/bin/env bash
# The demo and the mxfont command under valgrind's memcheck on their main
# paths: no invalid access, no use of unset memory, no leak.
#
#   valgrind_test.sh DEMO MXFONT FONT.mxf FONTFILE
set -uo pipefail
demo=$1 mxfont=$2 font=$3 ttf=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
# shellcheck source=wait.sh
. "$here/wait.sh"
memcheck=(valgrind -q --error-exitcode=99 --suppressions="$here/../valgrind.supp" --leak-check=full --errors-for-leak-kinds=definite,indirect
          --show-leak-kinds=definite,indirect)

# check NAME EXPECTED-STATUS COMMAND...
check() {
    local name=$1 want=$2
    shift 2
    (cd "$work" && "${memcheck[@]}" "$@" >"$work/out" 2>"$work/err")
    local status=$?
    if [ "$status" != "$want" ]; then
        echo "FAIL: $name: status $status (99 is a memcheck error)"
        cat "$work/err"
        failures=$((failures + 1))
    fi
}

cp "$font" "$work/arial.mxf"
printf 'not a font' >"$work/junk.mxf"
check "mxfont convert" 0 "$mxfont" convert "$ttf" "$work/out.mxf" --cell 20x25
check "mxfont info" 0 "$mxfont" info "$work/arial.mxf"
check "mxfont info --glyph" 0 "$mxfont" info "$work/arial.mxf" --glyph A
check "mxfont render" 0 "$mxfont" render "$work/arial.mxf" "$work/out.png" --text "Hello, valgrind" --bpp 24
check "mxfont sheet" 0 "$mxfont" sheet "$work/arial.mxf" "$work/sheet.png" --bpp 8
check "mxfont info of a non-font" 1 "$mxfont" info "$work/junk.mxf"
rm "$work/arial.mxf"
check "demo without a font" 1 env SDL_VIDEODRIVER=dummy "$demo"
cp "$font" "$work/arial.mxf"

# The demo's frame loop, ended by SIGTERM as a user's shell would. The
# signal is sent once the demo has installed SDL's handler for it, which
# valgrind's signal trace tells (valgrind itself catches every signal, so
# /proc cannot); sent earlier, it would end the demo by its default action.
(cd "$work" && SDL_VIDEODRIVER=dummy exec "${memcheck[@]}" --trace-signals=yes --log-file="$work/valgrind.log" "$demo" \
    >"$work/out" 2>"$work/err") &
pid=$!
handler_set() { grep -q 'sys_sigaction: sigNo 15, new 0x[1-9a-f]' "$work/valgrind.log" 2>/dev/null; }
if ! wait_until 300 handler_set; then
    echo "FAIL: demo frame loop: no SIGTERM handler within 300 s"
    failures=$((failures + 1))
    kill -9 "$pid"
fi
kill -TERM "$pid" 2>/dev/null
wait_for "$pid" 300
if [ "$status" != 0 ]; then
    echo "FAIL: demo frame loop: status $status"
    cat "$work/err"
    grep -v '^--[0-9]*-- ' "$work/valgrind.log"
    failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo ok
exit $((failures > 0))
