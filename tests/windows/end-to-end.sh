#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine on an Xvfb display with a window manager,
# driven with xdotool: the start-up prompt, a draw typed in, the archive's bytes, the archive
# loaded, the about window, "System Info..." starting the program the registry names, a file
# dialog that leaves no settings behind, the program started in its install folder, a second
# one beside the first, and the installer's language.
# Usage: end-to-end.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(dirname "$0")
# shellcheck source=wine-prefix.sh
. "$here/wine-prefix.sh"
# shellcheck source=../support/desktop.sh
. "$here/../support/desktop.sh"
work=$(mktemp -d)
wm=
start_display
cleanup() {
    wineserver -k 2>/dev/null || true
    kill "$wm" "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
start_wm
new_prefix "$work/prefix" "$build/wineprefix-base"

# On standard error, so that it is seen from inside $(...) too.
fail() {
    echo "end-to-end: $*" >&2
    wmctrl -l >&2 || true
    exit 1
}
answer() { # types an answer into the prompt that is up
    local prompt
    prompt=$(window Drumo) || fail "no prompt for $1"
    xdotool windowactivate --sync "$prompt" 2>/dev/null || true
    xdotool type --delay 10 "$1"
    xdotool key Return
    for _ in $(seq 50); do
        [ "$(xdotool search --onlyvisible --name '^Drumo$' 2>/dev/null | head -1 || true)" != "$prompt" ] && return 0
        sleep 0.1
    done
}

# about_window: opens the about window from the "Crediti" menu and prints its id. On a loaded
# machine a menu or a window may take clicks only a while after it shows, so each is tried again
# until it does what it should. A message up instead (modal: the menu cannot open) fails with
# what it was waiting for, $1.
about_window() {
    for _ in $(seq 5); do
        xdotool mousemove --window "$main" 62 10 click 1
        sleep 0.5
        xdotool mousemove --window "$main" 100 32 click 1
        for _ in $(seq 50); do
            shown 'Informazioni su Drumo' && { window 'Informazioni su Drumo'; return 0; }
            shown Drumo && fail "$1"
            sleep 0.2
        done
        xdotool key Escape
    done
    fail "no about window"
}

# close_about ID: its OK button is the cancel button too. On a loaded machine the key may come
# before the window takes keys, so it is tried again; the main window does nothing with it.
close_about() {
    for _ in $(seq 5); do
        xdotool windowactivate --sync "$1" 2>/dev/null || true
        xdotool key Escape
        for _ in $(seq 30); do
            shown 'Informazioni su Drumo' || return 0
            sleep 0.1
        done
    done
    fail "the about window did not close"
}

# The system information program the registry will name: a helper that leaves a mark.
mkdir -p "$work/msinfo" "$work/run"
cp "$build/tests/windows/msinfo_helper.exe" "$work/msinfo/"
wine reg add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /v PATH /t REG_SZ \
    /d "$(winepath -w "$work/msinfo/msinfo_helper.exe")" /f </dev/null >/dev/null 2>&1

cd "$work/run"
wine "$build/drumo.exe" </dev/null >/dev/null 2>&1 &
disown
answer lotto.txt
main=$(window 'DRUMO ZELMI') || fail "no main window"
xdotool windowactivate --sync "$main" 2>/dev/null || true

# "Immetti Dati", then fifty values.
xdotool mousemove --window "$main" 248 48 click 1
expected=
for wheel in $(seq 0 9); do
    line=
    for p in 1 2 3 4 5; do
        value=$((wheel * 5 + p))
        answer "$value"
        line+="\"$value\","
    done
    expected+="${line%,}"$'\r\n'
done
# The last record reaches the file once the last prompt is answered.
for _ in $(seq 100); do
    [ "$(cat lotto.txt)" = "$(printf '%s' "$expected")" ] && break
    sleep 0.1
done
[ "$(cat lotto.txt)" = "$(printf '%s' "$expected")" ] || fail "the archive holds: $(head -c 200 lotto.txt)"

# "Carica Archivio" with the same name: no message means the load read it whole. The about
# window opens only once the load is over, and not at all while a message is up.
xdotool mousemove --window "$main" 248 88 click 1
answer lotto.txt

# Crediti, Informazioni su..., then System Info... (the helper started twice leaves the same
# mark).
about=$(about_window "the load showed a message")
for _ in $(seq 10); do
    xdotool windowactivate --sync "$about" 2>/dev/null || true
    xdotool mousemove --window "$about" 417 275 click 1 2>/dev/null || true
    for _ in $(seq 25); do
        [ -e "$work/msinfo/started.txt" ] && break 2
        sleep 0.2
    done
done
[ -e "$work/msinfo/started.txt" ] || fail "System Info... did not start the program"
close_about "$about"

# Qt's file dialog keeps its folders in the settings every Qt program of the user shares; Drumo
# keeps none: "Archivio" > "Importa storico..." opened and cancelled leaves no key of Qt's.
for _ in $(seq 5); do
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key --delay 300 F10 Right Right Right Return
    for _ in $(seq 25); do
        shown 'Importa storico' && break 2
        sleep 0.2
    done
    # On a loaded machine a key taken late opens a neighbouring menu's first entry instead,
    # the about window among them, which takes the keyboard until it is closed.
    if shown 'Informazioni su Drumo'; then
        close_about "$(window 'Informazioni su Drumo')"
    else
        xdotool key Escape
    fi
done
dialog=$(window 'Importa storico') || fail "no file dialog for the import"
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key Escape
gone 'Importa storico' || fail "the import's file dialog did not close"
if wine reg query 'HKCU\Software\QtProject' </dev/null >/dev/null 2>&1; then
    fail "the file dialog left Qt's settings in the registry"
fi

# Started in its own folder, as the Start-menu shortcut starts it, the program works in the
# user's documents folder: an archive there loads by its bare name, with no message.
wineserver -k 2>/dev/null || true
profile=$(wine cmd /c 'echo %USERPROFILE%' </dev/null 2>/dev/null | tr -d '\r')
documents=$(winepath -u "$profile\Documents" 2>/dev/null)
mkdir -p "$documents"
cp lotto.txt "$documents/probe.txt"
(cd "$build" && exec wine drumo.exe </dev/null >/dev/null 2>&1) &
disown
answer probe.txt
main=$(window 'DRUMO ZELMI') || fail "no main window, started in its own folder"
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool mousemove --window "$main" 248 88 click 1
answer probe.txt
about=$(about_window "started in its own folder, it did not work in the documents folder")
close_about "$about"

# A second program opens down and right of the first, not exactly over it.
(cd "$work/run" && exec wine "$build/drumo.exe" </dev/null >/dev/null 2>&1) &
disown
answer lotto.txt
for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --name '^DRUMO ZELMI$' 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.2
done
corners=()
for id in $(xdotool search --onlyvisible --name '^DRUMO ZELMI$' 2>/dev/null); do
    corners+=("$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^[XY]=//p' | paste -sd,)")
done
[ "${#corners[@]}" -eq 2 ] || fail "not two main windows: ${corners[*]}"
[ "${corners[0]}" != "${corners[1]}" ] || fail "the second main window is over the first at ${corners[0]}"

# The installer, started as a user starts it, speaks Italian whatever the system's language.
wineserver -k 2>/dev/null || true
installer=$(ls "$build"/drumo-*-win64.exe 2>/dev/null | head -1)
if [ -n "$installer" ]; then
    wine "$installer" </dev/null >/dev/null 2>&1 &
    disown
    window 'Installazione di Drumo' >/dev/null || fail "the installer's first page is not Italian"
    wineserver -k 2>/dev/null || true
fi
echo "end-to-end passed"
