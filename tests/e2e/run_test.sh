#!/usr/bin/env bash
# ./run's own checks, each fault simulated with stand-ins for apt-get,
# apt-cache, dpkg, id, sudo and cmake first on PATH, in a folder whose
# path has a space: every fault stops the script with a message that says
# what failed, and nothing is marked ready that is not.
#
#   run_test.sh SOURCE_DIR DEMO_ON_SDL_1.2.15
set -uo pipefail
source_dir=$1 native_demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/a checkout"
fake="$work/fake tools"
mkdir -p "$root" "$fake"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# stand_in NAME SCRIPT: a command on PATH that runs SCRIPT (sh) and logs its arguments.
stand_in() {
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n%s\n' "$1" "$work" "$2" >"$fake/$1"
    chmod +x "$fake/$1"
}

# in_run COMMANDS: COMMANDS in a shell that has sourced ./run, with the
# stand-ins first on PATH and ROOT in the folder with a space; its output
# goes to $work/out and $work/err, its status to `status`.
in_run() {
    : >"$work/calls"
    (
        unset PKG_CONFIG_PATH LD_LIBRARY_PATH
        PATH="$fake:$PATH"
        # shellcheck source=../../run
        . "$source_dir/run"
        ROOT=$root
        eval "$1"
    ) >"$work/out" 2>"$work/err"
    status=$?
}

# expect_failure NAME MESSAGE: the last in_run failed, saying MESSAGE.
expect_failure() {
    if [ "$status" = 0 ]; then
        fail "$1: passed"
    elif ! grep -qF -- "$2" "$work/err"; then
        fail "$1: stderr does not say '$2':"
        cat "$work/err"
    fi
}

# A download that fails part way, and an update that fails too: no lane.
stand_in apt-get 'case "$1" in
download) shift; shift; touch "$1_1.2.60_amd64.deb"; exit 100 ;;
*) exit 100 ;;
esac'
in_run use_compat_sdl
expect_failure "partial download" "could not download libsdl1.2-compat-dev libsdl1.2-compat-shim"
grep -q "apt-get update" "$work/calls" || fail "partial download: the package lists were not updated before retrying"
[ -e "$root/build/compat-sdl/ready" ] && fail "partial download: the lane was marked ready"
rm "$fake/apt-get"

# A lane marked ready whose files are gone: pkg-config finds SDL 1.2.15.
arch=$(gcc -print-multiarch)
mkdir -p "$root/build/compat-sdl/root/usr/lib/$arch/pkgconfig"
touch "$root/build/compat-sdl/ready"
in_run use_compat_sdl
expect_failure "lane without its files" "not the compatibility layer"

# A lane whose programs load SDL 1.2.15.
in_run "COMPAT_LIBDIR='$root/build/compat-sdl/root/usr/lib/$arch'; check_compat_lane '$native_demo'"
expect_failure "demo on SDL 1.2.15" "does not load $root/build/compat-sdl/root/usr/lib/$arch/libSDL-1.2.so.0"

# A complete lane: the paths callers had are extended, not replaced.
printf 'prefix=/usr\nName: sdl\nDescription: stand-in\nVersion: 1.2.60\nLibs: -lSDL\nCflags:\n' \
    >"$root/build/compat-sdl/root/usr/lib/$arch/pkgconfig/sdl.pc"
in_run 'LD_LIBRARY_PATH=/callers/lib PKG_CONFIG_PATH=/callers/pc; use_compat_sdl; echo "$LD_LIBRARY_PATH|$PKG_CONFIG_PATH"'
[ "$(cat "$work/out")" = "$root/build/compat-sdl/root/usr/lib/$arch:/callers/lib|$root/build/compat-sdl/root/usr/lib/$arch/pkgconfig:/callers/pc" ] ||
    fail "complete lane: paths are '$(cat "$work/out")' (status $status: $(cat "$work/err"))"

# Cross packages: the architecture was added, but its package lists never
# came; the update is made again, and its failure is told.
stand_in dpkg 'echo arm64'
stand_in apt-cache 'echo "  Candidate: (none)"'
stand_in apt-get 'exit 100'
in_run "cross_sysroot arm64 '$root/sysroot'"
expect_failure "cross lists missing" "apt-get update failed, so SDL's arm64 packages cannot be found"
grep -q "apt-get update" "$work/calls" || fail "cross lists missing: no apt-get update"
stand_in apt-get 'exit 0'
stand_in apt-cache 'case "$1" in policy) echo "  Candidate: 1.2.15"; exit 0 ;; *) echo "E: broken" >&2; exit 100 ;; esac'
in_run "cross_sysroot arm64 '$root/sysroot'"
expect_failure "apt-cache fails" "apt-cache depends libsdl1.2debian:arm64 failed"
grep -qF "E: broken" "$work/err" || fail "apt-cache fails: its own message was hidden"
[ -e "$root/sysroot/ready" ] && fail "apt-cache fails: the sysroot was marked ready"
rm "$fake/dpkg" "$fake/apt-cache" "$fake/apt-get"

# No root and no sudo: the line an administrator can run, and no install.
stand_in id 'echo 1000'
stand_in sudo 'exit 1'
stand_in dpkg-query 'exit 1'
stand_in apt-get 'exit 0'
in_run "need_packages cmake libsdl1.2-dev"
expect_failure "no root" "  apt-get install cmake libsdl1.2-dev"
grep -q "^apt-get" "$work/calls" && fail "no root: apt-get was run"
rm "$fake/id" "$fake/sudo" "$fake/dpkg-query" "$fake/apt-get"

# -Werror only where CI is true.
stand_in cmake 'exit 0'
for ci in false "" true; do
    want=OFF
    [ "$ci" = true ] && want=ON
    in_run "CI='$ci' configure '$root/build'"
    grep -q -- "-DMXFONT_WERROR=$want" "$work/calls" || fail "CI='$ci': cmake got $(cat "$work/calls"), not MXFONT_WERROR=$want"
done
rm "$fake/cmake"

# Corpus replay through a runner whose path has a space; a target that is
# not built is named as skipped.
mkdir -p "$root/fuzz"
printf '#!/bin/sh\nexit 0\n' >"$root/fuzz/read_font_fuzz"
printf '#!/bin/sh\n[ "$1" = -L ] && shift 2\nexec "$@"\n' >"$fake/runner"
chmod +x "$root/fuzz/read_font_fuzz" "$fake/runner"
in_run "replay_corpora '$root/fuzz' none '$fake/runner' -L '$root/sys root'"
[ "$status" = 0 ] || fail "replay through a runner: status $status: $(cat "$work/out" "$work/err")"
grep -q "^read_font: [0-9]* inputs replayed clean" "$work/out" || fail "replay: read_font not replayed: $(cat "$work/out")"
grep -q "^print_text: skipped, not built here" "$work/out" || fail "replay: print_text not named as skipped: $(cat "$work/out")"

[ "$failures" = 0 ] && echo "ok: every simulated fault stopped ./run with its message"
exit $((failures > 0))
