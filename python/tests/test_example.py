"""The calibration example's reductions through the package give the C program's printed doubles, bit
for bit: the same entry points, fed the same arrays, return the same results."""

import numpy as np
import pytest

import tolvuxu
from exact import assert_same_bits


def _strongest(spectrum):
    k = 1 + int(np.argmax(spectrum[1:33]))  # the example's search: the first strict maximum of bins 1 .. N/2
    return [k, spectrum[k]]


REDUCTIONS = [
    ("mean of the samples", lambda e: [tolvuxu.mean(e.volts)]),
    ("mean of the ADC codes", lambda e: [tolvuxu.mean(e.codes)]),
    ("population deviation", lambda e: [tolvuxu.std(e.volts)]),
    ("low and high state levels", lambda e: tolvuxu.state_levels(e.volts, 100)[:2]),
    ("amplitude", lambda e: [tolvuxu.state_levels(e.volts).amplitude]),
    (
        "duty cycle at the midpoint",
        lambda e: [tolvuxu.duty_cycle(e.volts, (lambda s: s.low + s.amplitude / 2.0)(tolvuxu.state_levels(e.volts)))],
    ),
    ("windowed DC and AC levels", lambda e: tolvuxu.estimate_acdc(e.volts)[::-1]),
    ("power at DC", lambda e: [tolvuxu.power_spectrum(tolvuxu.hanning(e.volts))[0]]),
    ("strongest bin and power", lambda e: _strongest(tolvuxu.power_spectrum(tolvuxu.hanning(e.volts)))),
    ("FFT of the first 8 samples", lambda e: tolvuxu.real_fft(e.volts[:8])),
    ("volts per code and offset", lambda e: tolvuxu.linear_fit(e.codes, e.volts)),
    ("quadratic coefficients", lambda e: tolvuxu.polyfit(e.codes, e.volts, 2)),
]


@pytest.mark.parametrize("label, reduce", REDUCTIONS, ids=[label for label, _ in REDUCTIONS])
def test_reduction_matches_the_c_program(example, label, reduce):
    assert_same_bits(np.asarray(reduce(example), dtype=np.float64), example.expected[label], label)


def test_every_printed_line_is_checked(example):
    assert sorted(example.expected) == sorted(label for label, _ in REDUCTIONS)


def test_estimate_dc_is_the_dc_of_estimate_acdc(example):
    assert_same_bits(tolvuxu.estimate_dc(example.volts), example.expected["windowed DC and AC levels"][0])
