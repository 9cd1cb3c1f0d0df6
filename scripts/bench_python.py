#!/usr/bin/python3
"""The Python package's cost per call: for each routine, the package's call, the entry point called
through ctypes with its arguments made beforehand, and numpy's namesake where it has one, timed in
rounds interleaved in random order so that a change in the machine's load touches all alike.

    /usr/bin/python3 scripts/bench_python.py [--rounds N] [--check]

Prints, per routine: the package's time per call, the C call's own time, the package's time above
it, and the ratio to numpy's. The C call's time is that of the entry point through ctypes minus that
of the same call with a count of 0, which does no work: what remains is the library's work alone.
With --check, exits 1 when a call costs more than 0.8 us above the C call, or the mean of 8
samples more than 0.5 numpy.mean, or real_fft of 256 more than numpy.fft.rfft.

A second table times blocks of captures as a lab's program holds them, in the same interleaved
rounds: the reductions of (100000, 8) against numpy's reduction along the same axis (bound 1.5),
the transforms of (1000, 4096) against the library's own 1000 calls made from C by the compiled
loop on a block refilled beforehand (bound 1.15), the same transforms with workers=8 against
workers=1 (at least 5 times faster, on a machine of 8 CPUs or more), and a range of block sizes
on which workers=8 may cost at most 1.1 times workers=1. A loaded machine shows in these ratios:
run it on a quiet one for the figures to mean what they say.

The package is the one beside this script (python/), the library the one TOLVUXU_LIBRARY names, or
the one the package finds, and the compiled 1-D calls the ones TOLVUXU_FAST names (a build's
python/fast/_fast*.so); without them the package's calls go through ctypes. The first line says which.
"""

import argparse
import ctypes
import os
import random
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python"))

import numpy as np  # noqa: E402

import tolvuxu  # noqa: E402
import tolvuxu._native  # noqa: E402
from tolvuxu._calls import address  # noqa: E402

lib = tolvuxu.library
rng = np.random.default_rng(5)
S8 = rng.normal(size=8)
S256 = np.where(np.arange(256) % 32 < 16, 0.2, 3.1) + rng.normal(0.0, 0.01, 256)
X256 = np.arange(256.0)
COEFFICIENTS = np.array([0.42, 0.5, 0.08])
WORK = np.empty(256)
HISTOGRAM = np.zeros(100, dtype=np.int32)
COEFFICIENTS_OUT = np.zeros(4)
STATUS = ctypes.c_int32(0)
R1, R2, R3 = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
B1, B2, B3, BS = ctypes.byref(R1), ctypes.byref(R2), ctypes.byref(R3), ctypes.byref(STATUS)


def refill():
    np.copyto(WORK, S256)


def raw(function, *arguments, refill_first=False):
    """The entry point with arguments made beforehand; the status word set back after each call."""

    def call():
        if refill_first:
            refill()
        function(*arguments, BS)
        STATUS.value = 0

    return call


P8, P256, PX, PW, PC = address(S8), address(S256), address(X256), address(WORK), address(COEFFICIENTS)
PH, PO = address(HISTOGRAM), address(COEFFICIENTS_OUT)
THRESHOLD = ctypes.c_double(1.5)

