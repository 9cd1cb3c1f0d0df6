"""Means, deviation, duty cycle and state levels: the C interface test's cases, the integer mean's
dispatch, and the library's refusals raised."""

import math

import numpy as np
import pytest

import tolvuxu
from exact import assert_same_bits
from refusals import assert_refused
from tolvuxu import Status

LEVELS = np.array([-1.0, -1.0, 2.0, 2.0, 2.0])

CASES = [
    ("mean in index order", lambda: tolvuxu.mean([1e16, 1.0, -1e16, 1.0]), 0.25),
    ("integer mean without overflow", lambda: tolvuxu.mean(np.array([2**31 - 1] * 2, dtype=np.int32)), 2147483647.0),
    ("population deviation", lambda: tolvuxu.std(LEVELS), float.fromhex("0x1.783ddb1a48e37p+0")),
    ("duty cycle counts equal samples as high", lambda: tolvuxu.duty_cycle(LEVELS, 2.0), 0.6),
    ("NaN samples count as high, let through", lambda: tolvuxu.duty_cycle([np.nan, 0.0], 1.0, nan_policy="propagate"), 0.5),
    ("state levels are bin centres", lambda: tolvuxu.state_levels(LEVELS, 4)[:3], (-0.625, 1.625, 2.25)),
]


@pytest.mark.parametrize("label, compute, expected", CASES, ids=[label for label, _, _ in CASES])
def test_results_are_the_c_interface_tests(label, compute, expected):
    assert_same_bits(compute(), expected, label)


def test_state_levels_return_the_filled_histogram():
    levels = tolvuxu.state_levels(LEVELS, 4)
    assert levels.histogram.dtype == np.int32 and levels.histogram.tolist() == [2, 0, 0, 3]


@pytest.mark.parametrize(
    "codes",
    [
        np.array([-(2**31), 2**31 - 1, 5], dtype=np.int64),
        np.array([200, 100, 7], dtype=np.uint8),
        np.array([2**31 - 1, 2**31 - 1, 3], dtype=np.uint32),
    ],
    ids=["int64 within 32 bits", "uint8", "uint32 within 31 bits"],
)
def test_integer_arrays_take_the_integer_mean(codes):
    # The same values as doubles give the same bits: both sum exactly converted values in index order.
    assert_same_bits(tolvuxu.mean(codes), tolvuxu.mean(codes.astype(np.float64)))


@pytest.mark.parametrize(
    "codes",
    [np.array([2**31], dtype=np.int64), np.array([-(2**31) - 1], dtype=np.int64), np.array([2**32 - 1], dtype=np.uint32)],
    ids=["above", "below", "uint32 above"],
)
def test_integers_beyond_32_signed_bits_are_refused_not_wrapped(codes):
    with pytest.raises(ValueError, match="32-bit"):
        tolvuxu.mean(codes)


@pytest.mark.parametrize("reduce", [tolvuxu.mean, tolvuxu.std], ids=["mean", "std"])
def test_no_samples_give_nan_without_a_status(reduce):
    assert math.isnan(reduce(np.zeros(0)))


REFUSED = [
    ("duty cycle of no samples", lambda: tolvuxu.duty_cycle([], 0.0), Status.kStatusInvalidCount),
    ("state levels of no samples", lambda: tolvuxu.state_levels([], 10), Status.kStatusInvalidCount),
    ("state levels with no bins", lambda: tolvuxu.state_levels(LEVELS, 0), Status.kStatusInvalidCount),
    ("state levels with negative bins", lambda: tolvuxu.state_levels(LEVELS, -3), Status.kStatusInvalidCount),
    ("a single sample is flat", lambda: tolvuxu.state_levels([1.0], 4), Status.kStatusFlatSignal),
    ("a constant signal is flat", lambda: tolvuxu.state_levels(np.full(9, 2.5)), Status.kStatusFlatSignal),
]


@pytest.mark.parametrize("label, call, code", REFUSED, ids=[label for label, _, _ in REFUSED])
def test_refusals_raise_the_stored_code(label, call, code):
    assert_refused(call, code)


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: tolvuxu.duty_cycle(LEVELS, "1.0"), TypeError),
        (lambda: tolvuxu.duty_cycle(LEVELS, None), TypeError),
        (lambda: tolvuxu.state_levels(LEVELS, 2.5), TypeError),
        (lambda: tolvuxu.state_levels(LEVELS, 2**31), ValueError),
        (lambda: tolvuxu.mean(np.array([1.5, 2.0], dtype=np.complex128)), TypeError),
    ],
    ids=["text threshold", "no threshold", "fractional bins", "bins beyond 32 bits", "complex"],
)
def test_arguments_no_entry_point_takes_are_refused(call, error):
    with pytest.raises(error):
        call()


def test_type_a_uncertainty_of_the_mean_agrees_with_numpy():
    # numpy's ddof=1 deviation is its own two-pass sum, so the figures agree to a few ulps, not bits.
    rng = np.random.default_rng(24)
    samples = 3.0 + 0.5 * rng.standard_normal(1001)
    summary = tolvuxu.summarize(samples)
    s = np.std(samples, ddof=1)
    assert summary.sample_deviation == pytest.approx(s, rel=4e-16)
    assert summary.mean_uncertainty == pytest.approx(s / np.sqrt(samples.size), rel=4e-16)
    assert summary.degrees_of_freedom == 1000
