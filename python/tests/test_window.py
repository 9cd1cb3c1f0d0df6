"""Cosine-sum and Hanning windows and the windowed DC and AC levels: the C interface test's cases and
the library's refusals."""

import numpy as np
import pytest

import tolvuxu
from exact import assert_same_bits
from refusals import assert_refused
from tolvuxu import Status

PAIR = np.array([3.0, 5.0])


def test_two_point_hanning_factors_are_0_and_1():
    assert_same_bits(tolvuxu.hanning(PAIR), [0.0, 5.0])


def test_hanning_is_the_cosine_window_of_one_half_and_one_half():
    samples = np.linspace(-1.0, 2.0, 64)
    assert_same_bits(tolvuxu.hanning(samples), tolvuxu.cosine_window(samples, [0.5, 0.5]))


def test_a_single_coefficient_of_one_leaves_the_samples():
    samples = np.linspace(-1.0, 2.0, 7)
    assert_same_bits(tolvuxu.cosine_window(samples, [1.0]), samples)


def test_levels_of_two_samples():
    assert tuple(tolvuxu.estimate_acdc(PAIR)) == (0.0, 5.0)
    assert_same_bits(tolvuxu.estimate_dc(PAIR), 5.0)


def test_levels_leave_the_samples():
    samples = np.linspace(-1.0, 2.0, 16)
    kept = samples.copy()
    tolvuxu.estimate_dc(samples)
    tolvuxu.estimate_acdc(samples)
    assert_same_bits(samples, kept)


REFUSED = [
    ("an empty window", lambda: tolvuxu.hanning([]), Status.kStatusInvalidCount),
    ("no coefficients", lambda: tolvuxu.cosine_window(PAIR, []), Status.kStatusInvalidCount),
    ("DC of no samples", lambda: tolvuxu.estimate_dc([]), Status.kStatusInvalidCount),
    ("AC and DC of no samples", lambda: tolvuxu.estimate_acdc([]), Status.kStatusInvalidCount),
]


@pytest.mark.parametrize("label, call, code", REFUSED, ids=[label for label, _, _ in REFUSED])
def test_refusals_raise_the_stored_code(label, call, code):
    assert_refused(call, code)


def test_coefficients_must_be_real_numbers():
    with pytest.raises(TypeError):
        tolvuxu.cosine_window(PAIR, ["0.5", "0.5"])