# name: (package call, C call, the same C call with a count of 0, numpy's namesake or None)
CASES = {
    "mean 8": (lambda: tolvuxu.mean(S8), raw(lib.nTOLVUX100_doubleMean, P8, 8, B1),
               raw(lib.nTOLVUX100_doubleMean, P8, 0, B1), lambda: np.mean(S8)),
    "mean 256": (lambda: tolvuxu.mean(S256), raw(lib.nTOLVUX100_doubleMean, P256, 256, B1),
                 raw(lib.nTOLVUX100_doubleMean, P256, 0, B1), lambda: np.mean(S256)),
    "std 256": (lambda: tolvuxu.std(S256), raw(lib.nTOLVUX100_populationStandardDeviation, P256, 256, B1),
                raw(lib.nTOLVUX100_populationStandardDeviation, P256, 0, B1), lambda: np.std(S256)),
    "duty_cycle 256": (lambda: tolvuxu.duty_cycle(S256, 1.5),
                       raw(lib.nTOLVUX100_doubleDutyCycleWithThreshold, P256, THRESHOLD, 256, B1),
                       raw(lib.nTOLVUX100_doubleDutyCycleWithThreshold, P256, THRESHOLD, 0, B1), None),
    "state_levels 256": (lambda: tolvuxu.state_levels(S256, 100),
                         raw(lib.nTOLVUX100_findStateHisto, P256, 256, 100, PH, B1, B2, B3),
                         raw(lib.nTOLVUX100_findStateHisto, P256, 0, 100, PH, B1, B2, B3), None),
    "estimate_dc 256": (lambda: tolvuxu.estimate_dc(S256), raw(lib.nTOLVUX100_estimateDC, P256, 256, B1),
                        raw(lib.nTOLVUX100_estimateDC, P256, 0, B1), None),
    "estimate_acdc 256": (lambda: tolvuxu.estimate_acdc(S256), raw(lib.nTOLVUX100_estimateACDC, P256, 256, B1, B2),
                          raw(lib.nTOLVUX100_estimateACDC, P256, 0, B1, B2), None),
    "hanning 256": (lambda: tolvuxu.hanning(S256), raw(lib.nTOLVUX100_hanning, PW, 256, refill_first=True),
                    raw(lib.nTOLVUX100_hanning, PW, 0, refill_first=True), None),
    "cosine_window 256": (lambda: tolvuxu.cosine_window(S256, COEFFICIENTS),
                          raw(lib.nTOLVUX100_genCosWin, PW, 256, PC, 3, refill_first=True),
                          raw(lib.nTOLVUX100_genCosWin, PW, 0, PC, 3, refill_first=True), None),
    "real_fft 256": (lambda: tolvuxu.real_fft(S256), raw(lib.nTOLVUX100_realFFT, PW, 256, 8, refill_first=True),
                     raw(lib.nTOLVUX100_realFFT, PW, 0, 0, refill_first=True), lambda: np.fft.rfft(S256)),
    "real_fft 256, out=": (lambda: tolvuxu.real_fft(S256, out=WORK),
                           raw(lib.nTOLVUX100_realFFT, PW, 256, 8, refill_first=True),
                           raw(lib.nTOLVUX100_realFFT, PW, 0, 0, refill_first=True), lambda: np.fft.rfft(S256)),
    "power_spectrum 256": (lambda: tolvuxu.power_spectrum(S256),
                           raw(lib.nTOLVUX100_computeSpectrum, PW, 256, refill_first=True),
                           raw(lib.nTOLVUX100_computeSpectrum, PW, 0, refill_first=True), None),
    "linear_fit 256": (lambda: tolvuxu.linear_fit(X256, S256),
                       raw(lib.nTOLVUX100_linearFitCoefFor, PX, P256, 256, B1, B2),
                       raw(lib.nTOLVUX100_linearFitCoefFor, PX, P256, 0, B1, B2), None),
    "polyfit 256, order 3": (lambda: tolvuxu.polyfit(X256, S256, 3),
                             raw(lib.nTOLVUX100_polyfit, PX, P256, 256, PO, 3),
                             raw(lib.nTOLVUX100_polyfit, PX, P256, 0, PO, 3),
                             lambda: np.polynomial.polynomial.polyfit(X256, S256, 3)),
}


generator = np.random.default_rng(7)
READINGS = generator.normal(0.0, 1.0, (100000, 8))
FRAMES = generator.normal(0.0, 1.0, (1000, 4096))
REFILLED = np.empty_like(FRAMES)
# The periodic Hanning window that estimate_dc applies, for numpy's reduction of the same figure.
HANN = 0.5 - 0.5 * np.cos(2.0 * np.pi * np.arange(8) / 8)


