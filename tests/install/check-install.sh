#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks what lands there.
# Usage: check-install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
root=$dest/usr
for f in bin/drumo bin/drumo-archive share/applications/it.drumo.Drumo.desktop \
         share/metainfo/it.drumo.Drumo.metainfo.xml share/icons/hicolor/32x32/apps/it.drumo.Drumo.png \
         share/drumo/storico.txt share/man/man1/drumo.1.gz share/man/man1/drumo-archive.1.gz \
         share/doc/drumo/copyright share/doc/drumo/changelog.gz; do
    [ -f "$root/$f" ] || { echo "missing: $f"; exit 1; }
done
[ -x "$root/bin/drumo" ] && [ -x "$root/bin/drumo-archive" ]
desktop-file-validate "$root/share/applications/it.drumo.Drumo.desktop"
appstreamcli validate --no-net "$root/share/metainfo/it.drumo.Drumo.metainfo.xml"
grep -q "<release version=\"$version\"" "$root/share/metainfo/it.drumo.Drumo.metainfo.xml" ||
    { echo "the metadata does not name version $version"; exit 1; }
[ "$("$root/bin/drumo-archive" --version)" = "drumo-archive $version" ]
for page in drumo drumo-archive; do
    # The page formats without a roff warning.
    out=$(gzip -dc "$root/share/man/man1/$page.1.gz" | groff -man -ww -z -Tutf8 2>&1 || true)
    [ -z "$out" ] || { echo "$page.1: $out"; exit 1; }
done
# The shipped history imports as it is: the start a new user is shown.
"$root/bin/drumo-archive" import "$root/share/drumo/storico.txt" "$dest/lotto.txt" >/dev/null
"$root/bin/drumo-archive" check "$dest/lotto.txt" | grep -qx "complete draws: 7359"
echo "install check passed"
