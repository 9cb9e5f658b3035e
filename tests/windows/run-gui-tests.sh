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
# Started first with their output elsewhere, so that Wine's helpers do not hold ours open.
wineboot -i </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1 || true

passed=0
failed=0
while read -r test; do
    log=$(mktemp)
    if (cd "$(dirname "$test")" && timeout 300 wine "$(basename "$test")" </dev/null >"$log" 2>&1); then
        passed=$((passed + 1))
        echo "passed: ${test#"$build"/}"
    else
        failed=$((failed + 1))
        echo "FAILED: ${test#"$build"/}"
        tail -40 "$log"
    fi
    rm -f "$log"
done < <(find "$build/tests" -name '*_tests.exe' | sort)
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
