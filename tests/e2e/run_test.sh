#!/usr/bin/env bash
# ./run's own checks, each fault simulated in a folder whose path has a
# space. Every command run may reach the machine's packages through (sudo,
# id, apt-get, apt-cache, dpkg, dpkg-query) has a stand-in first on PATH in
# every case, one that refuses unless the case set it up: so whoever runs
# this, root, a user with sudo or one without, it never reaches the real
# ones (and never a real sudo, which would reset PATH), and sees the same.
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
arch=$(gcc -print-multiarch)
compat="$root/build-run/compat-sdl"

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# stand_in NAME SCRIPT: a command on PATH that runs SCRIPT (sh) and logs its arguments.
stand_in() {
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n%s\n' "$1" "$work" "$2" >"$fake/$1"
    chmod +x "$fake/$1"
}

# The stand-ins every case starts from: the user is root, and no package
# command may run unless the case sets it up.
reset_stand_ins() {
    local tool
    for tool in apt-get apt-cache dpkg dpkg-query sudo; do
        stand_in "$tool" "echo \"unexpected: $tool \$*\" >>\"$work/unexpected\"; exit 99"
    done
    stand_in id 'echo 0'
}
reset_stand_ins

# in_run COMMANDS: COMMANDS in a shell that has sourced ./run, with the
# stand-ins first on PATH and ROOT in the folder with a space; its output
# goes to $work/out and $work/err, its status to `status`.
in_run() {
    : >"$work/calls"
    (
        unset PKG_CONFIG_PATH LD_LIBRARY_PATH CI
        PATH="$fake:$PATH"
        # shellcheck source=../../run
        . "$source_dir/run"
        ROOT=$root LOGS="$root/build-run/logs"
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
grep -q "^apt-get update" "$work/calls" || fail "partial download: the package lists were not updated before retrying"
[ -e "$compat/ready" ] && fail "partial download: the lane was marked ready"
reset_stand_ins

# A lane marked ready whose files are gone: pkg-config finds SDL 1.2.15.
mkdir -p "$compat/root/usr/lib/$arch/pkgconfig"
touch "$compat/ready"
in_run use_compat_sdl
expect_failure "lane without its files" "not the compatibility layer"

# A lane whose programs load SDL 1.2.15.
in_run "COMPAT_LIBDIR='$compat/root/usr/lib/$arch'; check_compat_lane '$native_demo'"
expect_failure "demo on SDL 1.2.15" "does not load $compat/root/usr/lib/$arch/libSDL-1.2.so.0"

# A complete lane: the paths callers had are extended, not replaced.
printf 'prefix=/usr\nName: sdl\nDescription: stand-in\nVersion: 1.2.60\nLibs: -lSDL\nCflags:\n' \
    >"$compat/root/usr/lib/$arch/pkgconfig/sdl.pc"
in_run 'LD_LIBRARY_PATH=/callers/lib PKG_CONFIG_PATH=/callers/pc; use_compat_sdl; echo "$LD_LIBRARY_PATH|$PKG_CONFIG_PATH"'
[ "$(cat "$work/out")" = "$compat/root/usr/lib/$arch:/callers/lib|$compat/root/usr/lib/$arch/pkgconfig:/callers/pc" ] ||
    fail "complete lane: paths are '$(cat "$work/out")' (status $status: $(cat "$work/err"))"

# Cross packages: the architecture was added, but its package lists never
# came; the update is made again, and its failure is told.
stand_in dpkg 'echo arm64'
stand_in apt-cache 'echo "  Candidate: (none)"'
stand_in apt-get 'exit 100'
in_run "cross_sysroot arm64 '$root/sysroot'"
expect_failure "cross lists missing" "apt-get update failed, so SDL's arm64 packages cannot be found"
grep -q "^apt-get update" "$work/calls" || fail "cross lists missing: no apt-get update"
stand_in apt-get 'exit 0'
stand_in apt-cache 'case "$1" in policy) echo "  Candidate: 1.2.15"; exit 0 ;; *) echo "E: broken" >&2; exit 100 ;; esac'
in_run "cross_sysroot arm64 '$root/sysroot'"
expect_failure "apt-cache fails" "apt-cache depends libsdl1.2debian:arm64 failed"
grep -qF "E: broken" "$work/err" || fail "apt-cache fails: its own message was hidden"
[ -e "$root/sysroot/ready" ] && fail "apt-cache fails: the sysroot was marked ready"
reset_stand_ins

# Root, with packages missing, and the package lists cannot be updated:
# that is the cause told, and nothing is installed from stale lists.
stand_in dpkg-query 'exit 1'
stand_in apt-get '[ "$1" = update ] && exit 100; exit 0'
in_run "need_packages cmake"
expect_failure "update fails" "apt-get update failed (see $root/build-run/logs/packages.log)"
grep -q "^apt-get install" "$work/calls" && fail "update fails: apt-get install ran after the failed update"
reset_stand_ins

# A user with password-less sudo: the packages are installed through it.
stand_in id 'echo 1000'
stand_in sudo '[ "$1" = -n ] && shift; exec "$@"'
stand_in dpkg-query 'exit 1'
stand_in apt-get 'exit 0'
in_run "need_packages cmake libsdl1.2-dev"
[ "$status" = 0 ] || fail "sudo: status $status: $(cat "$work/err")"
grep -qx "sudo -n apt-get update -qq" "$work/calls" || fail "sudo: no 'sudo -n apt-get update': $(cat "$work/calls")"
grep -q "^apt-get install -y -qq --no-install-recommends cmake libsdl1.2-dev$" "$work/calls" ||
    fail "sudo: cmake and libsdl1.2-dev not installed: $(cat "$work/calls")"
reset_stand_ins

# No root and no sudo: nothing installed, and one line for an
# administrator, alone on its line, the same whichever command asks:
# every package some command needs that is missing, and the foreign
# architectures ./run cross reads.
stand_in id 'echo 1000'
stand_in sudo 'exit 1'
stand_in dpkg-query '[ "$3" = cmake ] && [ "$2" = "-f=\${db:Status-Status}" ] && printf installed; exit 0'
stand_in dpkg 'echo s390x'
stand_in apt-get 'exit 0'
in_run "need_packages cmake libsdl1.2-dev"
expect_failure "no root" "a package this command needs is not installed (libsdl1.2-dev); installing it needs root"
grep -q "^apt-get\|^sudo -n apt" "$work/calls" && fail "no root: apt-get was run: $(cat "$work/calls")"
line=$(grep "apt-get install" "$work/err")
case "$line" in
    "dpkg --add-architecture arm64 && apt-get update && apt-get install -y --no-install-recommends "*) ;;
    *) fail "no root: the administrator's line is '$line'" ;;
