#!/usr/bin/env bash
# Where a whole draw's fifty prompts, a message after a prompt, a question of three lines, and the
# windows of the statistics menu stand under a real window manager (openbox, on an Xvfb display of
# this script's own): each beside the main window by its frame, never over it, and the two windows
# not over each other. Then, the window manager gone, the keyboard back in the main window after
# each dialog. The program on its X11 platform, driven with xdotool.
# Usage: prompt-placement.sh DRUMO HISTORY
set -euo pipefail
drumo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
history=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
# shellcheck source=../support/desktop.sh
. "$(dirname "$0")/../support/desktop.sh"
screen_size=1366x768 # room beside the main window for the statistics menu's windows
program_desktop

fail() {
    echo "prompt-placement: $*"
    wmctrl -lG || true
    tail -60 "$work/log"
    exit 1
}
# The frame of a window as "x y width height", as the window manager placed it.
frame() {
    wmctrl -lG | awk -v id="$(printf '0x%08x' "$1")" '$1 == id { print $3, $4, $5, $6 }'
}
# The frame of the window $1 once the manager reports it, as "x y width height".
framed() {
    local x y w h
    for _ in $(seq 50); do # placed, then mapped: wait until the manager reports it
        read -r x y w h <<<"$(frame "$1")" || true
        [ -n "${x:-}" ] && break
        sleep 0.1
    done
    [ -n "${x:-}" ] || fail "$2: no frame"
    sleep 0.2 # a window moved just after it is mapped shows where it ends up
    frame "$1"
}
# Fails when the frames "x y w h" $1 and $2 overlap.
apart() {
    local x y w h a b c d
    read -r x y w h <<<"$1"
    read -r a b c d <<<"$2"
    ! { [ $((x + w)) -gt "$a" ] && [ "$x" -lt $((a + c)) ] &&
        [ $((y + h)) -gt "$b" ] && [ "$y" -lt $((b + d)) ]; }
}
# Fails when the window $1 overlaps the main window.
beside_main() {
    local at
    at=$(framed "$1" "$2")
    apart "$at" "$mx $my $mw $mh" || fail "$2 at $at covers the main window at $mx,$my ${mw}x$mh"
}
shown_id() { xdotool search --onlyvisible --name '^Drumo$' 2>/dev/null | grep -qx "$1"; }
# Waits for a shown "Drumo" window other than $1; prints its id.
next_dialog() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name '^Drumo$' 2>/dev/null | grep -vx "${1:-none}" |
            head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

cd "$work"
"$drumo" </dev/null >"$work/log" 2>&1 &
app=$!
prompt=$(next_dialog) || fail "no start-up prompt"
xdotool windowactivate --sync "$prompt" 2>/dev/null || true
xdotool type --delay 10 a.txt
xdotool key Return
main=$(window 'DRUMO ZELMI') || fail "no main window"
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.5
read -r mx my mw mh <<<"$(frame "$main")"

# "Immetti Dati", the File menu's first entry: fifty prompts, each answered in turn.
xdotool mousemove --window "$main" 12 8 click 1
sleep 0.3
xdotool key Down Return
previous=none
for n in $(seq 50); do
    dialog=$(next_dialog "$previous") || fail "no prompt $n"
    beside_main "$dialog" "prompt $n"
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    xdotool type --delay 5 "$n"
    xdotool key Return
    previous=$dialog
done
for _ in $(seq 50); do
    [ "$(wc -l <a.txt 2>/dev/null || echo 0)" -eq 10 ] && break
    sleep 0.1
done
[ "$(wc -l <a.txt)" -eq 10 ] || fail "the draw did not reach the archive"

# "Elimina Archivio" of a missing file: its prompt, then the message after it.
xdotool windowactivate --sync "$main" 2>/dev/null || true
height=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p')
# The button's middle stands 148 px below the inner area's top (its 4155 twips, 277 px), which
# the menu bar's height puts lower.
menu=$((height - 277))
xdotool mousemove --window "$main" 248 $((menu + 148)) click 1
dialog=$(next_dialog "$previous") || fail "no deletion prompt"
beside_main "$dialog" "the deletion prompt"
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool type --delay 5 missing.txt
xdotool key Return
message=$(next_dialog "$dialog") || fail "no message after the deletion prompt"
beside_main "$message" "the message after it"
xdotool windowactivate --sync "$message" 2>/dev/null || true
xdotool key Return

