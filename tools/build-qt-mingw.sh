#!/usr/bin/env bash
# Builds Debian's own Qt 6 base for 64-bit Windows (mingw-w64, posix threads, static), once, into
# a cache outside the build tree, and prints the folder it is installed in. The cache is keyed
# by Debian's Qt version and the options below: a build with other options gets a folder of its
# own, a finished one is reused. Usage: build-qt-mingw.sh [JOBS]
set -euo pipefail
jobs=${1:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
# Only what the program and its tests use: Core, Gui, Widgets, PrintSupport, Test, the windows and offscreen
# platforms and the JPEG reader. Qt SVG is not built: its Debian source is not reachable here, so
# the Windows statistics window saves PNG and CSV only. Debian's +dfsg source has no wintab, hence no tablet events;
# direct2d stays on (turning it off breaks the link), only its 1.1 part goes; OpenGL stays on too
# (without it the windows platform plugin of 6.4 does not compile).
options=(
    -DBUILD_SHARED_LIBS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d1_1=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=ON -DFEATURE_xml=OFF
    -DFEATURE_vulkan=OFF -DFEATURE_system_zlib=OFF -DFEATURE_jpeg=ON
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_gif=OFF -DFEATURE_ico=ON -DCMAKE_BUILD_TYPE=Release
)
key=$( (echo "$version"; printf '%s\n' "${options[@]}"; cat "$here/../cmake/mingw-w64-compilers.cmake") |
    sha256sum | cut -c1-16)
cache_root=${DRUMO_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/drumo}
prefix=$cache_root/qt-$version-mingw-$key
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Debian's source package, through deb-src entries made from the machine's own apt sources, in a
# private apt state: the machine's lists stay as they are.
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
: >"$apt_dir/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^deb\s/deb-src /p' "$list" >>"$apt_dir/sources.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] &&
        sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")"
done
apt_options=(-o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Debug::NoLocking=1")
apt-get "${apt_options[@]}" update -q >&2
(cd "$work" && apt-get "${apt_options[@]}" source -q "qt6-base=$version" >&2)
source_dir=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)

cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64-compilers.cmake" \
    -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >&2
cmake --build "$work/build" -j "$jobs" >&2
# Installed where it is used (Qt's files name their folder); marked complete only at the end, so
# that an interrupted build is made again.
rm -rf "$prefix"
cmake --install "$work/build" >&2

touch "$prefix/.complete"
echo "$prefix"
