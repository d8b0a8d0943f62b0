#!/usr/bin/env bash
# Installs the built library into a scratch prefix, then builds and runs a
# small outside program against it twice: through pkg-config and through
# CMake's find_package.
set -euo pipefail
build_dir=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
test -f "$work/prefix/include/mxfont/font/font.h"
test -f "$work/prefix/include/mxfont/draw/draw.h"

pc_dir=$(dirname "$(find "$work/prefix" -name mxfont.pc)")
# shellcheck disable=SC2046
c++ -std=c++17 -o "$work/by-pkg-config" "$source_dir/main.cpp" \
    $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs mxfont)
"$work/by-pkg-config"

cmake -S "$source_dir" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer"
echo "installed mxfont links through pkg-config and find_package"
