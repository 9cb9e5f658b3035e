#!/usr/bin/env bash
# The main window and the about window of the Windows build, under Wine on an Xvfb display with
# a window manager, against the Linux build offscreen: every text on as many lines and in the
# same place (its centre within 3 px), read from look_dump, not compared as pixels.
# Usage: compare-look.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
# shellcheck source=wine-prefix.sh
. "$(dirname "$0")/wine-prefix.sh"
# shellcheck source=../support/desktop.sh
. "$(dirname "$0")/../support/desktop.sh"
wine_desktop "$windows/wineprefix-base"

(cd "$work" && QT_QPA_PLATFORM=offscreen "$linux/tests/main_window/look_dump" \
    </dev/null >"$work/linux.txt" 2>/dev/null)
(cd "$work" && timeout 120 wine "$windows/tests/main_window/look_dump.exe" \
    </dev/null 2>/dev/null | tr -d '\r' >"$work/windows.txt")
/usr/bin/python3 - "$work/linux.txt" "$work/windows.txt" <<'PY'
import re, sys
def read(path):
    out = {}
    for line in open(path):
        m = re.match(r"(\S+) (\d+) lines, centre (-?\d+),(-?\d+), in (.*)$", line.strip())
        if m:
            out[m[1]] = (int(m[2]), int(m[3]), int(m[4]), m[5])
    return out
linux, windows = read(sys.argv[1]), read(sys.argv[2])
problems = []
if not linux or set(linux) != set(windows):
    problems.append(f"texts differ: Linux {sorted(linux)}, Windows {sorted(windows)}")
for name in sorted(set(linux) & set(windows)):
    (ln, lx, ly, lf), (wn, wx, wy, wf) = linux[name], windows[name]
    if ln != wn:
        problems.append(f"{name}: {ln} lines in {lf} on Linux, {wn} in {wf} on Windows")
    if abs(lx - wx) > 3 or abs(ly - wy) > 3:
        problems.append(f"{name}: centre {lx},{ly} on Linux, {wx},{wy} on Windows")
if problems:
    print("compare-look:\n  " + "\n  ".join(problems))
    sys.exit(1)
print(f"compare-look passed: {len(linux)} texts")
PY