# The windows of the "Statistiche" menu, the third: each opens beside the main window too.
open_statistics_entry() { # $1: how many entries down the menu
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool mousemove --window "$main" 12 8 click 1
    sleep 0.3
    xdotool key Right Right
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
}
open_statistics_entry 0
statistics=$(window Statistiche) || fail "no statistics window"
beside_main "$statistics" "the statistics window"
open_statistics_entry 1
ticket=$(window 'Verifica giocata') || fail "no ticket window"
beside_main "$ticket" "the ticket window"
apart "$(framed "$ticket" ticket)" "$(framed "$statistics" statistics)" ||
    fail "the ticket window at $(frame "$ticket") covers the statistics window at $(frame "$statistics")"
for opened in "$ticket" "$statistics"; do
    xdotool windowactivate --sync "$opened" 2>/dev/null || true
    xdotool key Escape
done
gone 'Verifica giocata' && gone Statistiche || fail "Esc did not close the windows beside"

# The main window at the screen's right edge: a question of three lines, placed below it, by its
# frame. The draw typed above is not in the history, so the import asks before appending all.
xdotool windowactivate --sync "$main" 2>/dev/null || true
eval "$(xdotool getdisplaygeometry --shell)"
xdotool windowmove --sync "$main" $((WIDTH - mw)) 0 2>/dev/null || true
sleep 0.5
read -r mx my mw mh <<<"$(frame "$main")"
xdotool mousemove --window "$main" 12 8 click 1
sleep 0.3
xdotool key Right Right Right Return # "Archivio", its first entry "Importa storico..."
chooser=$(window 'Importa storico') || fail "no file dialog for the import"
# On a loaded machine the dialog can be mapped before it takes the keyboard: the name is typed
# only once it has it, or the keys would go to the main window.
for _ in $(seq 50); do
    xdotool windowactivate --sync "$chooser" 2>/dev/null || true
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$chooser" ] && break
    sleep 0.1
done
sleep 0.3
xdotool type --delay 5 "$history"
xdotool key Return
# On a loaded machine the dialog can take that Return while it completes the name, and stay
# open in the history's folder with no name: the name typed again, whole, while it is there.
for _ in $(seq 5); do
    sleep 1
    shown 'Importa storico' || break
    echo "prompt-placement: the name typed again" >&2
    xdotool windowactivate --sync "$chooser" 2>/dev/null || true
    xdotool key ctrl+a
    xdotool type --delay 5 "$history"
    xdotool key Return
done
# A slow import shows its progress first, beside the main window too; the question stays.
for _ in $(seq 20); do
    question=$(next_dialog "$message") || fail "no question after choosing the history"
    beside_main "$question" "the import's progress or question"
    sleep 1
    shown_id "$question" && break
done
beside_main "$question" "the import's question"
xdotool windowactivate --sync "$question" 2>/dev/null || true
xdotool key Escape
[ "$(wc -l <a.txt)" -eq 10 ] || fail "the import appended although refused"

# Without a window manager nobody hands the keyboard on: the program does, from the start-up
# prompt to the main window and back to it after every dialog.
kill "$wm" "$app"
wait "$wm" "$app" 2>/dev/null || true
wm=
"$drumo" </dev/null >>"$work/log" 2>&1 &
app=$!
prompt=$(next_dialog) || fail "no start-up prompt without a window manager"
xdotool type --delay 10 a.txt
xdotool key Return
main=$(window 'DRUMO ZELMI') || fail "no main window without a window manager"
focused() { # waits for the keyboard to be in the window $1
    for _ in $(seq 50); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
focused "$main" || fail "the keyboard is not in the main window after the start-up prompt"
xdotool mousemove --window "$main" 248 $((menu + 148)) click 1 # "Elimina Archivio"
dialog=$(next_dialog "$prompt") || fail "no deletion prompt without a window manager"
xdotool type --delay 5 missing.txt
xdotool key Return
message=$(next_dialog "$dialog") || fail "no message after the prompt without a window manager"
xdotool key Return
focused "$main" ||
    fail "the keyboard is not back in the main window after the message, but in $(xdotool getwindowfocus)"
# And it works there: Enter presses the button clicked last, whose prompt comes again.
xdotool key Return
next_dialog "$message" >/dev/null || fail "the keys typed do not reach the main window"
echo "prompt-placement passed"
