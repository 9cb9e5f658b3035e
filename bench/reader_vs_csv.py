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


def best(command, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=False, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    """reader_vs_csv.py DRUMO_ARCHIVE HISTORY [RUNS]: the history, converted and repeated ten
    times, read by both."""
    tool, history = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with tempfile.TemporaryDirectory() as folder:
        once = os.path.join(folder, "archive-1x.txt")
        archive = os.path.join(folder, "archive-10x.txt")
        subprocess.run([tool, "import", history, once], check=True, stdout=subprocess.DEVNULL)
        with open(once, "rb") as f:
            data = f.read()
        with open(archive, "wb") as f:
            f.write(data * 10)
        ours = best([tool, "check", archive], runs)
        theirs = best([sys.executable, "-c", CSV_READ, archive], runs)
    print(f"reader vs csv, {len(data) * 10 / 1e6:.1f} MB (10x): drumo-archive check "
          f"{ours * 1000:.1f} ms, python csv {theirs * 1000:.1f} ms, "
          f"ratio {theirs / ours:.1f}x (goal 20x)")


if __name__ == "__main__":
    main()
