#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks what lands there.
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
root=$dest/usr
for f in bin/drumo bin/drumo-archive share/applications/it.drumo.Drumo.desktop \
         share/metainfo/it.drumo.Drumo.metainfo.xml share/icons/hicolor/32x32/apps/it.drumo.Drumo.png; do
    [ -f "$root/$f" ] || { echo "missing: $f"; exit 1; }
done
[ -x "$root/bin/drumo" ] && [ -x "$root/bin/drumo-archive" ]
desktop-file-validate "$root/share/applications/it.drumo.Drumo.desktop"
appstreamcli validate --no-net "$root/share/metainfo/it.drumo.Drumo.metainfo.xml"
[ "$("$root/bin/drumo-archive" --version)" = "drumo-archive 1.0.0" ]
echo "install check passed"
