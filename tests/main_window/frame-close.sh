#!/usr/bin/env bash
# The close control of a real window manager (openbox, on an Xvfb display of this script's own),
# pressed on windows behind the newest one: the program on its X11 platform, driven with xdotool
# and wmctrl. A window behind stays, and the program with it, until the windows before it close.
# Usage: frame-close.sh DRUMO
set -euo pipefail
drumo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# shellcheck source=../support/desktop.sh
. "$(dirname "$0")/../support/desktop.sh"
program_desktop

fail() {
    echo "frame-close: $*"
    wmctrl -l || true
    tail -60 "$work/log"
    exit 1
}
# Presses the window manager's close control of the window titled $1, then lets it act.
close_frame() {
    for _ in $(seq 50); do # a window just shown may not be the manager's yet
        wmctrl -c "$1" 2>/dev/null && { sleep 1; return 0; }
        sleep 0.1
    done
    fail "no window '$1' to close"
}
running() { kill -0 "$app" 2>/dev/null; }

cd "$work"
"$drumo" </dev/null >"$work/log" 2>&1 &
app=$!
prompt=$(window Drumo) || fail "no start-up prompt"
xdotool windowactivate --sync "$prompt" 2>/dev/null || true
xdotool type --delay 10 a.txt
xdotool key Return
main=$(window 'DRUMO ZELMI') || fail "no main window"
xdotool windowactivate --sync "$main" 2>/dev/null || true

# File, then to the next menu, Crediti, whose first entry is "Informazioni su...".
xdotool mousemove --window "$main" 12 8 click 1
sleep 0.3
xdotool key Right Return
about=$(window 'Informazioni su Drumo') || fail "no about window"
close_frame 'DRUMO ZELMI'
running || fail "the program ended with the about window open"
shown 'DRUMO ZELMI' || fail "the main window went with the about window open"

# The picture opens the further-information window; behind it both windows stay.
xdotool mousemove --window "$about" 96 84 click 1
window 'Ulteriori Informazioni' >/dev/null || fail "no further-information window"
close_frame 'DRUMO ZELMI'
close_frame 'Informazioni su Drumo'
running || fail "the program ended with the further-information window open"
shown 'DRUMO ZELMI' || fail "the main window went with the further-information window open"
shown 'Informazioni su Drumo' || fail "the about window went with the further-information window open"

# Closed newest first, each goes, and the main window's close then ends the program.
close_frame 'Ulteriori Informazioni'
gone 'Ulteriori Informazioni' || fail "the further-information window stayed"
close_frame 'Informazioni su Drumo'
gone 'Informazioni su Drumo' || fail "the about window stayed"
close_frame 'DRUMO ZELMI'
for _ in $(seq 100); do
    running || break
    sleep 0.1
done
running && fail "the main window's close did not end the program"
wait "$app" || fail "the program ended with status $?"
app=
echo "frame-close passed"
