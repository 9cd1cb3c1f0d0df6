"""Straight-line and polynomial least-squares fits (the library's fits)."""

import ctypes
from typing import NamedTuple

import numpy as np

from . import _arrays
from ._status import call


def _points(x, y, limit):
    x = _arrays.doubles(x, "x", limit)
    y = _arrays.doubles(y, "y", limit)
    if x.size != y.size:
        raise ValueError(f"x holds {x.size} values and y {y.size}; a fit needs one y for each x")
    return x, y


class LineFit(NamedTuple):
    slope: float
    intercept: float


def linear_fit(x, y):
    """Least-squares line y = slope * x + intercept. No points, or identical x values, give NaN or infinities."""
    x, y = _points(x, y, _arrays.UINT32_COUNT)
    slope, intercept = ctypes.c_double(), ctypes.c_double()
    call("nTOLVUX100_linearFitCoefFor", x, y, x.size, ctypes.byref(slope), ctypes.byref(intercept))
    return LineFit(slope.value, intercept.value)


def polyfit(x, y, order):
    """Least-squares polynomial of degree `order`: order + 1 coefficients, lowest power first.

    Note the order: coefficients[k] multiplies x**k, the reverse of numpy.polyfit's.
    """
    x, y = _points(x, y, _arrays.INT32_COUNT)
    order = _arrays.int32(order, "order")
    coefficients = np.zeros(max(order + 1, 0), dtype=np.float64)
    call("nTOLVUX100_polyfit", x, y, x.size, coefficients, order)
    return coefficients
