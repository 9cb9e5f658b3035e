#!/usr/bin/env bash
# Runs every test program of a Windows build under Wine: the window suites with the real windows
# platform plugin, on an Xvfb display of their own with a window manager, which this script
# starts and stops. Without a window manager Wine waits two seconds for each window it hides.
# Usage: run-gui-tests.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
# shellcheck source=wine-prefix.sh
. "$(dirname "$0")/wine-prefix.sh"
# shellcheck source=../support/desktop.sh
. "$(dirname "$0")/../support/desktop.sh"
# Wine passes QT_* variables on only with this prefix; Qt logs to stderr only when asked.
export WINEQT_FORCE_STDERR_LOGGING=1
wine_desktop "$build/wineprefix-base"

passed=0
failed=0
# Runs the test once, and once more only when Wine itself lost its server under it (a busy
# machine), which says nothing of the test.
attempt() { # TEST SCALE LOG
    (cd "$(dirname "$1")" && WINEQT_SCALE_FACTOR=$2 timeout 300 wine "$(basename "$1")" \
        </dev/null >"$3" 2>&1)
}
run() { # TEST [SCALE [SCREEN]]
    local log=$work/log name=${1#"$build"/}${2:+ at scale $2}${3:+ on $3} start=$SECONDS
    if attempt "$1" "${2:-1}" "$log" ||
        { grep -q "wine client error" "$log" && echo "again, Wine lost its server: $name" &&
            attempt "$1" "${2:-1}" "$log"; }; then
        passed=$((passed + 1))
        echo "passed: $name ($((SECONDS - start)) s)"
    else
        failed=$((failed + 1))
        echo "FAILED: $name ($((SECONDS - start)) s)"
        tail -40 "$log"
    fi
}
while read -r test; do
    case $test in
    */text_fit_tests.exe) for scale in 1 1.25 1.5 2; do run "$test" "$scale"; done ;;
    */window_fit_tests.exe) for scale in 1 1.5 2; do run "$test" "$scale"; done ;;
    *) run "$test" ;;
    esac
done < <(find "$build/tests" -name '*_tests.exe' | sort)
# The windows beside the main window on the other common screens (the display above is
# 1024x768): a display of each size, with its own window manager, and Wine started on it anew.
for screen_size in 1280x800 1920x1080; do
    wineserver -k 2>/dev/null || true
    kill "$wm" "$xvfb" 2>/dev/null || true
    wait "$wm" "$xvfb" 2>/dev/null || true
    start_display
    start_wm
    for scale in 1 1.5 2; do
        run "$build/tests/stats_window/window_fit_tests.exe" "$scale" "$screen_size"
    done
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