esac
for pkg in libsdl1.2-dev xvfb valgrind libbenchmark-dev emscripten qemu-user-static clang; do
    grep -qw -- "$pkg" <<<"$line" || fail "no root: the administrator's line lacks $pkg"
done
grep -qw cmake <<<"$line" && fail "no root: the administrator's line installs cmake, which is installed"
in_run "need_packages xvfb"
[ "$(grep "apt-get install" "$work/err")" = "$line" ] ||
    fail "no root: another command asks for another line: $(grep "apt-get install" "$work/err")"
reset_stand_ins

# Configuring: -Werror only where CI is true; a folder configured for
# other sources is named with what to do, and not touched.
stand_in cmake 'exit 0'
for ci in false "" true; do
    want=OFF
    [ "$ci" = true ] && want=ON
    in_run "CI='$ci' configure '$root/build'"
    grep -q -- "-DMXFONT_WERROR=$want" "$work/calls" || fail "CI='$ci': cmake got $(cat "$work/calls"), not MXFONT_WERROR=$want"
done
mkdir -p "$root/elsewhere"
printf 'CMAKE_HOME_DIRECTORY:INTERNAL=/some/other checkout\n' >"$root/elsewhere/CMakeCache.txt"
in_run "configure '$root/elsewhere'"
expect_failure "foreign folder" "was configured for the sources in /some/other checkout, not these; remove it (rm -rf '$root/elsewhere')"
[ -s "$work/calls" ] && fail "foreign folder: cmake was run: $(cat "$work/calls")"
stand_in cmake 'echo "[ 50%] Building"; echo "draw/x.cpp:3:1: error: expected ;"; echo "make: *** [all] Error 2"; exit 2'
in_run "build '$root/build'"
expect_failure "failed build" "draw/x.cpp:3:1: error: expected ;"
expect_failure "failed build" "building $root/build failed"
grep -q "Building" "$work/err" && fail "failed build: the progress lines were shown"
rm "$fake/cmake"

# A folder configured first as the README's library-only build gets the
# tool, the demo and the tests when run configures it.
in_run "ROOT='$source_dir'; cmake -S '$source_dir' -B '$root/library' -DMXFONT_BUILD_TOOLS=OFF -DMXFONT_BUILD_DEMO=OFF \
    -DMXFONT_BUILD_TESTS=OFF >/dev/null && configure '$root/library'"
[ "$status" = 0 ] || fail "library-only folder: status $status: $(cat "$work/err")"
grep -qx "MXFONT_BUILD_DEMO:BOOL=ON" "$root/library/CMakeCache.txt" ||
    fail "library-only folder: run's configure left the demo off"

# The commands without lanes end a failure with a verdict line: in or
# after which step; what they set up is undone either way.
while IFS='|' read -r commands want; do
    in_run "COMMAND=demo; trap verdict_on_exit EXIT; EXIT_CLEANUP='echo undone'; $commands"
    grep -qx undone "$work/out" || fail "verdict ($commands): what was set up was not undone"
    if [ -z "$want" ]; then
        [ "$status" = 0 ] && ! grep -q FAILED "$work/err" || fail "verdict ($commands): status $status, $(cat "$work/err")"
    else
        [ "$status" = 1 ] && [ "$(tail -n 1 "$work/err")" = "$want" ] ||
            fail "verdict ($commands): status $status, the last line is '$(tail -n 1 "$work/err")'"
    fi
