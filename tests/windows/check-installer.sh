#!/usr/bin/env bash
# Runs the Windows installer silently under Wine, in a Wine prefix of its own (a copy of
# BASE_PREFIX when given), then what it installed and its uninstall entry, then its uninstaller.
# Usage: check-installer.sh INSTALLER VERSION [BASE_PREFIX]
set -euo pipefail
installer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
# shellcheck source=wine-prefix.sh
. "$(dirname "$0")/wine-prefix.sh"
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
new_prefix "$work/prefix" "${3:-}"

wine "$installer" /S </dev/null >/dev/null 2>&1
root="$WINEPREFIX/drive_c/Program Files/Drumo"
for f in bin/drumo.exe bin/drumo-archive.exe share/drumo/storico.txt Uninstall.exe; do
    [ -f "$root/$f" ] || { echo "not installed: $f"; exit 1; }
done
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Drumo/Drumo.lnk"
[ -f "$menu" ] || { echo "no Start-menu entry"; exit 1; }
# Both programs carry the version and the icon Explorer shows.
for program in drumo drumo-archive; do
    /usr/bin/python3 "$(dirname "$0")/check-version.py" "$root/bin/$program.exe" "$version"
done
answer=$(wine 'C:\Program Files\Drumo\bin\drumo-archive.exe' --version </dev/null 2>/dev/null | tr -d '\r')
[ "$answer" = "drumo-archive $version" ] || { echo "installed tool says: $answer"; exit 1; }

# The uninstall entry, as Windows' list of programs reads it.
entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Drumo'
value() { # the data of value $1 of the uninstall entry
    wine reg query "$entry" /v "$1" </dev/null 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
[ "$(value InstallLocation)" = 'C:\Program Files\Drumo' ] || { echo "install location: $(value InstallLocation)"; exit 1; }
[ "$(value QuietUninstallString)" = '"C:\Program Files\Drumo\Uninstall.exe" /S' ] ||
    { echo "quiet uninstall: $(value QuietUninstallString)"; exit 1; }
[ "$(value DisplayVersion)" = "$version" ] || { echo "version: $(value DisplayVersion)"; exit 1; }
[ "$(value Publisher)" = 'Drumo developers' ] || { echo "publisher: $(value Publisher)"; exit 1; }
size=$(value EstimatedSize)
[ $((size)) -gt 1000 ] || { echo "size: $size"; exit 1; }

# An archive of the user's in the install folder, as older versions wrote them there.
echo '"1","2","3","4","5"' >"$root/lotto.txt"
# The uninstaller goes on in a copy of itself: wait for it to finish.
wine 'C:\Program Files\Drumo\Uninstall.exe' /S </dev/null >/dev/null 2>&1
for _ in $(seq 60); do
    [ -e "$root/bin/drumo.exe" ] || [ -e "$menu" ] || break
    sleep 1
done
[ ! -e "$root/bin/drumo.exe" ] && [ ! -e "$menu" ] || { echo "the uninstaller left files"; exit 1; }
[ -f "$root/lotto.txt" ] || { echo "the uninstaller took the user's archive"; exit 1; }
for key in "$entry" 'HKLM\Software\Drumo developers'; do
    if wine reg query "$key" </dev/null >/dev/null 2>&1; then
        echo "left in the registry: $key"
        exit 1
    fi
done
echo "installer check passed"
