#!/usr/bin/env python3
"""Times our reader (drumo-archive check, process start included) against Python's csv module
reading the same archive, best of several runs each, and prints the ratio."""
import os
import subprocess
import sys
import tempfile
import time

CSV_READ = ("import csv,sys\n"
            "n = sum(1 for _ in csv.reader(open(sys.argv[1], newline='', encoding='latin-1')))\n"
            "print(n)\n")


def best(command, runs, expected):
    """The best time of `runs` runs; a run that fails or prints something else stops the
    benchmark, since its time would mean nothing."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, check=False, stdout=subprocess.PIPE, text=True)
        times.append(time.perf_counter() - start)
        if done.returncode != 0 or expected not in done.stdout:
            sys.exit(f"reader_vs_csv: {command[0]} failed (exit {done.returncode}): "
                     f"{done.stdout.strip()[:200]}")
    return min(times)


def main():
    """reader_vs_csv.py DRUMO_ARCHIVE HISTORY [RUNS]: the history, converted and repeated ten
    times, read by both."""
    if len(sys.argv) < 3:
        sys.exit("usage: reader_vs_csv.py DRUMO_ARCHIVE HISTORY [RUNS]")
    tool, history = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    for path in (tool, history):
        if not os.path.isfile(path):
            sys.exit(f"reader_vs_csv: {path}: missing")
    with tempfile.TemporaryDirectory() as folder:
        once = os.path.join(folder, "archive-1x.txt")
        archive = os.path.join(folder, "archive-10x.txt")
        done = subprocess.run([tool, "import", history, once], check=False,
                              stdout=subprocess.DEVNULL)
        if done.returncode != 0:
            sys.exit(f"reader_vs_csv: import of {history} failed (exit {done.returncode})")
        with open(once, "rb") as f:
            data = f.read()
        if not data:
            sys.exit(f"reader_vs_csv: {history} gave an empty archive")
        records = data.count(b"\r\n") * 10
        with open(archive, "wb") as f:
            f.write(data * 10)
        ours = best([tool, "check", archive], runs, f"records: {records}\n")
        theirs = best([sys.executable, "-c", CSV_READ, archive], runs, f"{records}\n")
    print(f"reader vs csv, {len(data) * 10 / 1e6:.1f} MB (10x): drumo-archive check "
          f"{ours * 1000:.1f} ms, python csv {theirs * 1000:.1f} ms, "
          f"ratio {theirs / ours:.1f}x (goal 20x)")


if __name__ == "__main__":
    main()
