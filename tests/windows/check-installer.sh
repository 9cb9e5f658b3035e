#!/usr/bin/env bash
# Runs the Windows installer silently under Wine, in a Wine prefix of its own (a copy of
# BASE_PREFIX when given), then what it installed and its uninstall entry, then its uninstaller.
# Usage: check-installer.sh INSTALLER VERSION [BASE_PREFIX]; paths may be relative.
set -Eeuo pipefail
# Whatever stops the check says where and why.
trap 'echo "check-installer: stopped at line $LINENO: $BASH_COMMAND" >&2' ERR
[ $# -ge 2 ] || { echo "usage: check-installer.sh INSTALLER VERSION [BASE_PREFIX]" >&2; exit 2; }
[ -f "$1" ] || { echo "check-installer: no installer at $1" >&2; exit 1; }
installer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
base=
if [ -n "${3:-}" ]; then
    mkdir -p "$(dirname "$3")"
    base=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
fi
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-prefix.sh
. "$here/wine-prefix.sh"
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
new_prefix "$work/prefix" "$base"
# The installer and the uninstaller it writes are Windows programs too: version and icon.
/usr/bin/python3 "$here/check-version.py" "$installer" "$version"

wine "$installer" /S </dev/null >/dev/null 2>&1
root="$WINEPREFIX/drive_c/Program Files/Drumo"
# The programs, the history, the carried faces, and every licence beside them.
for f in bin/drumo.exe bin/drumo-archive.exe share/drumo/storico.txt Uninstall.exe \
    share/drumo/fonts/LiberationSansNarrow-Regular.ttf share/drumo/fonts/URWBookman-Demi.otf \
    share/doc/drumo/COPYING.txt share/doc/drumo/copyright.txt share/doc/drumo/SORGENTI.txt \
    share/doc/drumo/third-party/qt6-base.txt share/doc/drumo/third-party/fonts-liberation.txt \
    share/doc/drumo/third-party/mingw-w64.txt share/doc/drumo/third-party/zlib.txt \
    share/doc/drumo/common-licenses/GPL-2.txt; do
    [ -f "$root/$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -q "qt6-base $(dpkg-query -W -f='${Version}' qt6-base-dev)" "$root/share/doc/drumo/SORGENTI.txt" ||
    { echo "SORGENTI.txt does not name the Qt source drumo.exe is built from"; exit 1; }
# The Start-menu folder, in Italian: the program and its uninstaller.
menu_folder="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Drumo"
menu="$menu_folder/Drumo.lnk"
entries=$(cd "$menu_folder" 2>/dev/null && ls | paste -sd'|')
[ "$entries" = 'Disinstalla Drumo.lnk|Drumo.lnk' ] || { echo "Start-menu entries: $entries"; exit 1; }
# Both programs and the uninstaller carry the version and the icon Explorer shows.
for program in bin/drumo.exe bin/drumo-archive.exe Uninstall.exe; do
    /usr/bin/python3 "$here/check-version.py" "$root/$program" "$version"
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
[ ! -e "$root/bin/drumo.exe" ] && [ ! -e "$root/share/doc" ] && [ ! -e "$menu_folder" ] ||
    { echo "the uninstaller left files"; exit 1; }
[ -f "$root/lotto.txt" ] || { echo "the uninstaller took the user's archive"; exit 1; }
# Nothing of the program's is left: no uninstall entry, no key of ours, and no settings of Qt's.
for key in "$entry" 'HKLM\Software\Drumo developers' 'HKCU\Software\Drumo developers' \
    'HKCU\Software\QtProject'; do
    if wine reg query "$key" </dev/null >/dev/null 2>&1; then
        echo "left in the registry: $key"
        exit 1
    fi
done
# Nor anywhere else in the registry, as Wine keeps it once every program has ended.
wineserver -w
if grep -il drumo "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg"; then
    grep -i -B3 drumo "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | head -20
    echo "the registry still names Drumo"
    exit 1
fi
echo "installer check passed"
