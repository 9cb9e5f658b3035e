#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing Drumo needs,
# and only those that are missing. Usage: install-deps.sh run|test|bench|fuzz|package|wingui
set -euo pipefail

# The fonts stand in for the faces the windows were designed with (ui_services/FormFonts.cpp).
font_packages=(fonts-liberation fonts-liberation2 fonts-urw-base35 fonts-comic-neue)
# Qt's own texts in Italian, embedded in both programs (resources/CMakeLists.txt).
# zlib reads the official history's zip.
run_packages=(cmake make g++ pkg-config gzip zlib1g-dev qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
    qt6-translations-l10n "${font_packages[@]}")
test_packages=("${run_packages[@]}" libgtest-dev googletest
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 desktop-file-utils appstream groff-base
    xvfb openbox xdotool wmctrl poppler-utils)
package_packages=("${test_packages[@]}" dpkg-dev file lintian)
# python3-pefile reads the version information back from the Windows programs.
wingui_packages=("${test_packages[@]}" dpkg-dev xz-utils ninja-build nsis python3-pefile)
bench_packages=("${run_packages[@]}" libbenchmark-dev python3)
fuzz_packages=("${test_packages[@]}" clang libclang-rt-14-dev)

case "${1:-run}" in
run) wanted=("${run_packages[@]}") ;;
test) wanted=("${test_packages[@]}") ;;
bench) wanted=("${bench_packages[@]}") ;;
fuzz) wanted=("${fuzz_packages[@]}") ;;
package) wanted=("${package_packages[@]}") ;;
wingui) wanted=("${wingui_packages[@]}") ;;
*) echo "usage: $0 run|test|bench|fuzz|package|wingui" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
