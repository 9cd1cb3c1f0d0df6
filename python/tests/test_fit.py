"""Line and polynomial fits: the C interface test's cases, the coefficient order, and the refusals."""

import math

import numpy as np
import pytest

import tolvuxu

X = np.array([0.0, 1.0, 2.0, 3.0, 4.0])
Y = np.array([1.0, 6.0, 17.0, 34.0, 57.0])  # 1 + 2x + 3x^2


def test_line_through_two_points():
    assert tuple(tolvuxu.linear_fit(X[:2], Y[:2])) == (5.0, 1.0)


def test_no_points_give_nan_without_a_status():
    assert all(math.isnan(value) for value in tolvuxu.linear_fit([], []))


def test_every_nan_prints_as_nan():
    # The processor's 0/0 of a vertical line has its sign bit set on x86; the package prints it as the
    # tool does, without the sign that the library does not fix.
    slope, intercept = tolvuxu.linear_fit([2.0, 2.0, 2.0], [1.0, 2.0, 3.0])
    nans = [slope, intercept, -slope, np.float64(slope)]
    assert any(math.copysign(1.0, value) < 0 for value in nans)
    for value in nans:
        assert {repr(value), str(value), f"{value:.6g}", f"{value:.1f}", str(np.array([value]))} == {"nan", "[nan]"}


def test_polynomial_coefficients_come_lowest_power_first():
    coefficients = tolvuxu.polyfit(X, Y, 2)
    assert coefficients.shape == (3,)
    np.testing.assert_allclose(coefficients, [1.0, 2.0, 3.0], rtol=0, atol=1e-14)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: tolvuxu.linear_fit(X, Y[:4]), ValueError, "a fit needs one y for each x"),
        (lambda: tolvuxu.polyfit(X, Y[:4], 1), ValueError, "a fit needs one y for each x"),
        (lambda: tolvuxu.polyfit(X, Y, 2**31), ValueError, "order is 2147483648"),
        (lambda: tolvuxu.polyfit(X, Y, 1.0), TypeError, "order must be an integer"),
        # The library would store kStatusNullArgument or kStatusOutOfMemory, naming neither the order.
        (lambda: tolvuxu.polyfit(X, Y, -1), ValueError, "order is -1"),
        (lambda: tolvuxu.polyfit(X, Y, -3), ValueError, "order is -3"),
        # Refused before the coefficients are allocated: 16 GiB of them for the largest order.
        (lambda: tolvuxu.polyfit(X[:2], Y[:2], 2), ValueError, "order is 2; a fit of order 2 takes at least 3 points, not 2"),
        (lambda: tolvuxu.polyfit(X, Y, 2**31 - 2), ValueError, "takes at least 2147483647 points, not 5"),
        (lambda: tolvuxu.polyfit(X, np.stack([Y, Y]), 2**31 - 2), ValueError, "takes at least 2147483647 points"),
    ],
    ids=[
        "line of unequal lengths", "polynomial of unequal lengths", "order beyond 32 bits", "fractional order",
        "order -1", "order below -1", "fewer points than coefficients", "the largest order", "the largest order, a batch",
    ],
)
def test_arguments_no_entry_point_takes_are_refused(call, error, message):
    with pytest.raises(error, match=message):
        call()
