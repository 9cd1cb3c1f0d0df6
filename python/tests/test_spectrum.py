"""The real FFT and the power spectrum: the C interface test's cases, the short blocks the library
passes through, and its refusals."""

import numpy as np
import pytest

import tolvuxu
from exact import assert_same_bits
from refusals import assert_refused
from tolvuxu import Status

RAMP = np.array([1.0, 2.0, 3.0, 4.0])


def test_real_fft_in_the_packed_half_spectrum_layout():
    assert_same_bits(tolvuxu.real_fft(RAMP), [10.0, -2.0, -2.0, 2.0])


def test_power_spectrum():
    assert_same_bits(tolvuxu.power_spectrum(RAMP), [6.25, 0.5, 0.25, 0.5])


def test_impulse_transforms_to_ones_in_every_real_part():
    impulse = np.zeros(16)
    impulse[0] = 1.0
    # Compared as values: some imaginary parts come out as -0.0.
    np.testing.assert_array_equal(tolvuxu.real_fft(impulse), np.r_[np.ones(9), np.zeros(7)])


@pytest.mark.parametrize("block", [[], [7.5]], ids=["empty", "one value"])
def test_real_fft_returns_blocks_below_two_as_they_are(block):
    assert_same_bits(tolvuxu.real_fft(np.array(block)), np.array(block))


def test_power_of_a_single_value_is_its_square():
    assert_same_bits(tolvuxu.power_spectrum([3.0]), [9.0])


REFUSED = [
    ("FFT of six values", lambda: tolvuxu.real_fft(np.ones(6)), Status.kStatusInvalidCount),
    ("spectrum of six values", lambda: tolvuxu.power_spectrum(np.ones(6)), Status.kStatusInvalidCount),
    ("spectrum of no values", lambda: tolvuxu.power_spectrum([]), Status.kStatusInvalidCount),
]


@pytest.mark.parametrize("label, call, code", REFUSED, ids=[label for label, _, _ in REFUSED])
def test_refusals_raise_the_stored_code(label, call, code):
    assert_refused(call, code)