def from_c(name):
    """The library's own calls on every row of FRAMES, made from C by the compiled loop on one
    thread, the block refilled before each (untimed) so that every call transforms the same data."""
    fast = tolvuxu._native.fast

    def call():
        fast.transform_rows(name, REFILLED, None, 1)

    return call, lambda: np.copyto(REFILLED, FRAMES)


# name: (package call, the floor it is held to, the floor's name, the bound on their ratio)
BLOCKS = {
    "mean (100000, 8)": (lambda: tolvuxu.mean(READINGS), lambda: np.mean(READINGS, axis=-1), "numpy", 1.5),
    "std (100000, 8)": (lambda: tolvuxu.std(READINGS), lambda: np.std(READINGS, axis=-1), "numpy", 1.5),
    "duty_cycle (100000, 8)": (lambda: tolvuxu.duty_cycle(READINGS, 0.0),
                               lambda: np.mean(READINGS >= 0.0, axis=-1), "numpy", 1.5),
    "estimate_dc (100000, 8)": (lambda: tolvuxu.estimate_dc(READINGS),
                                lambda: 2.0 * np.mean(READINGS * HANN, axis=-1), "numpy", 1.5),
    "real_fft (1000, 4096)": (lambda: tolvuxu.real_fft(FRAMES), from_c("nTOLVUX100_realFFT"), "C", 1.15),
    "power_spectrum (1000, 4096)": (lambda: tolvuxu.power_spectrum(FRAMES), from_c("nTOLVUX100_computeSpectrum"),
                                    "C", 1.15),
    "real_fft (1000, 4096), 8 workers": (lambda: tolvuxu.real_fft(FRAMES, workers=8),
                                         lambda: tolvuxu.real_fft(FRAMES, workers=1), "1 worker", 1 / 5),
    "power_spectrum (1000, 4096), 8 workers": (lambda: tolvuxu.power_spectrum(FRAMES, workers=8),
                                               lambda: tolvuxu.power_spectrum(FRAMES, workers=1), "1 worker", 1 / 5),
    # The library's own calls from C, for what estimate_dc's bound measures: the calls themselves.
    "estimate_dc (100000, 8) / C": (lambda: tolvuxu.estimate_dc(READINGS), (lambda: tolvuxu._native.fast.reduce_rows(
        "nTOLVUX100_estimateDC", READINGS, (np.empty(len(READINGS)),), None, 1), None), "C", None),
    "real_fft (1000, 4096) / numpy": (lambda: tolvuxu.real_fft(FRAMES), lambda: np.fft.rfft(FRAMES, axis=-1),
                                      "numpy", None),
}
# Blocks of every size, from one capture to many: workers=8 against workers=1, bound 1.1.
for shape in [(1, 8), (100, 8), (3000, 8), (30000, 8), (100000, 8), (1, 4096), (4, 4096), (32, 4096), (200, 4096)]:
    block = np.ascontiguousarray(FRAMES.reshape(-1)[: shape[0] * shape[1]].reshape(shape))
    for routine in ("mean", "real_fft"):
        call = getattr(tolvuxu, routine)
        BLOCKS[f"{routine} {shape}, 8 workers"] = (
            (lambda c=call, b=block: c(b, workers=8)), (lambda c=call, b=block: c(b, workers=1)), "1 worker", 1.1
        )


def per_call(function, calls, prepare=None):
    """Microseconds per call; `prepare` (untimed) before each."""
    if prepare is not None:
        total = 0
        for _ in range(calls):
            prepare()
            start = time.perf_counter_ns()
            function()
            total += time.perf_counter_ns() - start
        return total / calls / 1000.0
    return per_call_of(function, calls)


