"""Cosine-sum windows and the DC and AC levels through the Hanning window (the library's windows)."""

import ctypes
from typing import NamedTuple

from . import _arrays
from ._status import call


def cosine_window(samples, coefficients, out=None):
    """The samples multiplied by the periodic cosine-sum window of `coefficients` a0, a1, ...

    Returns a new array, or `out` (a float64 array of the samples' shape, possibly the samples' own)
    holding the result. On failure `out` holds the samples as given.
    """
    data = _arrays.transformed(samples, out, "samples", _arrays.INT32_COUNT)
    terms = _arrays.doubles(coefficients, "coefficients", _arrays.INT32_COUNT)
    call("nTOLVUX100_genCosWin", data, data.size, terms, terms.size)
    return data


def hanning(samples, out=None):
    """The samples multiplied by the Hanning window; returns as cosine_window does."""
    data = _arrays.transformed(samples, out, "samples", _arrays.INT32_COUNT)
    call("nTOLVUX100_hanning", data, data.size)
    return data


def estimate_dc(samples):
    """DC level through the Hanning window; the samples are not changed."""
    values = _arrays.doubles(samples, "samples", _arrays.UINT32_COUNT)
    dc = ctypes.c_double()
    call("nTOLVUX100_estimateDC", values, values.size, ctypes.byref(dc))
    return dc.value


class ACDC(NamedTuple):
    ac: float  # RMS of the varying part
    dc: float


def estimate_acdc(samples):
    """AC (RMS) and DC levels through the Hanning window; the samples are not changed."""
    values = _arrays.doubles(samples, "samples", _arrays.UINT32_COUNT)
    ac, dc = ctypes.c_double(), ctypes.c_double()
    call("nTOLVUX100_estimateACDC", values, values.size, ctypes.byref(ac), ctypes.byref(dc))
    return ACDC(ac.value, dc.value)
