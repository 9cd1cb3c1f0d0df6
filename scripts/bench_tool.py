"""The tool's two timing bounds (see scripts/bench-tool): tolvux_path files_dir repetitions."""

import random
import statistics
import subprocess
import sys
import time
from pathlib import Path


def median_seconds(commands, repetitions):
    """The median over the repetitions of the time to run every command in order."""
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        for command in commands:
            subprocess.run(command, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def write_numbers(path, count, rng):
    path.write_text("".join(f"{rng.gauss(0.0, 1.0):.9f}\n" for _ in range(count)))


def main():
    tool, files, repetitions = sys.argv[1], Path(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(2026)
    files.mkdir(parents=True, exist_ok=True)
    large = files / "samples_2e20.txt"
    if not large.exists():
        write_numbers(large, 1 << 20, rng)
    folder = files / "captures"
    if not folder.exists() or len(list(folder.iterdir())) != 10000:
        folder.mkdir(exist_ok=True)
        for index in range(10000):
            write_numbers(folder / f"capture{index:05d}.txt", 4096, rng)

    failed = False

    def bound(name, measured, reference, limit, faster):
        nonlocal failed
        ratio = reference / measured if faster else measured / reference
        holds = ratio >= limit if faster else ratio <= limit
        failed = failed or not holds
        relation = ">=" if faster else "<="
        print(f"{name}: {measured:.3f} s against {reference:.3f} s, ratio {ratio:.2f} "
              f"({relation} {limit}: {'holds' if holds else 'FAILS'})")

    stats = median_seconds([[tool, "stats", str(large)]], repetitions)
    spectrum = median_seconds([[tool, "spectrum", str(large)]], repetitions)
    bound("spectrum of 2^20 samples / stats of them", spectrum, stats, 1.2, faster=False)

    captures = sorted(str(path) for path in folder.iterdir())
    batch = median_seconds([[tool, "stats", "-j", "15", str(folder)]], repetitions)
    one_by_one = median_seconds([[tool, "stats", path] for path in captures], 1)
    bound("stats -j 15 over 10,000 files, faster than a process a file", batch, one_by_one, 8, faster=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