def per_call_of(function, calls):
    start = time.perf_counter_ns()
    for _ in range(calls):
        function()
    return (time.perf_counter_ns() - start) / calls / 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--calls", type=int, default=2000, help="calls per timing")
    parser.add_argument("--check", action="store_true", help="exit 1 when a bound is exceeded")
    options = parser.parse_args()

    timings = {(case, kind): [] for case in CASES for kind in range(4)}
    jobs = [(case, kind) for case, functions in CASES.items() for kind, f in enumerate(functions) if f is not None]
    for _ in range(options.rounds):
        random.shuffle(jobs)
        for case, kind in jobs:
            timings[case, kind].append(per_call(CASES[case][kind], options.calls))

    failures = []
    fast = tolvuxu._native.fast
    print(f"1-D calls through {'ctypes' if fast is None else fast.__file__}")
    print(f"{'routine':22s} {'package':>9s} {'C call':>9s} {'above C':>9s} {'numpy':>9s} {'ratio':>6s}   (us per call, medians)")
    for case, functions in CASES.items():
        package, c_call, zero = (statistics.median(timings[case, kind]) for kind in range(3))
        work = max(c_call - zero, 0.0)
        above = package - work
        line = f"{case:22s} {package:9.3f} {work:9.3f} {above:9.3f}"
        if functions[3] is not None:
            peer = statistics.median(timings[case, 3])
            line += f" {peer:9.3f} {package / peer:6.2f}"
            bound = {"mean 8": 0.5, "real_fft 256": 1.0, "real_fft 256, out=": 1.0}.get(case)
            if bound is not None and package / peer > bound:
                failures.append(f"{case}: {package / peer:.2f} numpy's time, bound {bound}")
        if above > 0.8:
            failures.append(f"{case}: {above:.3f} us above the C call, bound 0.8")
        print(line)
    failures += blocks(options)
    for failure in failures:
        print(f"over a bound: {failure}")
    return 1 if options.check and failures else 0


def blocks(options):
    """The table of blocks: its lines printed, its failures returned."""
    fast = tolvuxu._native.fast
    cases = {name: case for name, case in BLOCKS.items() if fast is not None or case[2] != "C"}
    if fast is None:
        print("(no compiled calls: the transforms are not held to the C floor)")
    threads = os.cpu_count() or 1

    def timed(function):
        if isinstance(function, tuple):
            call, prepare = function
            return lambda calls: per_call(call, calls, prepare)
        return lambda calls: per_call(function, calls)

    # Calls per timing: enough for about 20 ms, found from one call of each.
    jobs = []
    for name, (package, floor, _, _) in cases.items():
        for kind, function in enumerate((package, floor)):
            single = timed(function)(1)
            jobs.append((name, kind, timed(function), max(1, min(2000, int(20000 / max(single, 1e-3))))))
    timings = {(name, kind): [] for name, kind, _, _ in jobs}
    for _ in range(max(3, options.rounds // 3)):
        random.shuffle(jobs)
        for name, kind, function, calls in jobs:
            timings[name, kind].append(function(calls))

    failures = []
    print(f"\n{'block':40s} {'package':>11s} {'floor':>11s} {'of':>9s} {'ratio':>6s} {'bound':>6s}   (us per call, medians)")
    for name, (_, _, floor_name, bound) in cases.items():
        package, floor = (statistics.median(timings[name, kind]) for kind in range(2))
        ratio = package / floor
        shown = "" if bound is None else (f"<= {bound:4.2f}" if bound >= 1 else f">= {1 / bound:.0f}x")
        line = f"{name:40s} {package:11.1f} {floor:11.1f} {floor_name:>9s} {ratio:6.2f} {shown:>6s}"
        if bound is not None and ratio > bound:
            if bound < 1 and threads < 8:
                line += f"   (not held: {threads} CPUs)"
            else:
                failures.append(f"{name}: {ratio:.2f} of {floor_name}, bound {bound:.2f}")
        print(line)
    print(f"({threads} CPUs; their load at the start: {os.getloadavg()[0]:.1f})" if hasattr(os, "getloadavg") else "")
    return failures


if __name__ == "__main__":
    sys.exit(main())
