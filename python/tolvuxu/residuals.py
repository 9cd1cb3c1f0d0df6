"""Least-squares fits with their residual figures, as the measurement library computes them."""

from __future__ import annotations

import ctypes
from typing import Any, NamedTuple

import numpy as np
import numpy.typing as npt

from . import _arrays
from ._calls import address
from ._measure_library import FitArrays, FitOptions, FitResult, check, measure_library, nan_policy as _nan_policy, sized


class FitResiduals(NamedTuple):
    """A fit and its residuals r = y - f(x)."""

    points: int
    order: int | None
    slope: float
    intercept: float
    coefficients: npt.NDArray[np.float64] | None
    residual_rms: float
    largest_residual: float
    largest_residual_x: float
    r_squared: float
    fitted: npt.NDArray[np.float64]
    residuals: npt.NDArray[np.float64]
    degrees_of_freedom: int
    residual_standard_error: float
    slope_uncertainty: float
    intercept_uncertainty: float
    uncertainties: npt.NDArray[np.float64]
    covariance: npt.NDArray[np.float64]
    condition_number: float
    scaled: bool
    scaled_low: float
    scaled_high: float
    scaled_coefficients: npt.NDArray[np.float64] | None
    warning: str
    r_squared_unavailable: str
    uncertainty_unavailable: str


def fit_residuals(
    x: npt.ArrayLike, y: npt.ArrayLike, order: int | None = None, scaled: bool = False, *, nan_policy: str = "raise"
) -> FitResiduals:
    """The least-squares line or polynomial through the points, with its residual figures, as
    ``tolvux fit`` prints them.

    Parameters
    ----------
    x, y : array_like
        The points, one-dimensional and as many of each.
    order : int, optional
        None for the straight line y = slope * x + intercept; K >= 0 for the polynomial of degree K.
    scaled : bool, optional
        Fit the polynomial in t = (2x - (max + min)) / (max - min), x mapped onto [-1, 1], and
        convert its coefficients to powers of x.

    nan_policy : {"raise", "propagate", "omit"}, optional
        What a point whose x or y is a NaN or an infinity gets: ``"raise"`` refuses the points,
        naming the first such x or y by its index; ``"propagate"`` hands them to the core as they are;
        ``"omit"`` drops such points before the fit (``points`` counts those kept), their ``fitted``
        values and ``residuals`` NaN in their rows.
    Returns
    -------
    FitResiduals
        ``points`` and ``order`` (None for the line); ``slope`` and ``intercept`` (NaN for a
        polynomial); ``coefficients``, **lowest power first** (None for the line);
        ``residual_rms`` sqrt(sum r^2 / n); ``largest_residual`` max abs(r) and its x,
        ``largest_residual_x``; ``r_squared`` 1 - sum r^2 / sum (y - mean y)^2; and every point's
        ``fitted`` value f(x) and residual ``residuals``. Then the type A uncertainty:
        ``degrees_of_freedom`` n - p (p coefficients, the line's 2), ``residual_standard_error``
        s = sqrt(sum r^2 / (n - p)), the line's ``slope_uncertainty`` and ``intercept_uncertainty``
        (NaN for a polynomial), the coefficients' standard ``uncertainties`` and p x p
        ``covariance`` s^2 (X^T X)^-1 (the line's in the order intercept, slope), and the
        ``condition_number`` of the fitted basis's triangular factor with unit columns. With
        ``scaled``: ``scaled_low`` and ``scaled_high``, the x mapped onto -1 and 1, and the
        ``scaled_coefficients`` of powers of t. ``warning``: what the library warns of, or "".
        ``r_squared_unavailable``: why ``r_squared`` has no value (it is NaN where y has no
        variance), or ""; ``uncertainty_unavailable``: why ``residual_standard_error`` and the
        uncertainties have no value (they are NaN for as many points as coefficients), or "".

    Raises
    ------
    MeasurementError
        ``TOLVM_ERROR_REFUSED`` with the core's status for fewer points than coefficients;
        ``TOLVM_ERROR_INVALID_ARGUMENT`` for an order out of its range, and for ``scaled`` with the
        line or with x of no finite range.
    ValueError
        For x and y of different lengths or more than one dimension.

    Examples
    --------
    >>> import tolvuxu
    >>> fit = tolvuxu.fit_residuals([0.0, 1.0, 2.0, 3.0], [1.0, 3.0, 5.0, 8.0])
    >>> fit.slope, fit.intercept, fit.largest_residual_x
    (2.3, 0.8, 2.0)
    >>> tolvuxu.fit_residuals([0.0, 1.0, 2.0], [1.0, 2.0, 5.0], order=2).coefficients.round(12)
    array([1., 0., 1.])
    """
    xs = _arrays.along(x, "x", -1, 2**63 - 1)
    ys = _arrays.along(y, "y", -1, 2**63 - 1)
    if xs.ndim != 1 or ys.ndim != 1:
        raise ValueError(f"x and y must be one-dimensional, not of shapes {xs.shape} and {ys.shape}")
    if xs.size != ys.size:
        raise ValueError(f"x holds {xs.size} values and y {ys.size}; a fit needs one y for each x")
    options = sized(FitOptions)
    lib = measure_library
    lib.tolvm_fit_options_init_size(ctypes.byref(options), ctypes.sizeof(options))
    options.nan_policy = _nan_policy(nan_policy)
    if order is not None:
        options.order = _arrays.int32(order, "order")
    options.scaled = 1 if scaled else 0
    # The core takes no more coefficients than points: a larger order is refused before any is written.
    # The line always has its two.
    terms = min(options.order + 1, max(xs.size, 1)) if options.order >= 0 else 2
    coefficients, scaled_coefficients = np.zeros(terms), np.zeros(terms)
    uncertainties, covariance = np.zeros(terms), np.zeros((terms, terms))
    fitted, residuals = np.empty(xs.size), np.empty(xs.size)
    arrays = sized(FitArrays)
    arrays.coefficients, arrays.fitted, arrays.residuals = address(coefficients), address(fitted), address(residuals)
    arrays.uncertainties, arrays.covariance = address(uncertainties), address(covariance)
    arrays.scaled_coefficients = address(scaled_coefficients)
    result = sized(FitResult)
    check(lib.tolvm_fit_into(address(xs), address(ys), xs.size, ctypes.byref(options), ctypes.byref(result),
                             ctypes.byref(arrays)))
    line = result.order < 0
    return FitResiduals(
        int(result.points), None if line else int(result.order), float(result.slope), float(result.intercept),
        None if line else coefficients, float(result.residual_rms), float(result.largest_residual),
        float(result.largest_residual_x), float(result.r_squared), fitted, residuals,
        int(result.degrees_of_freedom), float(result.residual_standard_error), float(result.slope_uncertainty),
        float(result.intercept_uncertainty), uncertainties, covariance, float(result.condition_number),
        bool(result.scaled), float(result.scaled_low), float(result.scaled_high),
        scaled_coefficients if result.scaled else None,
        lib.tolvm_fit_warning_text(ctypes.byref(result)).decode(),
        result.r_squared_unavailable.decode(),
        result.uncertainty_unavailable.decode(),
    )
