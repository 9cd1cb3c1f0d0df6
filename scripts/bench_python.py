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

The package is the one beside this script (python/), the library the one TOLVUXU_LIBRARY names, or
the one the package finds, and the compiled 1-D calls the ones TOLVUXU_FAST names (a build's
python/fast/_fast*.so); without them the package's calls go through ctypes. The first line says which.
"""

import argparse
import ctypes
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


def per_call(function, calls):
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
    for failure in failures:
        print(f"over a bound: {failure}")
    return 1 if options.check and failures else 0


if __name__ == "__main__":
    sys.exit(main())
