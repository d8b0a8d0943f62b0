#!/usr/bin/env bash
# The library as its users get it:
# - the static build installed into a scratch prefix: each public header
#   compiles alone as C++11 to C++20, an outside program builds and runs
#   through pkg-config and through find_package, the installed mxfont runs;
# - a shared build installed the same way: libmxfont.so.0, exporting the
#   public functions only, used by the same program both ways;
# - mxfont as a part of another project, through add_subdirectory.
#
#   check.sh BUILD_DIR SOURCE_DIR FONT.mxf
set -euo pipefail
build_dir=$1
source_dir=$2
font=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# consumers PREFIX: the outside program through pkg-config and find_package.
consumers() {
    local prefix=$1 pc_dir
    pc_dir=$(dirname "$(find "$prefix" -name mxfont.pc)")
    # shellcheck disable=SC2046
    c++ -std=c++17 -o "$prefix/by-pkg-config" "$here/consumer/main.cpp" \
        $(PKG_CONFIG_PATH="$pc_dir${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}" pkg-config --cflags --libs mxfont)
    LD_LIBRARY_PATH="$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$prefix/by-pkg-config" >/dev/null
    cmake -S "$here/consumer" -B "$prefix/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$prefix/consumer" >/dev/null
    "$prefix/consumer/consumer" >/dev/null
}

static=$work/static
cmake --install "$build_dir" --prefix "$static" >/dev/null
for header in font/font.h draw/draw.h; do
    test -f "$static/include/mxfont/$header"
    for std in c++11 c++14 c++17 c++20; do
        # shellcheck disable=SC2046
        echo "#include <$header>" | c++ -x c++ -std=$std -Wall -Wextra -Werror -fsyntax-only \
            -I"$static/include/mxfont" $(pkg-config --cflags sdl) - ||
            { echo "FAIL: $header does not compile alone as $std"; exit 1; }
    done
done
consumers "$static"
"$static/bin/mxfont" info "$font" >/dev/null || { echo "FAIL: the installed mxfont does not run"; exit 1; }
echo "static: headers compile alone (C++11 to C++20), pkg-config and find_package link, the tool runs"

shared=$work/shared
cmake -S "$source_dir" -B "$work/shared-build" -DBUILD_SHARED_LIBS=ON -DMXFONT_BUILD_TOOLS=OFF \
    -DMXFONT_BUILD_DEMO=OFF -DMXFONT_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/shared-build" -j "$(nproc)" >/dev/null
cmake --install "$work/shared-build" --prefix "$shared" >/dev/null
lib=$(find "$shared" -name 'libmxfont.so.0.*' -type f)
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libmxfont.so.0 ] || { echo "FAIL: SONAME is '$soname'"; exit 1; }
exports=$(nm -DC --defined-only "$lib" | cut -d' ' -f3-)
others=$(echo "$exports" | grep -v '^SDL_' || true)
[ -z "$others" ] || { echo "FAIL: the shared library exports more than its public functions:"; echo "$others"; exit 1; }
consumers "$shared"
# ldd's whole output is kept before it is searched: a reader that stops at
# the first match would end ldd by SIGPIPE and fail the pipeline.
linked=$(ldd "$shared/consumer/consumer")
grep -q 'libmxfont.so.0 =>' <<<"$linked" || { echo "FAIL: consumer not linked to libmxfont.so.0"; echo "$linked"; exit 1; }
echo "shared: libmxfont.so.0 exports $(echo "$exports" | wc -l) functions, all public; pkg-config and find_package link"

cmake -S "$here/parent" -B "$work/parent" -DMXFONT_SOURCE="$source_dir" >/dev/null
cmake --build "$work/parent" -j "$(nproc)" >/dev/null
"$work/parent/parent" >/dev/null
echo "subproject: only the library is built, its flags stay its own"
