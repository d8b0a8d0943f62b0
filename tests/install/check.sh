#!/usr/bin/env bash
# The library as its users get it:
# - the static build installed into a scratch prefix: each public header
#   compiles alone as C99, C11 and C++11 to C++20, outside programs in C++
#   and in C build and run through pkg-config (by the README's lines as
#   written, without SDL's private libraries) and through find_package,
#   the installed mxfont runs and its manual page is there;
# - a shared build installed the same way: libmxfont.so.0.MINOR (before
#   1.0 each minor version is an ABI of its own), exporting the
#   public functions only, by their C names, used by the same programs;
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

# The README's pkg-config lines for a C and a C++ program, as written there
# (each one line, its comment dropped).
readme_line() {
    local line
    line=$(sed -n "s/^    \($1 app\.$2 \$(pkg-config [^)]*)\) *\(#.*\)\{0,1\}\$/\1/p" "$source_dir/README.md")
    [ -n "$line" ] && [ "$(wc -l <<<"$line")" -eq 1 ] || { echo "FAIL: the README has no one line '$1 app.$2 ...'" >&2; exit 1; }
    echo "$line"
}
readme_c=$(readme_line cc c)
readme_cxx=$(readme_line 'c++' cpp)
# SDL's private libraries, which only --static may add: the C library's own
# parts (m, dl, pthread) aside.
sdl_private=$(comm -13 <(pkg-config --libs sdl | tr ' ' '\n' | sort -u) \
    <(pkg-config --static --libs sdl | tr ' ' '\n' | sort -u) | sed -n 's/^-l//p' | grep -vx 'm\|dl\|pthread' || true)

# consumers PREFIX: the outside programs, C++ and C, through pkg-config
# (the README's lines as written, and the C program as strict C99) and
# find_package. The C program builds with the C compiler alone.
consumers() {
    local prefix=$1 pc_dir needed lib
    pc_dir=$(dirname "$(find "$prefix" -name mxfont.pc)")
    local pc=(env PKG_CONFIG_PATH="$pc_dir${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}" pkg-config)
    local run=(env LD_LIBRARY_PATH="$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
    mkdir -p "$prefix/readme"
    cp "$here/c_consumer/main.c" "$prefix/readme/app.c"
    cp "$here/consumer/main.cpp" "$prefix/readme/app.cpp"
    (cd "$prefix/readme" && export PKG_CONFIG_PATH="$pc_dir${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}" &&
        eval "$readme_c -o c-app" && eval "$readme_cxx -o cxx-app") ||
        { echo "FAIL: the README's lines do not build: $readme_c; $readme_cxx"; exit 1; }
    "${run[@]}" "$prefix/readme/c-app" "$font" || { echo "FAIL: the C program built by the README's line"; exit 1; }
    "${run[@]}" "$prefix/readme/cxx-app" >/dev/null || { echo "FAIL: the C++ program built by the README's line"; exit 1; }
    needed=$(readelf -d "$prefix/readme/c-app")
    for lib in $sdl_private; do
        if grep "(NEEDED).*\[lib$lib\." <<<"$needed"; then
            echo "FAIL: the C program built by the README's line depends on SDL's private lib$lib"
            exit 1
        fi
    done
    # shellcheck disable=SC2046
    c++ -std=c++17 -o "$prefix/by-pkg-config" "$here/consumer/main.cpp" $("${pc[@]}" --cflags --libs mxfont)
    "${run[@]}" "$prefix/by-pkg-config" >/dev/null || { echo "FAIL: the C++ program built through pkg-config"; exit 1; }
    cmake -S "$here/consumer" -B "$prefix/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$prefix/consumer" >/dev/null
    "$prefix/consumer/consumer" >/dev/null || { echo "FAIL: the C++ program built through find_package"; exit 1; }
    # shellcheck disable=SC2046
    cc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$prefix/c-by-pkg-config" "$here/c_consumer/main.c" \
        $("${pc[@]}" --cflags --libs mxfont)
    "${run[@]}" "$prefix/c-by-pkg-config" "$font" || { echo "FAIL: the C program built through pkg-config"; exit 1; }
    cmake -S "$here/c_consumer" -B "$prefix/c_consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$prefix/c_consumer" >/dev/null
    "$prefix/c_consumer/c_consumer" "$font" || { echo "FAIL: the C program built through find_package"; exit 1; }
}

# The functions the public headers declare, by name.
declared=$(sed -n 's/^MXFONT_API [^(]*\b\(SDL_[A-Za-z0-9_]*\)(.*/\1/p' "$source_dir/font/font.h" "$source_dir/draw/draw.h" | sort)

static=$work/static
cmake --install "$build_dir" --prefix "$static" >/dev/null
for header in font/font.h draw/draw.h; do
    test -f "$static/include/mxfont/$header"
    for std in c99 c11 c++11 c++14 c++17 c++20; do
        compiler=(c++ -x c++)
        [[ $std == c++* ]] || compiler=(cc -x c -Wpedantic)
        # shellcheck disable=SC2046
        echo "#include <$header>" | "${compiler[@]}" -std=$std -Wall -Wextra -Werror -fsyntax-only \
            -I"$static/include/mxfont" $(pkg-config --cflags sdl) - ||
            { echo "FAIL: $header does not compile alone as $std"; exit 1; }
    done
done
consumers "$static"
"$static/bin/mxfont" info "$font" >/dev/null || { echo "FAIL: the installed mxfont does not run"; exit 1; }
man_page=$(find "$static" -name mxfont.1)
[ -n "$man_page" ] || { echo "FAIL: no mxfont.1 installed"; exit 1; }
echo "static: headers compile alone (C99, C11, C++11 to C++20), C and C++ programs link through pkg-config and find_package, the tool runs, its manual is installed"

shared=$work/shared
cmake -S "$source_dir" -B "$work/shared-build" -DBUILD_SHARED_LIBS=ON -DMXFONT_BUILD_TOOLS=OFF \
    -DMXFONT_BUILD_DEMO=OFF -DMXFONT_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/shared-build" -j "$(nproc)" >/dev/null
cmake --install "$work/shared-build" --prefix "$shared" >/dev/null
minor=$(sed -n 's/^#define MXFONT_MINOR_VERSION \([0-9]*\)$/\1/p' "$source_dir/font/font.h")
expected_soname=libmxfont.so.0.$minor
lib=$(find "$shared" -name "$expected_soname.*" -type f)
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "$expected_soname" ] || { echo "FAIL: SONAME is '$soname', not $expected_soname"; exit 1; }
# The exported names, unmangled (C linkage): exactly the declared functions.
exports=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | sort)
if [ "$exports" != "$declared" ]; then
    echo "FAIL: the shared library's exports differ from the headers' functions (< exported, > declared):"
    diff <(echo "$exports") <(echo "$declared")
    exit 1
fi
consumers "$shared"
# ldd's whole output is kept before it is searched: a reader that stops at
# the first match would end ldd by SIGPIPE and fail the pipeline.
linked=$(ldd "$shared/consumer/consumer")
grep -qF "$expected_soname =>" <<<"$linked" || { echo "FAIL: consumer not linked to $expected_soname"; echo "$linked"; exit 1; }
echo "shared: $expected_soname exports the $(echo "$exports" | wc -l) functions of the headers, by their C names; C and C++ programs link through pkg-config and find_package"

cmake -S "$here/parent" -B "$work/parent" -DMXFONT_SOURCE="$source_dir" >/dev/null
cmake --build "$work/parent" -j "$(nproc)" >/dev/null
"$work/parent/parent" >/dev/null
echo "subproject: only the library is built, its flags stay its own"
