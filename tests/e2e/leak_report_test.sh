#!/usr/bin/env bash
# The leak checks' exceptions are no wider than their reasons: a program
# that only sets a video mode is clean, and the same program leaking a
# surface of its own is reported, on this lane's SDL.
#
#   leak_report_test.sh sanitizer|valgrind PROBE
set -uo pipefail
mode=$1 probe=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
export SDL_VIDEODRIVER=dummy

# run_probe ARGS...: the probe under this mode's leak check; output in $work/err.
run_probe() {
    if [ "$mode" = valgrind ]; then
        valgrind -q --error-exitcode=99 --suppressions="$here/../valgrind.supp" --leak-check=full \
            --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect "$probe" "$@" 2>"$work/err"
    else
        ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
            LSAN_OPTIONS=suppressions="$here/../lsan.supp":print_suppressions=0 "$probe" "$@" 2>"$work/err"
    fi
}

run_probe
status=$?
if [ "$status" != 0 ]; then
    echo "FAIL: a program that only sets a video mode: status $status"
    cat "$work/err"
    failures=$((failures + 1))
fi

run_probe leak
status=$?
if [ "$status" = 0 ] || ! grep -q 'SDL_CreateRGBSurface' "$work/err" || ! grep -Eq '(: main | in main )' "$work/err"; then
    echo "FAIL: a surface the program forgets to free is not reported (status $status)"
    cat "$work/err"
    failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo "ok: the video mode's blocks are suppressed, a leaked surface is reported"
exit $((failures > 0))
