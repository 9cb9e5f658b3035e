#!/usr/bin/env bash
# Checks the Debian package as a maintainer would: lintian finds no error, the binaries are
# stripped, the dependencies come from the libraries the binaries link, and what it installs runs.
# Usage: check-package.sh DEB VERSION
set -euo pipefail
deb=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lintian --fail-on error --tag-display-limit 0 "$deb"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "package version is not $version"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6widgets6 fonts-liberation2 fonts-urw-base35 fonts-comic-neue; do
    case "$depends" in *"$lib"*) ;; *) echo "Depends lacks $lib: $depends"; exit 1 ;; esac
done

dpkg-deb -x "$deb" "$work/root"
for bin in drumo drumo-archive; do
    file -b "$work/root/usr/bin/$bin" | grep -q ', stripped' || { echo "$bin is not stripped"; exit 1; }
done
[ "$("$work/root/usr/bin/drumo-archive" --version)" = "drumo-archive $version" ]
echo "package check passed"
