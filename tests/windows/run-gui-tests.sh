#!/usr/bin/env bash
# Runs every test program of a Windows build under Wine: the window suites with the real windows
# platform plugin, on an Xvfb display of their own that this script starts and stops.
# Usage: run-gui-tests.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# Wine passes QT_* variables on only with this prefix; Qt logs to stderr only when asked.
export WINEQT_FORCE_STDERR_LOGGING=1

display=90
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
export DISPLAY=:$display
for _ in $(seq 100); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
# Started first with their output elsewhere, so that Wine's helpers do not hold ours open.
wineboot -i </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1 || true

passed=0
failed=0
run() { # TEST [SCALE]
    local log name=${1#"$build"/}${2:+ at scale $2} start=$SECONDS
    log=$(mktemp)
    if (cd "$(dirname "$1")" && WINEQT_SCALE_FACTOR=${2:-1} timeout 300 wine "$(basename "$1")" \
        </dev/null >"$log" 2>&1); then
        passed=$((passed + 1))
        echo "passed: $name ($((SECONDS - start)) s)"
    else
        failed=$((failed + 1))
        echo "FAILED: $name ($((SECONDS - start)) s)"
        tail -40 "$log"
    fi
    rm -f "$log"
}
while read -r test; do
    case $test in
    */text_fit_tests.exe) for scale in 1 1.25 1.5 2; do run "$test" "$scale"; done ;;
    *) run "$test" ;;
    esac
done < <(find "$build/tests" -name '*_tests.exe' | sort)
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