done <<'CASES'
step configure false|run demo: FAILED in its step 'configure' (exit status 1); the reason is above
step build true; fail "no window"|run demo: FAILED after its step 'build' (exit status 1); the reason is above
fail "no root"|run demo: FAILED before its first step (exit status 1); the reason is above
step build true|
CASES

# Lanes: one that stops (as fail does) ends only itself; the lanes after a
# failed one are named as not run, and a verdict line ends the output.
in_run 'lane() { echo "lane $1 ran"; [ "$1" = 1 ] && fail "stopped here"; echo 4 >"$LOGS/lane.count"; }
        run_lanes test lane first second third'
[ "$status" = 0 ] && fail "lanes: a failed lane passed"
grep -q "lane 2 ran" "$work/out" && fail "lanes: the lane after the failure ran"
grep -qx "run: not run, after the failure: third" "$work/out" || fail "lanes: 'third' is not named as not run: $(cat "$work/out")"
[[ "$(tail -n 1 "$work/out")" == "run test: FAILED in the lane 'second', at its step 'setting up', after "*"; 1 of 3 lanes not run" ]] ||
    fail "lanes: the last line is '$(tail -n 1 "$work/out")'"
in_run 'lane() { step "the step" true; echo 4 >"$LOGS/lane.count"; }; run_lanes test lane first second third'
[[ "$status" = 0 && "$(tail -n 1 "$work/out")" == "run test: all 12 tests passed in 3 lanes ("*" s)" ]] ||
    fail "lanes passed: status $status, the last line is '$(tail -n 1 "$work/out")'"

# Tests: ctest's summary stays, each skipped test's reason (a GoogleTest
# skip, or a script's "skipped:" line) under its line, and the output of a
# failed test before it; a passed test's output is not shown.
project="$work/tests project"
mkdir -p "$project"
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(p NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "echo all fine here")
add_test(NAME gtest_skip COMMAND sh -c "echo 'a.cpp:3: Skipped'; echo 'needs root, to give the file another owner'; echo '[  SKIPPED ] A.B (0 ms)'")
set_tests_properties(gtest_skip PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME script_skip COMMAND sh -c "echo 'skipped: no 8-bit modes here'; exit 77")
set_tests_properties(script_skip PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME fails COMMAND sh -c "echo 'wrong pixel at 3,4'; exit 1")
CMAKE
cmake -S "$project" -B "$project/build" >/dev/null || fail "tests: the test project does not configure"
in_run "run_ctest '$project/build'"
[ "$status" = 0 ] && fail "tests: a failed test passed"
out=$(cat "$work/out")
for want in $'---- the output of test 4:\nwrong pixel at 3,4' "75% tests passed, 1 tests failed out of 4" \
    $'\t  2 - gtest_skip (Skipped)\n\t      needs root, to give the file another owner' \
    $'\t  3 - script_skip (Skipped)\n\t      no 8-bit modes here' $'The following tests FAILED:\n\t  4 - fails (Failed)'; do
    [[ "$out" == *"$want"* ]] || fail "tests: the output lacks '$want': $out"
done
[[ "$out" == *"all fine here"* ]] && fail "tests: a passed test's output was shown"
grep -qF "ctest --output-on-failure -R" "$work/err" || fail "tests: no hint to rerun a failed test: $(cat "$work/err")"
[ "$(cat "$root/build-run/logs/lane.count")" = 4 ] || fail "tests: the lane's count is not 4"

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

# Under a level the processor lacks, the print target runs no input: that
# replay is named as skipped, with the target's reason, and not counted.
cat >"$root/fuzz/print_text_fuzz" <<'SH'
#!/bin/sh
if [ "$MXFONT_SIMD" = avx2 ]; then
    echo "print_text_fuzz: drawing levels up to sse2 (not avx2: this processor has no AVX2; no input is run, as each would run at a level below)"
else
    echo "print_text_fuzz: drawing levels up to $MXFONT_SIMD"
fi
SH
chmod +x "$root/fuzz/print_text_fuzz"
in_run "replay_corpora '$root/fuzz' 'sse2 avx2'; echo \"replayed \$REPLAYED\""
[ "$status" = 0 ] || fail "replay under a missing level: status $status: $(cat "$work/out" "$work/err")"
grep -q "^print_text, MXFONT_SIMD=sse2: [0-9]* inputs replayed clean (drawing levels up to sse2)" "$work/out" ||
    fail "replay: print_text not replayed at sse2: $(cat "$work/out")"
grep -q "^print_text, MXFONT_SIMD=avx2: skipped (drawing levels up to sse2 (not avx2: this processor has no AVX2" "$work/out" ||
    fail "replay: print_text under a missing level not named as skipped: $(cat "$work/out")"
grep -q "^replayed 2$" "$work/out" || fail "replay: a skipped replay was counted: $(cat "$work/out")"

[ -e "$work/unexpected" ] && fail "a package command ran without a stand-in set up for it: $(cat "$work/unexpected")"
[ "$failures" = 0 ] && echo "ok: every simulated fault stopped ./run with its message"
exit $((failures > 0))
