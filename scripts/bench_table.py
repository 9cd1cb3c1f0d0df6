"""Prints the table of a run of tolvuxu_bench from its JSON output.

Benchmarks are named <operation>/<implementation>/<N>, the implementation being `tolvuxu`,
`peer:<name>` or `floor:<name>`. For each operation and N the table gives this library's median time
per call and per element, and that median divided by the median of each peer and each floor: below 1
this library is the faster, and against a floor the ratio says how close it runs to the least that
its arithmetic can cost.
"""

import json
import statistics
import sys
from collections import defaultdict


def split_name(run_name):
    parts = run_name.split("/")
    if parts[-1] in ("manual_time", "real_time"):
        parts = parts[:-1]
    return "/".join(parts[:-2]), parts[-2], int(parts[-1])


def format_time(ns):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= size:
            return f"{ns / size:.3g} {unit}"
    return f"{ns:.3g} ns"


def main(path):
    with open(path) as results:
        run = json.load(results)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    times = defaultdict(list)
    for benchmark in run["benchmarks"]:
        if benchmark.get("run_type") == "aggregate" or benchmark.get("error_occurred"):
            continue
        key = split_name(benchmark["run_name"])
        times[key].append(benchmark["real_time"] * scale[benchmark["time_unit"]])
    medians = {key: statistics.median(values) for key, values in times.items()}

    operations = defaultdict(lambda: defaultdict(dict))
    order = []
    for (operation, implementation, n), median in medians.items():
        if operation not in order:
            order.append(operation)
        operations[operation][n][implementation] = median

    print("| operation | N | tolvuxu per call | ns per element | tolvuxu ÷ peer | tolvuxu ÷ floor |")
    print("|---|---:|---:|---:|---|---|")
    for operation in sorted(order):
        for n in sorted(operations[operation]):
            row = operations[operation][n]
            ours = row.get("tolvuxu")
            if ours is None:
                continue
            ratios = {"peer:": [], "floor:": []}
            for implementation in sorted(row):
                for prefix in ratios:
                    if implementation.startswith(prefix):
                        ratio = ours / row[implementation]
                        ratios[prefix].append(f"{implementation[len(prefix):]} {ratio:.2f}")
            print(f"| {operation} | {n} | {format_time(ours)} | {ours / n:.3g} | "
                  f"{', '.join(ratios['peer:']) or '–'} | {', '.join(ratios['floor:']) or '–'} |")
    repetitions = max((len(values) for values in times.values()), default=0)
    print(f"\n{repetitions} repetitions of each benchmark, interleaved; medians.")


if __name__ == "__main__":
    main(sys.argv[1])
